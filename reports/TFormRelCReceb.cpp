/*
 * Builds the filter screens of three receivables reports and turns their controls into named
 * report parameters. Each constructor declares its controls through the TFormRelFiltro helpers,
 * Relatorio names the report to run, and Parametros reads the controls back by name into a
 * ParametrosRelatorio chain. The open and summary screens share TFormRelCRecebComum.
 * DeclaraIdentificacao and DeclaraCarteirasECobranca create the common controls, and
 * ParametrosIdentificacao sends the common part before each Parametros adds its own. The names
 * given in the constructors and the names read in Parametros must match: a Lookup key is read back
 * with an Edit prefix, and a period suffix is read back on cbQualquerdata, Dti and Dtf.
 */
#include "reports/TFormRelCReceb.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// These start null, and nothing in this file sets them.
TFormRelCRecebAberto *FormRelCRecebAberto = nullptr;
TFormRelCRecebResumo *FormRelCRecebResumo = nullptr;
TFormRelCRecebQuitado *FormRelCRecebQuitado = nullptr;

namespace {

// This is a macro, not a name inside the namespace, so it stays defined until the #undef at the
// end of the file.
#define S QStringLiteral

// The two date periods of the receivables screens, each with its "Qualquer
// data" box.
ParametrosRelatorio &PeriodosEmissaoVencimento(ParametrosRelatorio &p)
{
    // Reads the controls that Periodo creates for the suffixes 1 and 2, so a period declared under
    // another suffix would not be found here. Each call returns the same ParametrosRelatorio,
    // which lets the chain go on in the caller.
    return p.Flag(S("P_DTQD1"), S("cbQualquerdata1"))
        .Data(S("P_DTDE1"), S("Dti1"))
        .Data(S("P_DTATE1"), S("Dtf1"))
        .Flag(S("P_DTQD2"), S("cbQualquerdata2"))
        .Data(S("P_DTDE2"), S("Dti2"))
        .Data(S("P_DTATE2"), S("Dtf2"));
}

// The report receives the position in these lists, not the text, so their order is part of what
// the report reads: picking Vencidas in kSituacao sends 1.
const QStringList kSituacao{S("Todas"), S("Vencidas"), S("A Vencer")};
const QStringList kCustodia{S("Todos"), S("Custodiados"), S("Não Custodiados")};
const QStringList kDeposito{S("Todos"), S("Depositados"), S("Não Depositados")};
const QStringList kPosicao{S("Todas"), S("Efetivadas"), S("Em Trânsito")};

} // namespace

// --- shared by open receivables and summary --------------------------------

void TFormRelCRecebComum::DeclaraIdentificacao(const QString &rotuloCliente, const SQLLookup &cliente)
{
    // Period 1 fills cbQualquerdata1, Dti1 and Dtf1, and period 2 fills the same names ending in
    // 2; PeriodosEmissaoVencimento reads both sets.
    Periodo(S("1"), S("Dt.Emissão"), true);
    Periodo(S("2"), S("Dt.Vencimento"), true);
    // Declared with Multi, so ParametrosIdentificacao reads it back as EditEmp with Multi, while
    // the single lookups below are read with Texto.
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa(), Multi);
    Lookup(S("Cli"), rotuloCliente, cliente);
    Lookup(S("GrupoCli"), S("Grupo de Cliente"), LookupGrupoCliente());
    Lookup(S("RCA"), S("Vendedor"), LookupRepresentante());
    Texto(S("EditNF"), S("Nota Fiscal"));
    Texto(S("EditDocCheque"), S("Doc/Cheque"));
    Texto(S("EditNNum"), S("Nosso Número"));
    Combo(S("cbPosicao"), S("Posição"), kPosicao);
    ComboConsulta(S("cbTipoCobranca"), S("Tipo de Cobrança"), {S("Todos")},
                  S("select distinct tctdoc from tc order by tctdoc"), S("tctdoc"));
    Texto(S("EditCarCod"), S("Carregamento"));
}

void TFormRelCRecebComum::DeclaraCarteirasECobranca(bool comConta)
{
    // Only the open receivables ask for the account; the summary passes false, and its Parametros
    // sends no P_CONTAG.
    if (comConta)
        Lookup(S("Conta"), S("Conta Gerencial"),
               {S("select conta_descricao from conta where conta_id =:0"),
                S("select conta_id as Codigo,conta_descricao as Descrição from conta where conta_descricao like :0 "
                  "order by conta_descricao")});
    // The three kind boxes start ticked, and each screen's Parametros ties each box to a code with
    // Sigla.
    Lookup(S("CartCli"), S("Carteira de Clientes"), LookupCarteiraClientes(), Multi);
    Check(S("chkCRFORN"), S("Fornecedor"), true);
    Check(S("chkCRVALE"), S("Vales"), true);
    Check(S("chkCRCLI"), S("Cliente"), true);
    Lookup(S("Cob"), S("Cobrança"), LookupTipoCobranca(), Multi);
    Lookup(S("Cart"), S("Carteira Financeira"), LookupCarteira(), Multi);
    Radio(S("rgSituacao"), S("Situação"), kSituacao, 0, 3);
}

// Sends everything DeclaraIdentificacao created and returns p, so each Parametros can chain its
// own parameters after it. The portfolio and kind controls of DeclaraCarteirasECobranca are not
// sent here, because the open and summary screens map the kind boxes to different codes.
ParametrosRelatorio &TFormRelCRecebComum::ParametrosIdentificacao(ParametrosRelatorio &p)
{
    return PeriodosEmissaoVencimento(p)
        .Multi(S("P_EMP"), S("EditEmp"))
        .Texto(S("P_CLI"), S("EditCli"))
        .Texto(S("P_GRUPOCLI"), S("EditGrupoCli"))
        .Texto(S("P_RCA"), S("EditRCA"))
        .Texto(S("P_NF"), S("EditNF"))
        .Texto(S("P_DOCNUM"), S("EditDocCheque"))
        .Texto(S("P_NNUM"), S("EditNNum"))
        .Indice(S("P_POSICAO"), S("cbPosicao"))
        .Texto(S("P_TCTDOC"), S("cbTipoCobranca"))
        .Texto(S("P_CARCOD"), S("EditCarCod"));
}

// --- open receivables ---------------------------------------------------

TFormRelCRecebAberto::TFormRelCRecebAberto(QWidget *parent)
    : TFormRelCRecebComum(S("FormRelCRecebAberto"), S("Relatório de Contas a Receber em Aberto"),
                          S("RELATÓRIO DE CONTAS A RECEBER EM ABERTO [v25.10.01.1]"), parent)
{
    // The open report searches any partner under the label Parceiro; the summary searches only
    // customers.
    DeclaraIdentificacao(S("Parceiro"), LookupParceiro());
    // true adds the Conta Gerencial lookup, which Parametros sends as P_CONTAG.
    DeclaraCarteirasECobranca(true);
    Combo(S("cbCustodia"), S("Custódia"), kCustodia);
    Combo(S("cbDeposito"), S("Depósito"), kDeposito);
    // Five choices, sent by position from 0 as P_ANTECIPAR; the summary sends the same parameter
    // from a three-choice radio group instead.
    Combo(S("cbAntecipacao"), S("Antecipação"),
          {S("Todos"), S("Antecipados"), S("Não Antecipados"), S("Antecipáveis"), S("Não Antecipáveis")});
    Combo(S("cbPeriodoAntecipacao"), S("Periodo de Antecipação"),
          {S("Todos"), S("Até 15 dias"), S("Entre 16 e 30 dias"), S("Entre 31 e 60 dias"), S("Acima de 60 dias")});
    Lookup(S("CC"), S("Centro de Custo"), LookupCentroCusto());
    Combo(S("cbAvalista"), S("Avalista"), {S("Todos"), S("Com Avalista"), S("Sem Avalista")});
    Combo(S("cbAgrup"), S("Agrupamento"),
          {S("Geral"), S("Dt.Vencimento"), S("Cliente"), S("Grupo de Cliente"), S("Vendedor"), S("Cobrança"),
           S("Localidade")});
    Combo(S("cbOrdem"), S("Ordenação"),
          {S("Dt.Vencimento"), S("Dt.Emissão"), S("Nº Documento"), S("Cliente"), S("Filial"), S("Nota Fiscal")});
    // An SQLLookup pairs a query by code with a search query, each binding the typed text to :0;
    // the search lists code and description, ordered by description.
    Lookup(S("AV"), S("Area de venda"),
           {S("select av_descricao from area_venda where av_codigo=:0"),
            S("select av_codigo as Codigo,av_descricao as Descrição from area_venda where av_descricao like :0 "
              "order by av_descricao")});
    Lookup(S("Loc"), S("Localidade"),
           {S("select locdes from loc where loccod =:0"),
            S("select loccod as Codigo,locdes as Descrição from loc where locdes like :0 order by locdes")});
    // Read back with Texto as P_VL.
    TextoValor(S("EditValor"), S("Valor (R$)"));
    Check(S("chkRenegociado"), S("Renegociado"), false);
}

QString TFormRelCRecebAberto::Relatorio() const
{
    return S("th_creceb_aberto");
}

void TFormRelCRecebAberto::Parametros(ParametrosRelatorio &p)
{
    // Adds the open report's own parameters after the common ones. The kind boxes map Fornecedor
    // to CRO, Vales to CRV and Cliente to CRC; the summary swaps the codes of the first and last.
    ParametrosIdentificacao(p)
        .Texto(S("P_CONTAG"), S("EditConta"))
        .Multi(S("P_CARTCLI"), S("EditCartCli"))
        .Sigla(S("P_CRFORN"), S("chkCRFORN"), S("CRO"))
        .Sigla(S("P_CRVALE"), S("chkCRVALE"), S("CRV"))
        .Sigla(S("P_CRCLI"), S("chkCRCLI"), S("CRC"))
        .Multi(S("P_COB"), S("EditCob"))
        .Multi(S("P_CART"), S("EditCart"))
        .Indice(S("P_SIT"), S("rgSituacao"))
        .Indice(S("P_CUSTODIA"), S("cbCustodia"))
        .Indice(S("P_DEPOSITAR"), S("cbDeposito"))
        .Indice(S("P_ANTECIPAR"), S("cbAntecipacao"))
        .Indice(S("P_ANTECIPARPERIODO"), S("cbPeriodoAntecipacao"))
        .Texto(S("P_CC"), S("EditCC"))
        .Indice(S("P_AVALISTA"), S("cbAvalista"))
        .Indice(S("P_AGRUP"), S("cbAgrup"))
        .Indice(S("P_CLASSIF"), S("cbOrdem"))
        .Texto(S("P_AV"), S("EditAV"))
        .Texto(S("P_LOC"), S("EditLoc"))
        .Texto(S("P_VL"), S("EditValor"))
        .Flag(S("P_RENE"), S("chkRenegociado"));
}

// --- summary --------------------------------------------------------------

TFormRelCRecebResumo::TFormRelCRecebResumo(QWidget *parent)
    : TFormRelCRecebComum(S("FormRelCRecebResumo"), S("Relatório de Contas a Receber Resumo"),
                          S("RELATÓRIO DE CONTAS A RECEBER RESUMO [v26.08.13.1]"), parent)
{
    // Customers only, through LookupCliente, where the open report uses partners.
    DeclaraIdentificacao(S("Cliente"), LookupCliente());
    // false leaves out the Conta Gerencial lookup, so this screen has no EditConta.
    DeclaraCarteirasECobranca(false);
    // Its items, and the codes sent for them, come from ItensStatusDocumento and
    // CodigosStatusDocumento, which must stay paired by position.
    Combo(S("cbStatus"), S("Status"), ItensStatusDocumento());
    Combo(S("cbApresentacao"), S("Apresentação"),
          {S("Área de Venda"), S("Cliente"), S("Cobrança"), S("Dt.Venc"), S("Grupo de Cliente"), S("Mês"),
           S("Supervisor"), S("Vendedor"), S("Localidade")});
    Combo(S("cbCustodia"), S("Custódia"), kCustodia);
    // Its positions differ from the open report's combo: here 1 is Não Antecipáveis and 2 is
    // Antecipáveis, both sent as P_ANTECIPAR.
    Radio(S("rgAntecipacao"), S("Antecipação"), {S("Todos"), S("Não Antecipáveis"), S("Antecipáveis")}, 0, 3);
    Combo(S("cbDeposito"), S("Depósito"), kDeposito);
    // Sent through Sigla as P_ANTECIPACAO with the code 1.
    Check(S("chkAntecipaveis"), S("Antecipáveis"), false);
    // Shown in the box "Condição" but not sent to the report.
    Combo(S("cbCondicaoAntecipacao"), S("Antecipação"), {S("Todos"), S("Antecipados"), S("Não Antecipados")});
}

QString TFormRelCRecebResumo::Relatorio() const
{
    return S("th_creceb_resumo");
}

// P_APR counts from 1, so Área de Venda goes as 1 and Localidade as 9. P_STA sends the code that
// CodigosStatusDocumento holds at the position of the chosen status.
void TFormRelCRecebResumo::Parametros(ParametrosRelatorio &p)
{
    // Here the "Fornecedor" box names the customers' kind and "Cliente" the
    // others', the reverse of the open receivables; the report reads them so.
    ParametrosIdentificacao(p)
        .Multi(S("P_CARTCLI"), S("EditCartCli"))
        .Sigla(S("P_CRFORN"), S("chkCRFORN"), S("CRC"))
        .Sigla(S("P_CRVALE"), S("chkCRVALE"), S("CRV"))
        .Sigla(S("P_CRCLI"), S("chkCRCLI"), S("CRO"))
        .Multi(S("P_COB"), S("EditCob"))
        .Multi(S("P_CART"), S("EditCart"))
        .Indice(S("P_SIT"), S("rgSituacao"))
        .CodigoDoItem(S("P_STA"), S("cbStatus"), CodigosStatusDocumento())
        .Indice(S("P_APR"), S("cbApresentacao"), 1)
        .Indice(S("P_CUSTODIA"), S("cbCustodia"))
        .Indice(S("P_ANTECIPAR"), S("rgAntecipacao"))
        .Indice(S("P_DEPOSITAR"), S("cbDeposito"))
        .Sigla(S("P_ANTECIPACAO"), S("chkAntecipaveis"), S("1"));
}

// --- settled receivables --------------------------------------------------

TFormRelCRecebQuitado::TFormRelCRecebQuitado(QWidget *parent)
    : TFormRelFiltro(S("FormRelCRecebQuitado"), S("Relatório de Contas a Receber Quitadas"),
                     S("RELATÓRIO DE CONTAS A RECEBER QUITADAS [v26.07.31.1]"), parent)
{
    // This screen does not derive from TFormRelCRecebComum. Each period has its own date-type
    // combo, and Parametros reads the periods itself rather than through
    // PeriodosEmissaoVencimento.
    Periodo(S("1"), S("Período"), true);
    Combo(S("cbTipoData1"), S("Tipo de Data"), {S("Dt.Emissão"), S("Dt.Vencimento")});
    Periodo(S("2"), S("Período"), true);
    Combo(S("cbTipoData2"), S("Tipo de Data"), {S("Dt.Pagamento"), S("Dt.Baixa")});
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa(), Multi);
    Check(S("chkCRFORN"), S("Fornecedor"), true);
    Check(S("chkCRVALE"), S("Vales"), true);
    Check(S("chkCRCLI"), S("Cliente"), true);
    Lookup(S("Cli"), S("Parceiro"), LookupParceiro());
    Lookup(S("GrupoCli"), S("Grupo de Cliente"), LookupGrupoCliente());
    Lookup(S("RCA"), S("Vendedor"), LookupRepresentante());
    Texto(S("EditNF"), S("Nota Fiscal"));
    Texto(S("EditDocCheque"), S("Doc/Cheque"));
    Texto(S("EditNNum"), S("Nosso Número"));
    Combo(S("cbTipoCobranca"), S("Tipo de Cobrança"), QStringList{S("Todos")} + CodigosTipoCobranca());
    Texto(S("EditCarCod"), S("Carregamento"));
    Lookup(S("FunBai"), S("Funcionário da Baixa"), LookupFuncionarioBaixa());
    // Declared with Multi and sent with Multi as P_CONTA, where the open report sends a single
    // account as P_CONTAG.
    Lookup(S("Conta"), S("Conta Gerencial"), LookupContaGerencial(), Multi);
    Lookup(S("Cob"), S("Cobrança"), LookupTipoCobranca(), Multi);
    Lookup(S("CC"), S("Centro de Custo"), LookupCentroCusto());
    Combo(S("cbAgrup"), S("Agrupamento"),
          {S("Geral"), S("Dt.Pag"), S("Dt.Venc"), S("Dt.Emissão"), S("Dt.Baixa"), S("Cobrança"), S("Cliente")});
    Combo(S("cbStatus"), S("Status"), {S("Todos os Títulos"), S("Antecipados")});
    Combo(S("cbOrdem"), S("Ordenação"),
          {S("Nota Fiscal"), S("Dt.Emissão"), S("Dt.Vencimento"), S("Dt.Pagamento"), S("Dt.Baixa"), S("Cliente")});
    TextoValor(S("EditValor"), S("Valor (R$)"));
    // The search casts cxdes to varchar(254) before the like, as other searches here do with
    // pardes.
    Lookup(S("Caixa"), S("Caixa"),
           {S("select cxdes as Descrição from cx where cxcod =:0 "),
            S("select cxcod as Código, cxdes as Descrição from cx where cast(cxdes as varchar(254)) like :0 order "
              "by cxdes")});
    // Not sent as a parameter; it only switches the report that Relatorio names.
    Check(S("chkContabil"), S("Emitir relatório Contábil"), false);
}

QString TFormRelCRecebQuitado::Relatorio() const
{
    // The box is read at each call, so the report chosen follows the box as it stands when
    // Relatorio is asked.
    return Controle<TCheckBox>(S("chkContabil"))->Checked() ? S("th_creceb_quitada_contabil")
                                                             : S("th_creceb_quitada");
}

void TFormRelCRecebQuitado::Parametros(ParametrosRelatorio &p)
{
    // P_TPDT1 and P_TPDT2 count from 1: Dt.Emissão goes as 1 and Dt.Vencimento as 2, Dt.Pagamento
    // as 1 and Dt.Baixa as 2. P_STA maps the two status items to 0 and AN.
    p.Flag(S("P_DTQD1"), S("cbQualquerdata1"))
        .Indice(S("P_TPDT1"), S("cbTipoData1"), 1)
        .Data(S("P_DTDE1"), S("Dti1"))
        .Data(S("P_DTATE1"), S("Dtf1"))
        .Flag(S("P_DTQD2"), S("cbQualquerdata2"))
        .Indice(S("P_TPDT2"), S("cbTipoData2"), 1)
        .Data(S("P_DTDE2"), S("Dti2"))
        .Data(S("P_DTATE2"), S("Dtf2"))
        .Multi(S("P_EMP"), S("EditEmp"))
        .Sigla(S("P_CRFORN"), S("chkCRFORN"), S("CRO"))
        .Sigla(S("P_CRVALE"), S("chkCRVALE"), S("CRV"))
        .Sigla(S("P_CRCLI"), S("chkCRCLI"), S("CRC"))
        .Texto(S("P_CLI"), S("EditCli"))
        .Texto(S("P_GRUPOCLI"), S("EditGrupoCli"))
        .Texto(S("P_RCA"), S("EditRCA"))
        .Texto(S("P_NF"), S("EditNF"))
        .Texto(S("P_DOCNUM"), S("EditDocCheque"))
        .Texto(S("P_NNUM"), S("EditNNum"))
        // This report reads the type by its position in the fixed list.
        .Indice(S("P_TCTDOC"), S("cbTipoCobranca"))
        .Texto(S("P_CARCOD"), S("EditCarCod"))
        .Texto(S("P_FUNCBAI"), S("EditFunBai"))
        .Multi(S("P_CONTA"), S("EditConta"))
        .Multi(S("P_TC"), S("EditCob"))
        .Texto(S("P_CC"), S("EditCC"))
        .Indice(S("P_AGRUP"), S("cbAgrup"))
        .CodigoDoItem(S("P_STA"), S("cbStatus"), {S("0"), S("AN")})
        .Indice(S("P_CLASSIF"), S("cbOrdem"))
        .Texto(S("P_VALOR"), S("EditValor"))
        .Texto(S("P_CAIXA"), S("EditCaixa"));
}

#undef S
