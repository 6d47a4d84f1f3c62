/*
 * Builds four sales filter screens: the sales list, accumulated sales, service invoices and
 * debits/credits. Each constructor lays out controls through TFormRelFiltro helpers, and each
 * Parametros reads them back by name into report parameters, so a key like "Cli" must match
 * "EditCli" there. The sales list picks its report from the Visão combo at run time. The
 * accumulated sales and service invoice screens set the print manager route with an Operacao name.
 * A few parameters are derived in code rather than read from one control: the representative
 * choice and the operation value.
 */
#include "reports/TFormRelVendas.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormRelRelacaoVenda *FormRelRelacaoVenda = nullptr;
TFormRelVenAcum *FormRelVenAcum = nullptr;
TFormRelNFServ *FormRelNFServ = nullptr;
TFormRelDebCred *FormRelDebCred = nullptr;

namespace {

// A macro, so it is not confined by the namespace around it.
#define S QStringLiteral

// Kept as a named list; here it fills the ordering combo of accumulated sales.
const QStringList kOrdemValor{S("Data"), S("Valor Bruto"), S("Valor Líquido")};

} // namespace

// --- sales list ---------------------------------------------------------

TFormRelRelacaoVenda::TFormRelRelacaoVenda(QWidget *parent)
    : TFormRelFiltro(S("FormRelRelacaoVenda"), S("Relação de Vendas"), S("RELAÇÃO DE VENDAS [v25.09.25.1]"), parent)
{
    // The any-date box for this first period is a separate Check, CbQualquerdata1, while the
    // second Periodo with prefix "2" adds Dti2, Dtf2 and cbQualquerdata2.
    Periodo(QString(), S("De / Até"));
    Check(S("CbQualquerdata1"), S("Qualquer data"), false);
    Combo(S("cbTipoDt"), S("Tipo data"), {S("Dt.Emissão"), S("Dt.Saída"), S("Dt.Pedido")}, 2);
    // Chooses between due date and payment date for the second period, which Parametros sends as
    // P_TPDT2.
    Combo(S("cbTipoDt2"), S("Tipo data"), {S("Dt.Vencimento"), S("Dt.Pagamento")});
    Periodo(S("2"), S("De / Até"), true);
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa(), Multi);
    Lookup(S("Cli"), S("Cliente"), LookupCliente());
    Lookup(S("Loc"), S("Localidade"), LookupLocalidade());
    Lookup(S("Pro"), S("Produto"), LookupProdutoEmbalagem());
    Lookup(S("RCA"), S("Vendedor"), LookupRepresentante());
    Lookup(S("Mot"), S("Motorista"), LookupMotorista());
    // The field takes letters while the vehicle's code is a number: the
    // code is compared as text, so a typed letter finds no vehicle (and
    // opens the search) instead of failing on the server.
    Lookup(S("Vei"), S("Veículo"),
           {S("select veides as Descrição from vei where cast(veicod as varchar(20)) =:0 "),
            S("select veicod as Código, cast(veides||' Placa: '||veiplaca as varchar) as Descrição from vei where "
              "cast(veides as varchar(254)) like :0 order by veides")},
           Letras);
    Lookup(S("GrupoCli"), S("Grupo de Cliente"), LookupGrupoCliente());
    Lookup(S("Depp"), S("Departamento"), LookupDepartamento());
    Combo(S("cbSituacao"), S("Situação da NF"), {S("Todas"), S("Faturadas"), S("Canceladas")});
    Combo(S("cbStatus"), S("Status da NF"), {S("Todos"), S("Baixados"), S("Abertos")});
    Combo(S("cbOrdem"), S("Ordenar por"), {S("Nota Fiscal"), S("Data"), S("Cliente"), S("Produto")});
    Combo(S("cbAgrup"), S("Agrupamento"),
          {S("Geral"), S("Cliente"), S("Grupo de Cliente"), S("Produto"), S("Departamento"), S("Seção"),
           S("Categoria"), S("Subcategoria")});
    Combo(S("cbVisao"), S("Visão"), {S("Financeiro"), S("Carregamento")});
    // The four operation boxes start checked; Parametros does not read them by name, and its
    // P_OPNF comes from OperacoesSelecionadas instead.
    Check(S("chkVenda"), S("Venda"), true);
    Check(S("chkBonif"), S("Bonificação"), true);
    Check(S("chkTroca"), S("Troca"), true);
    Check(S("chkDevol"), S("Devolução"), true);
    TextoValor(S("EditValor"), S("Valor (R$)"));
}

QString TFormRelRelacaoVenda::Relatorio() const
{
    // Index 0 (Financeiro) gives kv_relacao_venda_financeiro and index 1 (Carregamento) the
    // loading report; any other index falls back to the financial one.
    return IndiceDe(S("cbVisao")) == 1 ? S("kv_relacao_venda_carregamento") : S("kv_relacao_venda_financeiro");
}

void TFormRelRelacaoVenda::Parametros(ParametrosRelatorio &p)
{
    // Both any-date flags go first, then each period's date type and dates; the first Flag reads
    // the standalone Check, the second the box added by the second Periodo.
    p.Flag(S("P_DTQD"), S("CbQualquerdata1"))
        .Flag(S("P_DTQD2"), S("cbQualquerdata2"))
        .IndiceTexto(S("P_TPDT"), S("cbTipoDt"), 1)
        .Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .IndiceTexto(S("P_TPDT2"), S("cbTipoDt2"), 1)
        .Data(S("P_DTDE2"), S("Dti2"))
        .Data(S("P_DTATE2"), S("Dtf2"))
        .Multi(S("P_EMP"), S("EditEmp"))
        .Textos({{"P_CLI", "EditCli"},
                 {"P_LOC", "EditLoc"},
                 {"P_DEPP", "EditDepp"},
                 {"P_PRO", "EditPro"},
                 {"P_RCA", "EditRCA"},
                 {"P_MOT", "EditMot"},
                 {"P_PLACA", "EditVei"},
                 {"P_GRUPOCLI", "EditGrupoCli"}})
        .Indice(S("P_STA"), S("cbSituacao"))
        .Indice(S("P_STANF"), S("cbStatus"))
        .Valor(S("P_OPNF"), OperacoesSelecionadas())
        .Indice(S("P_AGRUP"), S("cbAgrup"))
        .Indice(S("P_CLASSIF"), S("cbOrdem"), 1)
        .Texto(S("P_VL"), S("EditValor"));
}

// --- accumulated sales --------------------------------------------------

TFormRelVenAcum::TFormRelVenAcum(QWidget *parent)
    : TFormRelFiltro(S("FormRelVenAcum"), S("Relatório de Vendas Acumuladas"),
                     S("RELATÓRIO DE VENDAS ACUMULADAS [v25.07.18.1]"), parent)
{
    // "Formato" stays on the screen; the print manager chooses the output.
    RotaExecucao = Rota::Gerenciador;
    // The name under which the print manager route runs this screen.
    Operacao = S("VENDA_ACUMULADA");
    SeparadorFinal = true;
    Periodo(QString(), S("De / Até"));
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    Lookup(S("AV"), S("Área de Venda"), LookupAreaVenda());
    Lookup(S("Forn"), S("Fornecedor"), LookupFornecedorProduto());
    Lookup(S("Pro"), S("Produto"), LookupProdutoEmbalagem());
    // Multiple selection; Parametros treats the EditRCA text "VÁRIOS" as the
    // several-representatives case.
    Lookup(S("RCA"), S("Vendedor"), LookupRepresentante(), Multi);
    Lookup(S("Sup"), S("Supervisor"), LookupSupervisor());
    Lookup(S("CatRCA"), S("Cat.Vendedor"), LookupCategoriaVendedor());
    Lookup(S("GrupoCli"), S("Grupo de Cliente"), LookupGrupoCliente());
    Lookup(S("Depp"), S("Departamento"), LookupDepartamento());
    Lookup(S("Loc"), S("Localidade"), LookupLocalidadeTitulada());
    NiveisPorSuperior({S("Seção"), S("Cat.Produto"), S("Sub Categoria")});
    Lookup(S("Fam"), S("Família"), LookupFamiliaProdutos());
    Lookup(S("Marca"), S("Marca"), LookupMarcaTitulada());
    Lookup(S("App"), S("Aplicação"), LookupAplicacao());
    // The PDV tables live in the pdv schema; the first query returns the code itself rather than a
    // description.
    Lookup(S("PDV"), S("PDV"),
           {S("select pdvcod from pdv.pdv where pdvcod = :0 "),
            S("select pdvcod as Codigo,pdvdes as Descrição from pdv.pdv where pdvdes like :0 order By pdvdes")});
    // distinct drops repeated promoters when one party has several prom rows.
    Lookup(S("Promotor"), S("Promotor"),
           {S("select pardes as promotor from par join prom on promparcod = parcod and promparcod =:0 "),
            S("select distinct promparcod as Codigo,pardes as promotor from par join prom on  promparcod = parcod "
              "and pardes like :0 order by promotor ")});
    // Searches by trade name (parfan) but sorts by pardes.
    Lookup(S("Cli"), S("Cliente"),
           {S("select parfan as Descrição from cli join par on parcod = cliparcod where parcod =:0 "),
            S("select parcod as Código, parfan as Descrição from cli join par on parcod = cliparcod where "
              "cast(parfan as varchar(254)) like :0 order by pardes ")});
    Combo(S("cbApresentacao"), S("Apresentação"),
          {S("Categoria"),    S("Cliente"),      S("Cobrança"),  S("Data"),       S("Departamento"),
           S("Família"),      S("Fornecedor"),   S("Grupo de Cliente"), S("Localidade"), S("Marca"),
           S("Mês"),          S("Operação de Venda"), S("Pl.Pagamento"), S("Produto"), S("Seção"),
           S("SubCategoria"), S("Supervisor"),   S("Vendedor"),  S("Área de Venda"), S("Ramo de Atividade"),
           S("PDV"),          S("UF"),           S("OPNF"),      S("Hora")});
    Combo(S("cbOrdem"), S("Ordenar por"), kOrdemValor);
    // A representative without the right to see others' sales sees his own.
    RestringeRepresentante(S("RCA"));
}

void TFormRelVenAcum::Parametros(ParametrosRelatorio &p)
{
    // Company, supervisor and seller category go before the representative, which needs the
    // branching below.
    p.Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Textos({{"P_EMP", "EditEmp"}, {"P_SUP", "EditSup"}, {"P_CATRCA", "EditCatRCA"}}, true);
    // Several representatives go as their codes; a choice that kept none
    // sends no representative at all.
    if (Controle<TEdit>(S("EditRCA"))->Text() != S("VÁRIOS"))
        p.Texto(S("P_RCA"), S("EditRCA"), true);
    else if (!Controle<TEdit>(S("EditRCADes"))->Text().isEmpty())
        p.Multi(S("P_RCA"), S("EditRCA"));
    p.Textos({{"P_FORN", "EditForn"},
              {"P_CLI", "EditCli"},
              {"P_GRUPOCLI", "EditGrupoCli"},
              {"P_AV", "EditAV"},
              {"P_LOC", "EditLoc"},
              {"P_DEPP", "EditDepp"},
              {"P_SECP", "EditSecp"},
              {"P_CAT", "EditCat"},
              {"P_SCAT", "EditScat"},
              {"P_MARCA", "EditMarca"},
              {"P_FAM", "EditFam"},
              {"P_PRO", "EditPro"},
              {"P_APP", "EditApp"}},
             true)
        .Indice(S("P_APR"), S("cbApresentacao"), 1)
        .Indice(S("P_CLASSIF"), S("cbOrdem"), 1)
        .Textos({{"P_PDV", "EditPDV"}, {"P_PROMOTOR", "EditPromotor"}}, true);
}

// --- service invoices ---------------------------------------------------

TFormRelNFServ::TFormRelNFServ(QWidget *parent)
    : TFormRelFiltro(S("FormRelNFServ"), S("Relação de Nota Fiscal de Serviço"),
                     S("RELAÇÃO DE NOTA FISCAL DE SERVIÇO [v22.10.19.1]"), parent)
{
    // The format radio is hidden below because, on this route, the print manager chooses the
    // output.
    RotaExecucao = Rota::Gerenciador;
    Operacao = S("REL_NF_SERV");
    rgFormato->setVisible(false);
    Periodo(QString(), S("De / Até"), true);
    Combo(S("cbTipoDt"), S("Tipo de Data"), {S("Dt.Emissão"), S("Dt.Vencimento"), S("Dt.Lançamento")});
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    Lookup(S("Cli"), S("Cliente"), LookupCliente());
    Lookup(S("Prest"), S("Prestador"),
           {S("select pardes as Descrição from forn join par on parcod = forparcod where parcod =:0 "),
            S("select parcod as Código, pardes as Descrição from forn join par on parcod = forparcod where "
              "cast(pardes as varchar(254)) like :0 order by pardes ")});
    Lookup(S("ProServ"), S("Produto"),
           {S("select proservdes as Descrição from proserv where proservcod =:0 "),
            S("select proservcod as Código, proservdes as Descrição from proserv where cast(proservdes as "
              "varchar(254)) like :0 order by proservdes ")});
    // Built once and used three times: as the selected description in both queries and as the text
    // the search matches with like, so a search pattern is compared against the "description -
    // status" text.
    const QString descricaoOperacao =
        S("Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))");
    // Only operations whose type code is 'SE' and situation 'A' can be found or resolved.
    Lookup(S("Opnf"), S("Operação de Nota Fiscal"),
           {S("select ") + descricaoOperacao +
                S(" as Descrição from opnf where opnfcod=:0 and opnftopnfcod = 'SE' and opnfsit = 'A' "),
            S("select opnfcod,") + descricaoOperacao + S(" as Descrição from opnf where ") + descricaoOperacao +
                S(" like :0 and opnftopnfcod = 'SE' and opnfsit = 'A' order by Descrição")});
    Combo(S("cbTipoFrete"), S("Tipo de Frete"),
          {S("Emitente"), S("Destinatário"), S("Terceiros"), S("Sem Frete"), S("Não se aplica")}, 4);
    Combo(S("cbAgrup"), S("Agrupamento"), {S("Geral"), S("Cliente"), S("Prestator")});
    Radio(S("rgSta"), S("Situação"), {S("Faturado"), S("Cancelado"), S("Todos")}, 0, 3);
    // Shown, but no run sends it.
    Combo(S("cbOrdem"), S("Ordem"), {S("Empresa"), S("Cliente"), S("NF de Serviço")});
}

void TFormRelNFServ::Parametros(ParametrosRelatorio &p)
{
    // CodigoDoItem sends the code at the chosen item's position; for example, "Sem Frete" sends
    // its own text, while "Não se aplica" sends "4".
    p.Flag(S("P_DTQD"), S("cbQualquerdata"))
        .Indice(S("P_TPDT"), S("cbTipoDt"))
        .Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Textos({{"P_EMP", "EditEmp"},
                 {"P_CLI", "EditCli"},
                 {"P_PREST", "EditPrest"},
                 {"P_PROSERV", "EditProServ"},
                 {"P_OPNF", "EditOpnf"}},
                true)
        .Indice(S("P_AGRUP"), S("cbAgrup"))
        .CodigoDoItem(S("P_STA"), S("rgSta"), {S("FT"), S("EX"), S("'0'")})
        .CodigoDoItem(S("P_TPFRETE"), S("cbTipoFrete"),
                      {S("Emitente"), S("Destinatário"), S("Terceiros"), S("Sem Frete"), S("4")});
}

// --- debits and credits -------------------------------------------------

TFormRelDebCred::TFormRelDebCred(QWidget *parent)
    : TFormRelFiltro(S("FormRelDebCred"), S("Relatório de Débito/Crédito"),
                     S("RELATÓRIO DE DÉBITO/CRÉDITO [v17.06.01.1]"), parent)
{
    Lookup(S("Sup"), S("Supervisor"), LookupSupervisor());
    Lookup(S("RCA"), S("Vendedor"), LookupRepresentante());
    // The only period here is the emission date, with its any-date box read as cbQualquerdata.
    Periodo(QString(), S("Dt.Emissão"), true);
    // The period stored with the form; the creation leaves it.
    DataGuardada(S("Dti"), QDate(2001, 10, 8));
    DataGuardada(S("Dtf"), QDate(2001, 10, 8));
    Combo(S("cbOrdem"), S("Ordenar por:"), {S("Dt.Base"), S("Vendedor"), S("Saldo")});
}

void TFormRelDebCred::Parametros(ParametrosRelatorio &p)
{
    p.Flag(S("P_DTQD"), S("cbQualquerdata"))
        .Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Textos({{"P_SUP", "EditSup"}, {"P_RCA", "EditRCA"}})
        .Indice(S("P_CLASSIF"), S("cbOrdem"), 1);
}
