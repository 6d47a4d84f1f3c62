/*
 * Builds the filter screens of four registry listings and of the commission by settled documents,
 * and turns their controls into named report parameters. Each constructor declares its controls by
 * name through the TFormRelFiltro helpers, and each Parametros reads them back by those names, a
 * lookup as Edit plus its key. The customer list also sets RotaExecucao and Operacao. The
 * commission screen adds a second button that runs a detail report with the same parameters.
 */
#include "reports/TFormRelCadastros.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// These start null, and nothing in this file sets them.
TFormRelListaCliente *FormRelListaCliente = nullptr;
TFormRelListaClienteComodato *FormRelListaClienteComodato = nullptr;
TFormRelListaForn *FormRelListaForn = nullptr;
TFormRelRCA *FormRelRCA = nullptr;
TRelComissaoLiquidez *RelComissaoLiquidez = nullptr;

namespace {

// Short form for the string literals below; it is a macro, so the namespace does not contain it.
#define S QStringLiteral

// Shared by three ordering combos; the customer lists send the choice counting from 1, the
// supplier list from 0.
const QStringList kOrdemRazao{S("Razão Social"), S("Fantasia")};
// Shared by the status combos and the representatives' radio group; each sends the position from
// 0, so Ativos goes as 1.
const QStringList kStatus{S("Todos"), S("Ativos"), S("Inativos")};

} // namespace

// Declared outside the anonymous namespace, so it has external linkage. The supplier screen
// declares it with Letras because its code is letters.
SQLLookup LookupTipoFornecedor()
{
    // The typed code is bound as any other lookup's (":0"); a quoted
    // parameter would never be bound and the lookup would always fail.
    return {S("select tforcod from tforn where tforcod=:0"),
            S("select tforcod as Codigo, tfordes as Descrição from tforn where tfordes like :0 order by tfordes")};
}

// --- customer list ------------------------------------------------------

TFormRelListaCliente::TFormRelListaCliente(QWidget *parent)
    : TFormRelFiltro(S("FormRelListaCliente"), S("Relatório Lista de Clientes"),
                     S("RELATÓRIO LISTA DE CLIENTES [v25.02.24.1]"), parent)
{
    // Of the screens in this file, only the customer list sets these two base members.
    RotaExecucao = Rota::GerenciadorGuardado;
    Operacao = S("RELATORIO_CLIENTE");
    // The by-code query joins on parcod=:0, so the typed code must be the vendor's partner code.
    Lookup(S("RCA"), S("Vendedor"),
           {S("select pardes from par join rca on parcod=:0 and rcaparcod=parcod"),
            S("select rcaparcod,pardes as Descrição from par join rca on pardes like :0 and rcaparcod=parcod order "
              "by pardes")});
    Lookup(S("Loc"), S("Localidade"), LookupLocalidadeCurta());
    Combo(S("cbGrupo"), S("Agrupamento"), {S("Geral"), S("Localidade"), S("UF-Município"), S("Dia da semana")});
    // Letras marks a code of letters, and Parametros sends EditUF with Texto while the numeric
    // codes go through Numero.
    Lookup(S("UF"), S("UF"), LookupEstado(), Letras);
    Lookup(S("Rota"), S("Rota"), LookupRota());
    Lookup(S("Mun"), S("Município"), LookupMunicipio());
    Combo(S("cbOrdem"), S("Ordenar por"), kOrdemRazao);
    Combo(S("cbSTACli"), S("Status do Cliente"), kStatus);
    Lookup(S("AV"), S("Área de Venda"), LookupAreaVenda());
    Lookup(S("GrupoCli"), S("Grupo de Cliente"), LookupGrupoCliente());
    Lookup(S("RA"), S("Ramo de Atividade"), LookupRamoAtividade());
    // Single dates rather than a Periodo, so each date and its Qualquer Data box are named here;
    // they are read back as P_DTCAD, P_DTCADDE and P_DTCADATE, and as the P_DTCOMP triple.
    DataUnica(S("dtCadDe"), S("Dt. Cadastro: De"));
    DataUnica(S("dtCadAte"), S("Até"));
    Check(S("cbCad"), S("Qualquer Data"), true);
    DataUnica(S("dtCompDe"), S("Compra: De"));
    DataUnica(S("dtCompAte"), S("Até"));
    Check(S("cbComp"), S("Qualquer Data"), true);
    // Only active partners (parsit='A') are found, by code or by name; the search also lists
    // parcnpjcpf as cnpj.
    Lookup(S("Forn"), S("Fornecedor"),
           {S("select pardes from par join forn on parcod=:0 and parsit='A' and forparcod=parcod"),
            S("select forparcod,pardes as Descrição,parcnpjcpf as cnpj from par join forn on pardes like :0 and "
              "parsit='A' and forparcod=parcod order by pardes")});
    Lookup(S("Pro"), S("Produto"),
           {S("select prodes from pro where procod =:0"),
            S("select procod,prodes as Descrição from pro where prodes like :0 order by prodes")});
}

void TFormRelListaCliente::Parametros(ParametrosRelatorio &p)
{
    // The state goes as typed, nothing after "=" when empty; every other
    // code as the number read.
    p.Numero(S("P_RCA"), S("EditRCA"))
        .Numero(S("P_LOC"), S("EditLoc"))
        .Texto(S("P_UF"), S("EditUF"))
        .Numero(S("P_MUN"), S("EditMun"))
        .Numero(S("P_ROTA"), S("EditRota"))
        .Numero(S("P_RA"), S("EditRA"))
        .Numero(S("P_GRUPOCLI"), S("EditGrupoCli"))
        .Numero(S("P_AV"), S("EditAV"))
        .Indice(S("P_CLIBLOQ"), S("cbSTACli"))
        .Indice(S("P_AGRUP"), S("cbGrupo"), 1)
        .Indice(S("P_ORDEM"), S("cbOrdem"), 1)
        .Flag(S("P_DTCAD"), S("cbCad"))
        .Data(S("P_DTCADDE"), S("dtCadDe"))
        .Data(S("P_DTCADATE"), S("dtCadAte"))
        .Flag(S("P_DTCOMP"), S("cbComp"))
        .Data(S("P_DTCOMPDE"), S("dtCompDe"))
        .Data(S("P_DTCOMPATE"), S("dtCompAte"))
        .Numero(S("P_FORN"), S("EditForn"))
        .Numero(S("P_PRO"), S("EditPro"));
}

// --- customers with loan contracts --------------------------------------

TFormRelListaClienteComodato::TFormRelListaClienteComodato(QWidget *parent)
    : TFormRelFiltro(S("FormRelListaClienteComodato"), S("Relatório Lista de Clientes"),
                     S("RELATÓRIO RELAÇÃO  DE CONTRATOS [v18.10.10.1]"), parent)
{
    Lookup(S("RCA"), S("Vendedor"), LookupRepresentanteAtivo());
    Lookup(S("Loc"), S("Localidade"), LookupLocalidadeCurta());
    Lookup(S("UF"), S("UF"), LookupEstado(), Letras);
    Lookup(S("Rota"), S("Rota"), LookupRota());
    Lookup(S("Mun"), S("Município"), LookupMunicipio());
    Combo(S("cbOrdem"), S("Ordenar por"), kOrdemRazao);
    Lookup(S("AV"), S("Área de Venda"), LookupAreaVenda());
    Lookup(S("GrupoCli"), S("Grupo de Cliente"), LookupGrupoCliente());
    Lookup(S("RA"), S("Ramo de Atividade"), LookupRamoAtividade());
    // Keeps the standard query by code and replaces the search with one that also lists the trade
    // name, parfan.
    Lookup(S("Cli"), S("Cliente"),
           {LookupCliente().porCodigo,
            S("select parcod as Código, pardes as Descrição, parfan as Fantasia from cli join par on parcod = "
              "cliparcod where cast(pardes as varchar(254)) like :0 order by pardes ")});
    Lookup(S("Pro"), S("Produto"), LookupProdutoReferencia());
    Combo(S("cbComodSit"), S("Status do Contrato"), kStatus);
    Texto(S("EditComodCod"), S("Cód.Comodato"));
    // An empty suffix, so Parametros reads cbQualquerdata, Dti and Dtf.
    Periodo(QString(), S("Dt.Contrato"), true);
}

void TFormRelListaClienteComodato::Parametros(ParametrosRelatorio &p)
{
    // Textos takes pairs of parameter and control names; the product lookup is sent as
    // P_PROCOMODCOD.
    p.Flag(S("P_DTQD"), S("cbQualquerdata"))
        .Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Textos({{"P_COMODCOD", "EditComodCod"},
                 {"P_CLI", "EditCli"},
                 {"P_PROCOMODCOD", "EditPro"},
                 {"P_RCA", "EditRCA"},
                 {"P_LOC", "EditLoc"},
                 {"P_UF", "EditUF"},
                 {"P_MUN", "EditMun"},
                 {"P_ROTA", "EditRota"},
                 {"P_RA", "EditRA"},
                 {"P_GRUPOCLI", "EditGrupoCli"},
                 {"P_AV", "EditAV"}})
        .Indice(S("P_COMODSIT"), S("cbComodSit"))
        .Indice(S("P_ORDEM"), S("cbOrdem"), 1);
}

// --- supplier list ------------------------------------------------------

TFormRelListaForn::TFormRelListaForn(QWidget *parent)
    : TFormRelFiltro(S("FormRelListaForn"), S("Lista de Fornecedor"), S("RELATÓRIO LISTA DE FORNECEDOR [v24.06.24.1]"),
                     parent)
{
    Combo(S("cbGrupo"), S("Agrupamento"), {S("Geral"), S("UF-Município")});
    Lookup(S("Mun"), S("Município"), LookupMunicipio());
    Lookup(S("UF"), S("UF"), LookupEstado(), Letras);
    Combo(S("cbOrdem"), S("Ordenar por"), kOrdemRazao);
    Combo(S("cbSTAForn"), S("Status do Cliente"), kStatus);
    // The supplier's type is a code of letters (char(2)).
    Lookup(S("RA"), S("Ramo de Atividade"), LookupTipoFornecedor(), Letras);
    DataUnica(S("dtCadDe"), S("Dt. Cadastro: De"));
    DataUnica(S("dtCadAte"), S("Até"));
    Check(S("cbCad"), S("Qualquer Data"), true);
    // Unlike the customer list's supplier lookup, this one does not filter on parsit, so inactive
    // partners are found too.
    Lookup(S("Forn"), S("Fornecedor"),
           {S("select pardes from par join forn on parcod=:0 and forparcod=parcod"),
            S("select forparcod,pardes as Descrição,parcnpjcpf as cnpj from par join forn on pardes like :0 and "
              "forparcod=parcod order by pardes")});
    // Read back first, as P_EMP.
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
}

void TFormRelListaForn::Parametros(ParametrosRelatorio &p)
{
    // The ordering counts from 0 here, from 1 on the customer lists.
    p.Textos({{"P_EMP", "EditEmp"}, {"P_UF", "EditUF"}, {"P_MUN", "EditMun"}})
        .Indice(S("P_FORNBLOQ"), S("cbSTAForn"))
        .Indice(S("P_AGRUP"), S("cbGrupo"))
        .Indice(S("P_ORDEM"), S("cbOrdem"))
        .Flag(S("P_DTQD"), S("cbCad"))
        .Data(S("P_DTDE"), S("dtCadDe"))
        .Data(S("P_DTATE"), S("dtCadAte"))
        .Textos({{"P_FORN", "EditForn"}, {"P_RA", "EditRA"}});
}

// --- representatives ----------------------------------------------------

TFormRelRCA::TFormRelRCA(QWidget *parent)
    : TFormRelFiltro(S("FormRelRCA"), S("Relação de Vendedor"), S("RELAÇÃO DE VENDEDOR [v17.05.30.1]"), parent)
{
    Lookup(S("Sup"), S("Supervisor"),
           {S("select pardes as Descrição from supervisor      join par on parcod = sup_parcod  where "
              "(supparcod = :0) "),
            S("select supparcod as Codigo,pardes as Descrição from supervisor join par on parcod = supparcod  where "
              "(Cast(pardes as varchar(254)) like :0) order by Descrição")},
           Multi);
    Lookup(S("Rca"), S("Vendedor"),
           {S("select pardes from rca      join par on rcaparcod = parcod where parcod=:0"),
            S("select parcod as Codigo,pardes as Descricao from rca      join par on rcaparcod=parcod where pardes "
              "like :0 order by pardes")},
           Multi);
    // Declared with Multi, like the two lookups above; Parametros reads all three with Numero.
    Lookup(S("CR"), S("Cat. Vendedor"), LookupCategoriaVendedor(), Multi);
    Radio(S("rgSituacao"), S("Situação"), kStatus, 0, 3);
    QStringList ufs{S("Todas")};
    // Builds Todas followed by the 27 state codes.
    for (const char *uf : {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                           "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"})
        ufs << QString::fromLatin1(uf);
    // csDropDown lets the user type a value as well as pick one; Parametros sends the combo's text
    // as P_UF.
    Combo(S("cbUF"), S("UF"), ufs)->SetStyle(csDropDown);
}

void TFormRelRCA::Parametros(ParametrosRelatorio &p)
{
    // A multi-selection leaves "VÁRIOS" in the code, which is read as 0.
    p.Numero(S("P_SUP"), S("EditSup"))
        .Numero(S("P_RCA"), S("EditRca"))
        .Numero(S("P_CATRCA"), S("EditCR"))
        .Texto(S("P_UF"), S("cbUF"))
        .Indice(S("P_RCABLOQ"), S("rgSituacao"));
}

// --- commission by settled documents ------------------------------------

TRelComissaoLiquidez::TRelComissaoLiquidez(QWidget *parent)
    : TFormRelFiltro(S("RelComissaoLiquidez"), S("Relatório de Comissão por Liquidez"),
                     S("RELATÓRIO COMISSÃO POR LIQUIDEZ [v24.02.20.1]"), parent)
{
    // Declared without the third argument the other screens pass, and Parametros sends no any-date
    // flag for it, only Dti and Dtf.
    Periodo(QString(), S("De / Até"));
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    Lookup(S("Rca"), S("RCA"), LookupRepresentante());
    // The extra button is kept in bbImprimirDoc. Its handler runs kv_comissao_vendedor_doc_quitado
    // with this screen's Parametros, so both reports get the same parameters.
    bbImprimirDoc = BotaoExecucao(S("bbImprimirDoc"), S("&Imprimir Det."), [this] {
        ExecutaRelatorio(S("kv_comissao_vendedor_doc_quitado"), [this](ParametrosRelatorio &p) { Parametros(p); });
    });
}

void TRelComissaoLiquidez::Parametros(ParametrosRelatorio &p)
{
    // P_EMP and P_RCA go through Textos as the text of their lookups.
    p.Data(S("P_DTDE"), S("Dti")).Data(S("P_DTATE"), S("Dtf")).Textos({{"P_EMP", "EditEmp"}, {"P_RCA", "EditRca"}});
}
