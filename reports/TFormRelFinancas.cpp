/*
 * Defines the finance report filter forms. Each constructor lays out its filter controls through
 * the TFormRelFiltro helpers. Each Parametros override then reads those same controls back by name
 * into the ParametrosRelatorio chain for the report that Relatorio names. The two sides are tied
 * only by control names, so a name built in a constructor and the name read in Parametros must
 * stay identical. TFormRelCPagCentroCusto serves two reports: its m_porGrupo flag picks which
 * extra controls are built and which parameters are sent.
 */
#include "reports/TFormRelFinancas.h"

#include "core/Sessao.h"
#include "core/TCriadorLookup.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// One global pointer per form, each starting as nullptr until it is assigned.
TFormRelCPagResumo *FormRelCPagResumo = nullptr;
TFormRelCPagCentroCusto *FormRelCPagCentroCusto = nullptr;
TFormRelCPagGrupoConta *FormRelCPagGrupoConta = nullptr;
TFormRelDemonstrativoConta *FormRelDemonstrativoConta = nullptr;
TFormRelDemFluxoCaixa *FormRelDemFluxoCaixa = nullptr;
TFormRelHistTitulos *FormRelHistTitulos = nullptr;
TFormRelFatXFinanceiro *FormRelFatXFinanceiro = nullptr;
TFormRelFrete *FormRelFrete = nullptr;

// Short alias for QStringLiteral, defined from here to the end of the file.
#define S QStringLiteral

// --- payables summary ---------------------------------------------------

TFormRelCPagResumo::TFormRelCPagResumo(QWidget *parent)
    : TFormRelFiltro(S("FormRelCPagResumo"), S("Relatório de Contas a Receber Resumo"),
                     S("RELATÓRIO DE CONTAS A PAGAR RESUMO [v25.07.30.1]"), parent)
{
    // Parametros reads this period as Dti and Dtf, and as cbQualquerdata too because the third
    // argument is true here. The forms whose Periodo call passes no true read no cbQualquerdata.
    Periodo(QString(), S("De / Até"), true);
    Combo(S("cbTipoDt"), S("Tipo de Data"),
          {S("Dt.Emissão"), S("Dt.Vencimento"), S("Dt.Lançamento"), S("Dt.Pagamento"), S("Dt.Baixa")});
    // A Lookup keyed X is read back as EditX. Here EditEmp goes out as P_EMP through Texto,
    // because this lookup is single.
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    // Each inline lookup is a pair of statements. The first turns a typed code, bound to :0, into
    // its description. The second lists the rows whose description matches the typed text, bound
    // to :0 in a like.
    Lookup(S("GConta"), S("Grupo Conta"),
           {S("select gc_descricao as descricao from grupo_conta where gc_id =:0 "),
            S("select gc_id as codigo, gc_descricao as descricao from grupo_conta where gc_descricao like :0 order by "
              "gc_descricao ")});
    // Multi makes this the one lookup of the form read through Multi, as P_FORN. The by-code
    // statement comes from LookupFornecedor. The search statement joins par to forn, so only
    // partners that have a forn row are listed.
    Lookup(S("Forn"), S("Parceiro"),
           {LookupFornecedor().porCodigo,
            S("Select parcod,pardes as Descrição,parcnpjcpf as CNPJ from par join forn on pardes like :0 and parcod = "
              "forparcod Order By pardes")},
           Multi);
    Lookup(S("Conta"), S("Conta"), LookupContaAtiva());
    Radio(S("rgTipoconta"), S("Situação"), {S("Todas"), S("Vencidas"), S("A Vencer")}, 0, 3);
    // The position of the chosen entry goes out as P_APR, so reordering or inserting entries
    // changes the value the report receives.
    Combo(S("cbApresentacao"), S("Apresentação"),
          {S("Dt.Venc"), S("Mês/Semana"), S("Mês"), S("Fornecedor"), S("Conta"), S("Grupo de Conta"),
           S("Centro de Custo")});
}

// Fills the parameters for kv_cpag_resumo. Each call in the chain pairs a report parameter with
// the name of a control built in the constructor, so renaming a control on only one side breaks
// the link.
void TFormRelCPagResumo::Parametros(ParametrosRelatorio &p)
{
    p.Flag(S("P_DTQD"), S("cbQualquerdata"))
        .Indice(S("P_TPDT"), S("cbTipoDt"))
        .Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Texto(S("P_EMP"), S("EditEmp"))
        .Indice(S("P_SIT"), S("rgTipoconta"))
        .Multi(S("P_FORN"), S("EditForn"))
        .Textos({{"P_GCONTA", "EditGConta"}, {"P_CONTA", "EditConta"}})
        .Indice(S("P_APR"), S("cbApresentacao"), 1);
}

// --- payables by cost centre and by account group ------------------------

TFormRelCPagCentroCusto::TFormRelCPagCentroCusto(QWidget *parent)
    : TFormRelCPagCentroCusto(S("FormRelCPagCentroCusto"), S("Relatório de Contas a Pagar por Centro de Custo"),
                              S("RELATÓRIO DE CONTAS A PAGAR POR CENTRO DE CUSTO [v22.07.01.1]"), false, parent)
{
}

// Builds the form for both reports: porGrupo is false for the cost-centre report and true for
// TFormRelCPagGrupoConta. The flag is kept in m_porGrupo because Parametros must skip the controls
// that were not built.
TFormRelCPagCentroCusto::TFormRelCPagCentroCusto(const QString &nome, const QString &titulo, const QString &cabecalho,
                                                 bool porGrupo, QWidget *parent)
    : TFormRelFiltro(nome, titulo, cabecalho, parent), m_porGrupo(porGrupo)
{
    // Empresa, Caixa da Baixa and Conta Gerencial are Multi, so Parametros reads them through
    // Multi. The other lookups are single and are read as text.
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa(), Multi);
    Lookup(S("Par"), S("Parceiro"), LookupParceiroAtivo());
    Lookup(S("Cob"), S("Cobrança"), LookupTipoCobranca());
    Lookup(S("FuncB"), S("Funcionário do Lançamento"), LookupFuncionarioBaixa());
    Lookup(S("CXB"), S("Caixa da Baixa"), LookupCaixa(), Multi);
    Lookup(S("Conta"), S("Conta Gerencial"), LookupContaGerencial(), Multi);
    Lookup(S("CentroCustoCod"), S("Centro de Custo"), LookupCentroCusto());
    if (!porGrupo) {
        // Created with the others, but out of sight and read by nothing.
        Lookup(S("CentroCustoRatCod"), QString(), LookupCentroCusto());
        // A Lookup keyed CentroCustoRatCod makes the code edit, its button and the description
        // edit, and all three are hidden here by name. Renaming the key means renaming these three
        // strings as well.
        for (const char *nome : {"EditCentroCustoRatCod", "bbCentroCustoRatCod", "EditCentroCustoRatCodDes"})
            Controle<QWidget>(QString::fromLatin1(nome))->setVisible(false);
    }
    Texto(S("EditDocCheque"), S("Doc/Cheque"));
    Texto(S("EditObs"), S("Observação"));
    Texto(S("EditNF"), S("Nota Fiscal"));
    Texto(S("EditValor"), S("Valor"));
    Texto(S("EditNfIni"), S("Notas Entre:"));
    Texto(S("EditNfFim"), S("e"));
    // The apportionment range exists only in the cost-centre report. Parametros sends P_CCRINI and
    // P_CCRFIM under the same condition.
    if (!porGrupo) {
        Texto(S("EditCCRIni"), S("Centro de Custo do Rateio"));
        Texto(S("EditCCRFim"), S("e"));
    }
    // Two periods side by side. Suffix 1 gives Dti1, Dtf1 and cbQualquerdata1 for the date types
    // in cbTipoDt1. Suffix 2 gives the same controls for the payment and write-off dates in
    // cbTipoDt2.
    Periodo(S("1"), S("De / Até"), true);
    Combo(S("cbTipoDt1"), S("Tipo de Data"), {S("Dt.Emissão"), S("Dt.Vencimento"), S("Dt.Lançamento")});
    Periodo(S("2"), S("De / Até"), true);
    Combo(S("cbTipoDt2"), S("Tipo de Data"), {S("Dt.Pagamento"), S("Dt.Baixa")});
    // cbAgrup is built only for the account-group report, and Parametros reads it only then. Its
    // last entry is blank.
    if (porGrupo)
        Combo(S("cbAgrup"), S("Agrupamento"), {S("Centro Custo"), S("Centro Custo nv1"), S("Centro Custo nv2"), S("")});
    Combo(S("cbOrdem"), S("Ordenar por"),
          {S("N.Fiscal"), S("Dt.Emi"), S("Dt.Venc"), S("Dt.Pag"), S("Dt.Bai"), S("Cliente")});
    // Unchecked at start. Parametros turns its state into one of the letters A and D as
    // P_CLASSIFORDEM.
    Check(S("cbClassifOrdem"), S("Crescente"), false);
    Radio(S("rgSitConta"), S("Contas a Pagar"), {S("Todas"), S("Aprovadas"), S("Pendentes")}, 0, 3);
}

// Sends both periods and then the shared filters. It inserts P_AGRUP, or P_CCRINI and P_CCRFIM,
// according to m_porGrupo, so neither report reads a control its constructor skipped.
void TFormRelCPagCentroCusto::Parametros(ParametrosRelatorio &p)
{
    p.Flag(S("P_DTQD1"), S("cbQualquerdata1"))
        .Indice(S("P_TPDT1"), S("cbTipoDt1"))
        .Data(S("P_DTDE1"), S("Dti1"))
        .Data(S("P_DTATE1"), S("Dtf1"))
        .Flag(S("P_DTQD2"), S("cbQualquerdata2"))
        .Indice(S("P_TPDT2"), S("cbTipoDt2"), 1)
        .Data(S("P_DTDE2"), S("Dti2"))
        .Data(S("P_DTATE2"), S("Dtf2"))
        .Multi(S("P_EMP"), S("EditEmp"))
        .Textos({{"P_PAR", "EditPar"}, {"P_TC", "EditCob"}, {"P_FUNCBAI", "EditFuncB"}})
        .Multi(S("P_CXB"), S("EditCXB"));
    // cbAgrup exists only when m_porGrupo is true. Reading it in the cost-centre report would ask
    // for a control that was never built.
    if (m_porGrupo)
        p.Indice(S("P_AGRUP"), S("cbAgrup"));
    p.Multi(S("P_CONTA"), S("EditConta"))
        .Textos({{"P_NF", "EditNF"}, {"P_DOCNUM", "EditDocCheque"}})
        .Padrao(S("P_VL"), S("EditValor"))
        .Padrao(S("P_OBS"), S("EditObs"))
        .Indice(S("P_CLASSIF"), S("cbOrdem"))
        .Sigla(S("P_CLASSIFORDEM"), S("cbClassifOrdem"), S("A"), S("D"))
        .Textos({{"P_CC", "EditCentroCustoCod"}, {"P_NOTAINI", "EditNfIni"}, {"P_NOTAFIM", "EditNfFim"}})
        .Indice(S("P_SITCONTA"), S("rgSitConta"));
    // EditCCRIni and EditCCRFim exist only in the cost-centre form.
    if (!m_porGrupo)
        p.Textos({{"P_CCRINI", "EditCCRIni"}, {"P_CCRFIM", "EditCCRFim"}});
}

// Builds the same filters with porGrupo true. Only Relatorio differs, through this class's own
// override.
TFormRelCPagGrupoConta::TFormRelCPagGrupoConta(QWidget *parent)
    : TFormRelCPagCentroCusto(S("FormRelCPagGrupoConta"), S("Relatório de Contas a Pagar por Grupo de Contas"),
                              S("RELATÓRIO DE CONTAS A PAGAR POR GRUPO DE CONTAS [v19.08.19.1]"), true, parent)
{
}

// --- account statement --------------------------------------------------

TFormRelDemonstrativoConta::TFormRelDemonstrativoConta(QWidget *parent)
    : TFormRelFiltro(S("FormRelDemonstrativoConta"), S("Relatório Demonstrativo de Conta"),
                     S("RELATÓRIO DEMONSTRATIVO DE CONTA[v21.04.30.1]"), parent)
{
    // The Periodo call below has no third argument, so Parametros sends only the two dates and no
    // P_DTQD.
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    Lookup(S("GC"), S("Grupo Conta"),
           {S("select gc_descricao from grupo_conta where gc_id=:0 "),
            S("select gc_id,gc_descricao from grupo_conta where gc_descricao like :0  order by gc_descricao")});
    Lookup(S("Conta"), S("Conta"), LookupContaAtiva());
    Periodo(QString(), S("De / Até"));
    Combo(S("cbApresentacao"), S("Apresentação"), {S("Grupo de Conta"), S("Classificação de Conta")});
}

// All three lookups are single, so they go out together through Textos.
void TFormRelDemonstrativoConta::Parametros(ParametrosRelatorio &p)
{
    // The report reads the user a second time, after the filters.
    p.Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Textos({{"P_EMP", "EditEmp"}, {"P_GRUPOCONTA", "EditGC"}, {"P_CONTA", "EditConta"}})
        .Indice(S("P_APR"), S("cbApresentacao"))
        .Usuario(S("P_USU"));
}

// --- cash flow ----------------------------------------------------------

TFormRelDemFluxoCaixa::TFormRelDemFluxoCaixa(QWidget *parent)
    : TFormRelFiltro(S("FormRelDemFluxoCaixa"), S("Relatório Demonstrativo de Fluxo de Caixa"),
                     S("RELATÓRIO DEMONSTRATIVO DE FLUXO DE CAIXA [v16.10.31.1]"), parent)
{
    Periodo(QString(), S("De / Até"));
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    // The index of Por Dia, Por Mês or Por Ano goes out as P_APR.
    Combo(S("cbApresentacao"), S("Apresentação:"), {S("Por Dia"), S("Por Mês"), S("Por Ano")});
}

void TFormRelDemFluxoCaixa::Parametros(ParametrosRelatorio &p)
{
    p.Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Texto(S("P_EMP"), S("EditEmp"))
        .Indice(S("P_APR"), S("cbApresentacao"), 1);
}

// --- title history ------------------------------------------------------

TFormRelHistTitulos::TFormRelHistTitulos(QWidget *parent)
    : TFormRelFiltro(S("FormRelHistTitulos"), S("Histórico de Títulos"),
                     S("RELATÓRIO DE HISTÓRICO DE OCORRÊNCIA DE TÍTULOS [v23.02.20.1]"), parent)
{
    Periodo(QString(), S("De / Até"), true);
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa());
    Lookup(S("Cli"), S("Parceiro"),
           {S("select pardes as Cliente from par where parcod =:0 "),
            S("select distinct parcod as Codigo,pardes as cliente, parfan as Fantasia from par where cast(pardes as "
              "varchar(254)) like :0 order by cliente ")});
    // These free-text fields are read back under the same Edit names through Textos.
    Texto(S("EditDoc"), S("Doc"));
    Texto(S("EditNossoNum"), S("Nosso Num"));
    Texto(S("EditNumTitulo"), S("N° Titulo"));
    // Keyed TcCod, so Parametros reads it as EditTcCod and sends it as P_TC.
    Lookup(S("TcCod"), S("Cobrança"),
           {S("select tcdes as Descrição from tc where tccod =:0 "),
            S("select tccod as Código, tcdes as Descrição  from tc where cast(tcdes as varchar(254)) like :0 order by "
              "tcdes ")});
    Texto(S("EditParc"), S("Parcela"));
}

// This form has no date-type or presentation choice, so no index is sent. Every filter besides the
// period goes out as plain text.
void TFormRelHistTitulos::Parametros(ParametrosRelatorio &p)
{
    p.Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Flag(S("P_DTQD"), S("cbQualquerdata"))
        .Textos({{"P_EMP", "EditEmp"},
                 {"P_CLI", "EditCli"},
                 {"P_TC", "EditTcCod"},
                 {"P_DOC", "EditDoc"},
                 {"P_NOSSONUM", "EditNossoNum"},
                 {"P_TITULO", "EditNumTitulo"},
                 {"P_PARC", "EditParc"}});
}

// --- invoiced versus financial ------------------------------------------

namespace {

// Builds the lookup pair for operations. condicao is appended to both statements right after the
// where filter, so it must start with and and end with a space. For example, TFormRelFrete ends
// its search with like :0 and opnftopnfcod = 'CT' order by Descrição. An empty condicao leaves
// both statements with no extra filter.
SQLLookup LookupOperacaoNota(const QString &condicao)
{
    // The description joins opnfdes, a dash and the status. The search matches the typed text
    // against this joined form, so the status part can be searched as well.
    const QString descricao = S("Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))");
    return {S("select ") + descricao + S(" as Descrição from opnf where opnfcod=:0 ") + condicao,
            S("select opnfcod,") + descricao + S(" as Descrição from opnf where ") + descricao + S(" like :0 ")
                + condicao + S("order by Descrição")};
}

} // namespace

TFormRelFatXFinanceiro::TFormRelFatXFinanceiro(QWidget *parent)
    : TFormRelFiltro(S("FormRelFatXFinanceiro"), S("Relatório - Faturado X Financeiro"),
                     S("RELATÓRIO - RELAÇÃO DE FATURADO VS FINANCEIRO [v24.06.28.01]"), parent)
{
    // Renames the base's Panel5 widget. Any code that looks it up by name must use Panel9.
    Panel5->SetName(S("Panel9"));
    Texto(S("Editnfnum"), S("Número"));
    Texto(S("EditSerie"), S("Série"));
    Lookup(S("par"), S("Parceiro"),
           {S("select pardes from par where parcod=:0 and parsit<>'I'"),
            S("select parcod,pardes as Descrição,parcnpjcpf as CPF,parfan as Fantasia from par where pardes like :0 "
              "and parsit<>'I' order by pardes;")});
    Texto(S("EditNFEspecie"), S("Espécie"));
    // Uses the shared builder with no extra condition. It is Multi, so it goes out as P_OPNF
    // through Multi.
    Lookup(S("OpnfCod"), S("Operação"), LookupOperacaoNota(QString()), Multi);
    // The code edit of this lookup takes at most three characters, and so does that of the Plano
    // lookup below.
    Lookup(S("TCCod"), S("Cobrança"),
           {S("select tcdes from tc where tccod=:0"),
            S("select tccod,tcdes,(case when tcbaidoc='S' then cast('BAIXA AUTOMATICA' as char(20)) else cast('-' as "
              "char(20)) end) as tcbaidoc,(case when tclancx='S' then cast('LANC NO CAIXA' as char(20)) else "
              "cast('-' as char(20)) end) as tclancx from tc where tcdes like :0 order by tcdes")})
        ->SetMaxLength(3);
    Lookup(S("PPCod"), S("Plano"),
           {S("select plpgdes from plpg where plpgcod=:0"),
            S("select plpgcod,plpgdes from plpg where plpgdes like :0 order by plpgdes")})
        ->SetMaxLength(3);
    Lookup(S("GrupoCliCod"), S("Grupo Cliente"), LookupGrupoClienteAlinhado());
    // Multi with Letras. Unlike the other Multi lookups, Parametros does not read it through Multi
    // but builds P_TOPNF from its edit text and its selected codes.
    Lookup(S("TipoOpnfCod"), S("Tipo Operação"),
           {S("select topnfdes from topnf where topnfcod = :0"),
            S("select topnfcod as Codigo,          topnfdes as Descrição from topnf                   where "
              "topnfdes like :0       order by topnfdes            ")},
           Multi | Letras);
    // The inner join with forn means only partners that have a forn row are found.
    Lookup(S("FornCod"), S("Fornecedor"),
           {S("select pardes as rca from par      join forn on forparcod = parcod                   and parcod = "
              ":0 "),
            S("select forparcod as Codigo,pardes as Descricao,       parfan as Fantasia                      from "
              "par                                            join forn on forparcod = parcod                    "
              "         and pardes like :0           order by pardes                                ")});
    // The companies the user may work in. The by-code statement also asks
    // for the typed code, so that a code names its own company.
    Lookup(
        S("Emp"), S("Empresa"),
        [] {
            // The session user's code is put into both statements as digits. This limits the list
            // to companies linked to that user through usuemp whose par row has parsit 'A'.
            const QString usuario = QString::number(CodigoUsuario);
            return SQLLookup{S("select pardes from emp join par on empparcod=parcod and parsit='A' join usuemp on "
                               "empparcod=usuempempparcod and usuempfunparcod=")
                                 + usuario + S(" and parcod = :0 "),
                             S("select parcod,pardes as Descrição,parcnpjcpf as CNPJ,parfan as Fantasia  from emp "
                               "join par on empparcod=parcod and parsit='A' join usuemp on empparcod=usuempempparcod "
                               "and usuempfunparcod=")
                                 + usuario + S(" where pardes like :0 order by pardes;")};
        },
        Multi);
    // The chosen index goes out as P_NFSTA.
    Radio(S("RGEx"), S("Mostrar"), {S("Não Excluídas"), S("Excluídas")}, 0, 2);
    Periodo(QString(), S("Data"));
    // This form builds its own any-date box, because its Periodo call passes no third argument.
    // Parametros reads it as P_DTQD.
    Check(S("CheckQData"), S("Qualquer Data"), false);
    Combo(S("ComboData"), S("Tipo de Data"), {S("Dt. Emissão")});
    // Shown and searchable; no parameter carries it.
    Lookup(S("CarCod"), S("Carregamento"),
           {S("select carcod from car where carcod = :0"),
            S("select nfcarcod as Carregamento, carempparcod as Empresa        ,carnum as Numero, pardes as "
              "Motorista from nf      join car on nfcarcod = carcod      left join par on carparcod = "
              "parcod where cast(carcod as varchar(254)) like :0  group by "
              "nfcarcod,carempparcod,carnum,pardes order by nfcarcod desc ")},
           SemDescricao);
    // The chosen index goes out as P_ORDEM.
    Combo(S("cbOrdem"), S("Ordenar por"), {S("Data Emissão"), S("Parceiro"), S("Carregamento")});
}

void TFormRelFatXFinanceiro::Parametros(ParametrosRelatorio &p)
{
    // The operation types go as a quoted list: '0' alone when none is
    // chosen, '0' in front of a single one, the chosen ones of a multiple
    // choice as they are.
    const QString tipo = Controle<TEdit>(S("EditTipoOpnfCod"))->Text();
    // Read once, before the chain, so that P_TOPNFA and P_TOPNF both come from the same reading of
    // the edit and the lookup.
    const QString tipos = LookupDe(S("TipoOpnfCod"))->CodigosSelecionados();
    QString topnf = S("'0'");
    if (tipo == QStringLiteral("VÁRIOS"))
        topnf = tipos;
    else if (!tipo.isEmpty())
        topnf = S("'0',") + tipos;
    // P_TOPNFA is S only when the edit is blank, which is exactly the case where P_TOPNF is the
    // lone '0'. For any other text it is N.
    p.Flag(S("P_DTQD"), S("CheckQData"))
        .Indice(S("P_TPDT"), S("ComboData"))
        .Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Multi(S("P_EMP"), S("EditEmp"))
        .Textos({{"P_FORN", "EditFornCod"}, {"P_GRUPOCLI", "EditGrupoCliCod"}})
        .Indice(S("P_ORDEM"), S("cbOrdem"), 1)
        .Multi(S("P_OPNF"), S("EditOpnfCod"))
        .Valor(S("P_TOPNFA"), tipo.isEmpty() ? S("S") : S("N"))
        .Valor(S("P_TOPNF"), topnf)
        .Textos({{"P_PAR", "Editpar"}, {"P_COB", "EditTCCod"}, {"P_PLPG", "EditPPCod"}})
        .Indice(S("P_NFSTA"), S("RGEx"))
        .Textos({{"P_NF", "Editnfnum"}, {"P_SERIE", "EditSerie"}, {"P_ESPECIE", "EditNFEspecie"}});
}

// --- freight ------------------------------------------------------------

TFormRelFrete::TFormRelFrete(QWidget *parent)
    : TFormRelFiltro(S("FormRelFrete"), S("Relatório de Frete"), S("RELATÓRIO DE FRETE [v25.07.15.1]"), parent)
{
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa(), Multi);
    // The by-code statement shows the supplier's code as its description.
    Lookup(S("Forn"), S("Fornecedor"),
           {S("select cfrete_fornecedor_cod from cfrete join par on parcod = cfrete_fornecedor_cod where "
              "cfrete_fornecedor_cod=:0 group by cfrete_fornecedor_cod,pardes "),
            S("select cfrete_fornecedor_cod as Código, pardes as Descrição from par join cfrete on parcod = "
              "cfrete_fornecedor_cod where cast(pardes as varchar(254)) like :0 group by cfrete_fornecedor_cod,pardes "
              "order by pardes")});
    Lookup(S("Cob"), S("Cobrança"), LookupTipoCobranca());
    // Only operations whose opnftopnfcod is CT are offered, through the condition passed to the
    // shared builder.
    Lookup(S("Opnf"), S("Operação"), LookupOperacaoNota(S("and opnftopnfcod = 'CT' ")));
    Periodo(QString(), S("Data"));
    Combo(S("ComboData"), S("Tipo de Data"), {S("Dt. Emissão"), S("Dt. Vencimento")});
    // Built by hand here, as in TFormRelFatXFinanceiro, because Periodo was called without the
    // third argument.
    Check(S("CheckQData"), S("Qualquer Data"), false);
    // The chosen index goes out as P_TFRETE.
    Radio(S("RGFrete"), S("Tipo de Frete"), {S("Todos"), S("CIF"), S("FOB")}, 0, 3);
}

void TFormRelFrete::Parametros(ParametrosRelatorio &p)
{
    p.Flag(S("P_DTQD"), S("CheckQData"))
        .Indice(S("P_TPDT"), S("ComboData"))
        .Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Multi(S("P_EMP"), S("EditEmp"))
        .Textos({{"P_FORN", "EditForn"}, {"P_COB", "EditCob"}, {"P_OPNF", "EditOpnf"}})
        .Indice(S("P_TFRETE"), S("RGFrete"));
}
