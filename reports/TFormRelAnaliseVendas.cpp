/*
 * Builds the filter screens of the sales analysis reports on TFormRelFiltro. Each constructor lays
 * out named controls, and each Parametros reads those same names back into report parameters
 * through a chain of ParametrosRelatorio calls, so any rename must be made in both places. A
 * Lookup with suffix X is read as EditX, and an unnamed Periodo is read as Dti and Dtf. Relatorio
 * gives the report name: the address list picks it from a combo, the maps take it from their
 * constructor, and the discount screen returns an empty name and sets a route and operation
 * instead. Price evolution's Verifica blocks running without a product.
 */
#include "reports/TFormRelAnaliseVendas.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// Each screen's global pointer starts null.
TFormRelListaVendaEndereco *FormRelListaVendaEndereco = nullptr;
TFormRelMapaVenda *FormRelMapaVenda = nullptr;
TFormRelMapaVendaFilial *FormRelMapaVendaFilial = nullptr;
TFormRelEvolPrVenda *FormRelEvolPrVenda = nullptr;
TFormRelProdutoSemVenda *FormRelProdutoSemVenda = nullptr;
TFormRelCorteProduto *FormRelCorteProduto = nullptr;
TFormRelDesc *FormRelDesc = nullptr;
TFormRelEntrFut *FormRelEntrFut = nullptr;

namespace {

// S shortens QStringLiteral for the many literals below. As a macro it applies to the rest of the
// file, not just the anonymous namespace.
#define S QStringLiteral

// Shared by the address list and the sales maps. Parametros sends a position in these lists, so
// their order matters.
const QStringList kTipoDataVenda{S("Dt.Emissão"), S("Dt.Saída")};
const QStringList kSituacaoNota{S("Faturadas"), S("Canceladas"), S("Todas")};

// A drop-down the user may also type into.
TComboBox *Editavel(TComboBox *combo)
{
    // After this style change, IndiceDe can report no item for typed text, which is why the
    // callers check for a negative index or use a default case.
    combo->SetStyle(csDropDown);
    return combo;
}

} // namespace

// --- sales list by address ----------------------------------------------

TFormRelListaVendaEndereco::TFormRelListaVendaEndereco(QWidget *parent)
    : TFormRelFiltro(S("FormRelListaVendaEndereco"), S("Lista de Vendas"),
                     S("LISTA DE VENDAS POR ENDEREÇO [v17.12.22.1]"), parent)
{
    // The empty suffix makes the period controls Dti and Dtf, which Parametros reads as P_DTDE and
    // P_DTATE.
    Periodo(QString(), S("De / Até"));
    Combo(S("cbTipoDt"), S("Tipo data"), kTipoDataVenda);
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    Lookup(S("Cli"), S("Cliente"), LookupCliente());
    Lookup(S("Loc"), S("Localidade"), LookupLocalidade());
    Lookup(S("Pro"), S("Produto"), LookupProdutoEmbalagem());
    Lookup(S("RCA"), S("Vendedor"), LookupRepresentante());
    Lookup(S("Mot"), S("Motorista"), LookupMotorista());
    // The vehicle chosen here is sent as P_PLACA.
    Lookup(S("Vei"), S("Veículo"), LookupVeiculo(), Letras);
    Lookup(S("GrupoCli"), S("Grupo de Cliente"), LookupGrupoCliente());
    Editavel(Combo(S("cbSituacao"), S("Situação da NF"), kSituacaoNota, 2));
    Combo(S("cbOrdem"), S("Ordenar por"),
          {S("Cód.Produto"), S("Descrição Produto"), S("Investidor"), S("Instituição"), S("Cliente")});
    Combo(S("cbAgrup"), S("Agrupamento"), {S("Geral"), S("Instituição"), S("Investidor")});
    // The four operation boxes all start checked.
    Check(S("chkVenda"), S("Venda"), true);
    Check(S("chkBonif"), S("Bonificação"), true);
    Check(S("chkTroca"), S("Troca"), true);
    Check(S("chkDevol"), S("Devolução"), true);
    // Neither list chooses an item: both start with an empty text.
    ComboConsulta(S("cbInstituicao"), S("Instituição"), {S("Todos")},
                  S("select distinct cliendinstituicao from cliend where cliendinstituicao is not null"),
                  S("cliendinstituicao"), false);
    ComboConsulta(S("cbInvestidor"), S("Investidor"), {S("Todos")},
                  S("select distinct cliendinvestidor from cliend where cliendinvestidor is not null"),
                  S("cliendinvestidor"), false);
    Texto(S("EditNF"), S("Nota Fiscal"));
    Texto(S("EditCarreg"), S("Carregamento"));
    // Its position chooses the report name in Relatorio.
    Editavel(Combo(S("cbVisao"), S("Tipo de Relatório"), {S("Por Nota Fiscal"), S("Analítico"), S("Por Produto")}));
}

QString TFormRelListaVendaEndereco::Relatorio() const
{
    // A typed text that matches no item names no report.
    switch (IndiceDe(S("cbVisao"))) {
    // For example, "Analítico" is position 1 and gives kv_lista_venda_endereco_analitico.
    case 0:
        return S("kv_lista_venda_endereco");
    case 1:
        return S("kv_lista_venda_endereco_analitico");
    case 2:
        return S("kv_lista_venda_endereco_produto");
    default:
        return QString();
    }
}

void TFormRelListaVendaEndereco::Parametros(ParametrosRelatorio &p)
{
    // The server turns every blank of the names into "_".
    auto semBrancos = [this](const char *combo) {
        // The combo is found by its name at call time, so the names passed below must match those
        // used in the constructor.
        const QString texto = Controle<TComboBox>(QString::fromLatin1(combo))->Text();
        // The query runs on the server with the text bound to :0, for example "Rede Norte" →
        // "Rede_Norte". It runs even for empty text.
        const QString traduzido = RetornaValor(S("select translate(:0,' ','_')"), texto).toString();
        return texto.isEmpty() ? S("0") : traduzido;
    };
    const QString instituicao = semBrancos("cbInstituicao");
    const QString investidor = semBrancos("cbInvestidor");
    const QString operacoes = OperacoesSelecionadas();
    // Tipo data, situation and ordering pass 1 to Indice, while grouping passes nothing; keep each
    // as it is, because the server reads these positions.
    p.Indice(S("P_TPDT"), S("cbTipoDt"), 1)
        .Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Textos({{"P_EMP", "EditEmp"},
                 {"P_NFNUM", "EditNF"},
                 {"P_CARREG", "EditCarreg"},
                 {"P_CLI", "EditCli"},
                 {"P_LOC", "EditLoc"},
                 {"P_PRO", "EditPro"},
                 {"P_RCA", "EditRCA"},
                 {"P_MOT", "EditMot"},
                 {"P_PLACA", "EditVei"},
                 {"P_GRUPOCLI", "EditGrupoCli"}})
        .Indice(S("P_STA"), S("cbSituacao"), 1)
        .Valor(S("P_OPNF"), operacoes)
        .Valor(S("P_INVESTIDOR"), investidor)
        .Valor(S("P_INSTITUICAO"), instituicao)
        .Indice(S("P_AGRUP"), S("cbAgrup"))
        .Indice(S("P_CLASSIF"), S("cbOrdem"), 1);
}

// --- sales maps ---------------------------------------------------------

TFormRelMapaVenda::TFormRelMapaVenda(QWidget *parent)
    : TFormRelMapaVenda(S("FormRelMapaVenda"), S("Relatório Mapa de Vendas"), S("MAPA DE VENDAS [v17.05.04.1]"),
                        S("kv_mapa_venda"), parent)
{
}

// Shared by the overall and by-branch maps. Only the names and the stored report differ, and the
// stored report is what Relatorio returns.
TFormRelMapaVenda::TFormRelMapaVenda(const QString &nome, const QString &titulo, const QString &cabecalho,
                                     const QString &relatorio, QWidget *parent)
    : TFormRelFiltro(nome, titulo, cabecalho, parent), m_relatorio(relatorio)
{
    Periodo(QString(), S("De / Até"));
    Combo(S("cbTipoDt"), S("Tipo data"), kTipoDataVenda);
    // Companies and departments accept several codes and are read with Multi, not Textos.
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa(), Multi);
    Lookup(S("Cli"), S("Cliente"), LookupCliente());
    Lookup(S("Loc"), S("Localidade"), LookupLocalidade());
    Lookup(S("RCA"), S("Vendedor"), LookupRepresentante());
    Lookup(S("Mot"), S("Motorista"), LookupMotorista());
    Lookup(S("Vei"), S("Veículo"), LookupVeiculo(), Letras);
    Lookup(S("GrupoCli"), S("Grupo de Cliente"), LookupGrupoCliente());
    Editavel(Combo(S("cbSituacao"), S("Situação da NF"), kSituacaoNota, 2));
    // Typed text is allowed, so Parametros checks the fleet's index before sending it.
    Editavel(Combo(S("cbTipoFrota"), S("Tipo de Frota"), {S("Todas"), S("Particular"), S("Terceirizada")}));
    Lookup(S("Depp"), S("Departamento"), LookupDepartamento(), Multi);
    Combo(S("cbOrdem"), S("Ordenar por"), {S("Descrição do Departamento"), S("Código do Departamento")});
}

void TFormRelMapaVenda::Parametros(ParametrosRelatorio &p)
{
    // The chain has to stop here so that P_TIPOFROTA can be added only when a listed fleet is
    // chosen.
    p.Indice(S("P_TPDT"), S("cbTipoDt"), 1)
        .Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Multi(S("P_EMP"), S("EditEmp"))
        .Textos({{"P_CLI", "EditCli"},
                 {"P_LOC", "EditLoc"},
                 {"P_RCA", "EditRCA"},
                 {"P_MOT", "EditMot"},
                 {"P_PLACA", "EditVei"},
                 {"P_GRUPOCLI", "EditGrupoCli"}})
        .Indice(S("P_STA"), S("cbSituacao"), 1)
        .Multi(S("P_DEPP"), S("EditDepp"));
    // A fleet typed that matches no item sends nothing.
    if (IndiceDe(S("cbTipoFrota")) >= 0)
        p.CodigoDoItem(S("P_TIPOFROTA"), S("cbTipoFrota"), {S("0"), S("P"), S("T")});
    // The codes line up with the fleet items: Todas → 0, Particular → P, Terceirizada → T.
    // Ordering is sent as a plain position.
    p.Indice(S("P_CLASSIF"), S("cbOrdem"));
}

TFormRelMapaVendaFilial::TFormRelMapaVendaFilial(QWidget *parent)
    : TFormRelMapaVenda(S("FormRelMapaVendaFilial"), S("Relatório Mapa de Vendas Por Filial"),
                        S("MAPA DE VENDAS POR FILIAL [v17.06.07.1]"), S("kv_mapa_venda_filial"), parent)
{
}

// --- price evolution ----------------------------------------------------

TFormRelEvolPrVenda::TFormRelEvolPrVenda(QWidget *parent)
    : TFormRelFiltro(S("FormRelEvolPrVenda"), S("Relatório Evolução de Preço de Venda"),
                     S("RELATÓRIO EVOLUÇÃO DE PREÇO DE VENDA [v17.01.13.1]"), parent)
{
    // Only the year is shown and sent; any date within a year gives that year's four digits as
    // P_ANO.
    DataUnica(S("Dti"), S("Ano"))->setDisplayFormat(S("yyyy"));
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    Lookup(S("Pro"), S("Produto"), LookupProduto());
    Combo(S("cbApresentacao"), S("Apresentação"),
          {S("Área de Venda"), S("Cliente"), S("Grupo de Cliente"), S("Localidade"), S("Supervisor"), S("Vendedor"),
           S("Dia"), S("Ramo de Atividade")},
          1);
    Lookup(S("Sup"), S("Supervisor"), LookupSupervisorAtivo());
    Lookup(S("RCA"), S("Vendedor"), LookupRepresentante());
    Lookup(S("AV"), S("Área de Venda"), LookupAreaVenda());
    Lookup(S("Cli"), S("Cliente"), LookupCliente());
    Lookup(S("GrupoCli"), S("Grupo de Cliente"), LookupGrupoCliente());
    Lookup(S("Loc"), S("Localidade"), LookupLocalidade());
    Combo(S("cbOrdem"), S("Ordenar por"), {S("Descrição"), S("Vl.Total")});
    Lookup(S("RA"), S("Ramo de Atividade"), LookupRamoAtividade());
    Combo(S("cbVisao"), S("Visão"), {S("Preço Unitário"), S("Quantidade")});
}

// The code is trimmed and parsed as a 64-bit integer. " 42 " passes, while "", "0", "-5" and "12a"
// show the message and stop the report.
bool TFormRelEvolPrVenda::Verifica()
{
    bool ok = false;
    const qint64 produto = Controle<TEdit>(S("EditPro"))->Text().trimmed().toLongLong(&ok);
    if (ok && produto > 0)
        return true;
    Mensagem(S("É necessário informar o produto para emissão do relatório."), 8);
    return false;
}

void TFormRelEvolPrVenda::Parametros(ParametrosRelatorio &p)
{
    // The year is taken from the picker's date as text, not passed through Data like the other
    // screens' dates.
    p.Valor(S("P_ANO"), Controle<TDateTimePicker>(S("Dti"))->Date().toString(S("yyyy")))
        .Textos({{"P_EMP", "EditEmp"},
                 {"P_PRO", "EditPro"},
                 {"P_SUP", "EditSup"},
                 {"P_RCA", "EditRCA"},
                 {"P_AV", "EditAV"},
                 {"P_GRUPOCLI", "EditGrupoCli"},
                 {"P_CLI", "EditCli"},
                 {"P_LOC", "EditLoc"},
                 {"P_RA", "EditRA"}})
        .Indice(S("P_VISAO"), S("cbVisao"), 1)
        .Indice(S("P_APR"), S("cbApresentacao"), 1)
        .Indice(S("P_CLASSIF"), S("cbOrdem"));
}

// --- products without sales ---------------------------------------------

TFormRelProdutoSemVenda::TFormRelProdutoSemVenda(QWidget *parent)
    : TFormRelFiltro(S("FormRelProdutoSemVenda"), S("Relatório Produto Sem Venda"),
                     S("RELATÓRIO PRODUTO SEM VENDA [v23.02.17.1]"), parent)
{
    Lookup(S("RCA"), S("Vendedor"), LookupRepresentanteAtivo());
    Lookup(S("AV"), S("Área de Venda"), LookupAreaVendaAlinhada());
    Lookup(S("GrupoCli"), S("Grupo de Cliente"), LookupGrupoClienteAlinhado());
    Lookup(S("Loc"), S("Localidade"), LookupLocalidadeCurta());
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    Lookup(S("Forn"), S("Fornecedor"), LookupFornecedor());
    // The days count is free text, sent unchanged as P_DIA.
    Texto(S("EditDia"), S("Dias Sem Venda:"));
    // The department chain built here is read back by Departamentos() in Parametros.
    CadeiaDepartamentos();
    Check(S("cbEstoque"), S("Produtos s/ Estoque"), false);
    // The last-entry date is read as P_DTATE.
    DataUnica(S("DtAte"), S("Ultima entrada até:"));
    Combo(S("cbAgrup"), S("Agrupamento"), {S("Clientes"), S("Grupo de Clientes"), S("Produtos")});
}

void TFormRelProdutoSemVenda::Parametros(ParametrosRelatorio &p)
{
    // Departamentos() comes after the text filters, matching where the chain sits among the
    // controls.
    p.Data(S("P_DTATE"), S("DtAte"))
        .Textos({{"P_RCA", "EditRCA"},
                 {"P_AV", "EditAV"},
                 {"P_GRUPOCLI", "EditGrupoCli"},
                 {"P_LOC", "EditLoc"},
                 {"P_DIA", "EditDia"},
                 {"P_EMP", "EditEmp"},
                 {"P_FORN", "EditForn"}})
        .Departamentos()
        .Indice(S("P_AGRUP"), S("cbAgrup"))
        // 0 lists the products without stock too.
        .Inteiro(S("P_EST"), Controle<TCheckBox>(S("cbEstoque"))->Checked() ? 0 : 1);
}

// --- product cuts -------------------------------------------------------

TFormRelCorteProduto::TFormRelCorteProduto(QWidget *parent)
    : TFormRelFiltro(S("FormRelCorteProduto"), S("Relatório de Corte de Produto"),
                     S("RELATÓRIO DE CORTE DE PRODUTO [v16.10.18.1]"), parent)
{
    Periodo(QString(), S("De / Até"));
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    Lookup(S("Sup"), S("Supervisor"), LookupSupervisor());
    Lookup(S("RCA"), S("Vendedor"), LookupRepresentanteAtivo());
    Lookup(S("Forn"), S("Fornecedor"), LookupFornecedor());
    // Departments sit between supplier and brand, and Parametros sends them in that same place.
    CadeiaDepartamentos();
    Lookup(S("Marca"), S("Marcas"), LookupMarca());
    Lookup(S("Fam"), S("Família"), LookupFamilia());
    Combo(S("cbOrdem"), S("Ordenar por:"), {S("Produto"), S("Vl. Falta"), S("Vl. Corte")});
}

void TFormRelCorteProduto::Parametros(ParametrosRelatorio &p)
{
    // The order position passes 1 and goes out as P_ORDEM, not P_CLASSIF.
    p.Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Textos({{"P_EMP", "EditEmp"}, {"P_SUP", "EditSup"}, {"P_RCA", "EditRCA"}, {"P_FORN", "EditForn"}})
        .Departamentos()
        .Textos({{"P_MARCA", "EditMarca"}, {"P_FAM", "EditFam"}})
        .Indice(S("P_ORDEM"), S("cbOrdem"), 1);
}

// --- discounts ----------------------------------------------------------

TFormRelDesc::TFormRelDesc(QWidget *parent)
    : TFormRelFiltro(S("FormRelDesc"), S("Relatório de Apuração de Desconto"),
                     S("RELATÓRIO DE APURAÇÃO DE DESCONTO [v22.08.11.1]"), parent)
{
    // Route and operation are set before any control is built. Relatorio returns an empty name for
    // this screen.
    RotaExecucao = Rota::GerenciadorGuardado;
    Operacao = S("RELATORIO_DESCONTO");
    // The true third argument comes with a cbQualquerdata flag, read as P_DTQD.
    Periodo(QString(), S("De / Até"), true);
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    Combo(S("cbTipoDt"), S("Tipo de Data"), {S("Dt.Emissão"), S("Dt.Lançamento")});
    // The first query gives the description of a code bound to :0. The second lists code and
    // description for a like pattern.
    Lookup(S("Cli"), S("Cliente"),
           {S("select pardes as Cliente from par join cli on cliparcod =:0 "),
            S("select distinct parcod as Codigo,pardes as cliente from par join cli on cliparcod = parcod and pardes "
              "like :0 order by cliente ")});
    Lookup(S("GCli"), S("Grupo de Cliente"), LookupGrupoCliente());
    Combo(S("cbOrdem"), S("Ordenação"),
          {S("Dt.Emissão"), S("Dt.Lançamento"), S("Cliente"), S("Filial"), S("Nota Fiscal")});
    Texto(S("EditNota"), S("Nota Fiscal"));
}

void TFormRelDesc::Parametros(ParametrosRelatorio &p)
{
    p.Indice(S("P_TDT"), S("cbTipoDt"), 1)
        .Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Flag(S("P_DTQD"), S("cbQualquerdata"))
        .Textos({{"P_EMP", "EditEmp"}, {"P_CLI", "EditCli"}, {"P_GRUPOCLI", "EditGCli"}, {"P_NF", "EditNota"}})
        .Indice(S("P_CLASSIF"), S("cbOrdem"), 1);
}

// --- future delivery ----------------------------------------------------

TFormRelEntrFut::TFormRelEntrFut(QWidget *parent)
    : TFormRelFiltro(S("FormRelEntrFut"), S("Relatório de Entrega Futura"),
                     S("RELATÓRIO DE ENTREGA FUTURA [v21.07.16.1]"), parent)
{
    // The search also shows each client's fantasy name and CNPJ.
    Lookup(S("Cli"), S("Cliente"),
           {S("Select pardes from par join cli on parcod = :0 and parcod = cliparcod Order By pardes"),
            S("Select parcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ from par join cli on pardes "
              "like :0 and parcod = cliparcod Order By pardes")});
    // The search lists the company's products still in line (a blank after
    // the company's code: the server refuses a number run into a word).
    Lookup(S("Pro"), S("Produto"), [] {
        // The code query is reused from LookupProduto. The search is rebuilt each time the lambda
        // runs, using CodigoEmpresa at that moment, and leaves out products with estforalinha
        // other than 'N'.
        return SQLLookup{
            LookupProduto().porCodigo,
            S("select procod as Código, prodes as Descrição from pro join est on estprocod = procod and "
              "estempparcod = ")
                + QString::number(CodigoEmpresa)
                + S(" where estforalinha = 'N' and cast(prodes as varchar(254)) like :0 order by prodes ")};
    });
    // The restricted departments are still read with Departamentos().
    DepartamentosRestritos();
    Lookup(S("Fam"), S("Família"), LookupFamiliaRotulada());
    Lookup(S("Marca"), S("Marca"),
           {S("select marcasdes from marcas where marcascod=:0"),
            S("select marcascod,marcasdes from marcas where marcasdes like :0  order by marcasdes;")});
}

void TFormRelEntrFut::Parametros(ParametrosRelatorio &p)
{
    // No period or company is sent for future delivery.
    p.Textos({{"P_CLI", "EditCli"}, {"P_PRO", "EditPro"}})
        .Departamentos()
        .Textos({{"P_FAM", "EditFam"}, {"P_MARCA", "EditMarca"}});
}
