/*
 * Reconciles documents paid by card. ConciliaDocumentos checks the register and the fee account
 * first. It then settles each document in one transaction on vuzov with a guarded update, and
 * LancarMovimentos posts its cash movements and history. RecalculaTaxa keeps the fee rate, fee
 * amount and net in step as one of them is edited, with TaxaEmCentavos rounding money to cents.
 * ImprimeConciliacao only passes filters to a report viewer.
 */
#include "finance/receivables/ConciliacaoCartao.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRelatorioJasper.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace kv {

namespace {

// A zero or negative code binds as null.
QVariant codigoConc(int v)
{
    return v > 0 ? QVariant(v) : QVariant();
}

// An amount bound exactly, as the text the server reads as numeric.
QString numeroConc(const Decimal &v)
{
    // Keeps every decimal the value has, so nothing is rounded on the way in. The statements cast
    // the text back to numeric.
    return v.toString(v.decimals());
}

QVariant diaConc(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// Inserts one cxmv movement with the given nature, value and account, plus its cxmvs row stamped
// with the workstation time. It returns the new movement code.
int lancaMovimentoConc(const DocumentoConciliacao &d, int tipo, int caixa, const char *natureza, const Decimal &valor,
                   int conta, const QDateTime &agora, const QDateTime &estacao, const char *historico)
{
    const int movimento = RetornaValor(QStringLiteral("Select nextval('seq_cxmv')")).toInt();
    ExecutaComValores(QStringLiteral("insert into cxmv (       cxmvempparcod,cxmvcod,cxmvtcxmvcod,cxmvnumdoc,cxmvtipo,"
                                     "       cxmvcxcod,cxmvdlanc,cxmvv,cxmvfunparcod,cxmvdsis,cxmvsta,        "
                                     "cxmv_conta_id,cxmv_cc_id,cxmvdoccod,cxmv_d_conc,cxmvtccod) Values (:0,:1,:2,:3,"
                                     ":4,:5,:6,cast(:7 as numeric),:8,:9,:10,:11,:12,:13,:14,:15)"),
                      {d.Empresa, movimento, tipo, d.Numero, QString::fromLatin1(natureza), caixa, agora,
                       numeroConc(valor), CodigoUsuario, agora, QStringLiteral("B"), codigoConc(conta),
                       codigoConc(d.CentroCusto), d.Documento, diaConc(d.Pagamento), codigoConc(d.Cobranca)});
    ExecutaComValores(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,"
                                     "cxmvsdhf,cxmvsobs,cxmvsparcod) values (:0,:1,:2,:3,:4,:5,:6)"),
                      {CodigoEmpresa, movimento, QStringLiteral("B"), estacao, estacao,
                       QString::fromUtf8(historico), CodigoUsuario});
    return movimento;
}

// True when the collection type has tclancvlliquido set to 'S', meaning it posts the net amount.
bool lancaLiquidoConc(int cobranca)
{
    return ExisteRegistro(QStringLiteral("select tclancvlliquido from tc where tclancvlliquido = 'S' and tccod = :0"),
                          cobranca);
}

// A separate fee debit is due only when a rate is set and the type posts the gross amount.
bool debitaTaxaConc(const DocumentoConciliacao &d)
{
    return d.Taxa.Percentual > Decimal() && !lancaLiquidoConc(d.Cobranca);
}

} // namespace

// Recomputes the two values not named by coluna. With a face of 200.00: a rate of 2.5 gives a fee
// of 5.00 and a net of 195.00. A typed fee of 3.333 becomes 3.33, with a rate of 1.665 and a net
// of 196.67. A net of 190 gives a fee of 10.00 and a rate of 5.
TaxaConciliacao RecalculaTaxa(ColunaTaxa coluna, const Decimal &face, const TaxaConciliacao &digitada)
{
    TaxaConciliacao t = digitada;
    // A zero face keeps the rate and returns default fee and net, so neither division below runs.
    if (face.isZero())
        return {t.Percentual, Decimal(), Decimal()};
    const Decimal cem(100);
    // The fee is money: whole cents, halves to the even cent; the net is
    // what the face leaves of it. Only the rate keeps its decimals.
    switch (coluna) {
    case ColunaTaxa::Percentual:
        t.Valor = TaxaEmCentavos(face * t.Percentual / cem);
        break;
    case ColunaTaxa::Valor:
        t.Valor = TaxaEmCentavos(t.Valor);
        t.Percentual = t.Valor * cem / face;
        break;
    case ColunaTaxa::Liquido:
        t.Valor = TaxaEmCentavos(face - t.Liquido);
        t.Percentual = t.Valor * cem / face;
        break;
    }
    t.Liquido = face - t.Valor;
    return t;
}

// Half-even rounding turns 0.125 into 0.12 and 0.135 into 0.14.
Decimal TaxaEmCentavos(const Decimal &taxa)
{
    return taxa.round(2, Rounding::HalfEven);
}

// A net-posting type gets one credit of value minus fee. Otherwise the full value is credited, and
// when a rate is set the fee is debited to contaTaxa. For a value of 100.00 and a fee of 2.50, a
// net type credits 97.50, while a gross type credits 100.00 and debits 2.50.
void LancarMovimentos(const DocumentoConciliacao &d, int caixa, int contaTaxa, int tipoRecebimento,
                      const QDateTime &agora, const QDateTime &estacao)
{
    const bool liquido = d.Taxa.Percentual > Decimal() && lancaLiquidoConc(d.Cobranca);
    // Whatever the caller's list computed, cash gets whole cents.
    const Decimal taxa = TaxaEmCentavos(d.Taxa.Valor);
    int ultimo = lancaMovimentoConc(d, tipoRecebimento, caixa, "C", liquido ? d.Valor - taxa : d.Valor, d.Conta,
                                agora, estacao, "Movimento referente a Conciliação de Cartão.");
    if (d.Taxa.Percentual > Decimal() && !liquido)
        ultimo = lancaMovimentoConc(d, tipoRecebimento, caixa, "D", taxa, contaTaxa, agora, estacao,
                                "Movimento referente a Conciliação de Títulos.");
    // When both movements are posted, doccxmvcod keeps the fee debit's code.
    ExecutaComValores(QStringLiteral("update doc set doccxmvcod =:0  where doccod =:1 and docempparcod =:2"),
                      {ultimo, d.Documento, d.Empresa});
    InsereHistoricoDocumento(CodigoEmpresa, d.Documento, StatusDoc::Baixado, agora, CodigoUsuario);
}

void ConciliaDocumentos(const std::vector<DocumentoConciliacao> &documentos, int caixa,
                        const std::function<QDateTime()> &relogioEstacao)
{
    // These checks run before the transaction, so a missing register, an empty selection or a
    // missing fee account throws with nothing written.
    if (caixa <= 0)
        throw Exception(QStringLiteral("Informe o Caixa."));
    if (documentos.empty())
        throw Exception(QStringLiteral("Selecione ao menos um Título."));
    // The fee account is read once and used for every document.
    const int contaTaxa = RetornaValor(QStringLiteral("select confcontataxacartao from confconta")).toInt();
    const int tipo = TipoMovimentoCaixa(QStringLiteral("BR"));
    // A fee debit is never posted without its account.
    for (const DocumentoConciliacao &d : documentos)
        if (contaTaxa <= 0 && debitaTaxaConc(d))
            throw Exception(QStringLiteral("É necessário configurar a conta de taxa de operação de cartão."));
    const int funcionario = FuncionarioUsuario().toInt();
    vuzov->StartTransaction();
    try {
        for (const DocumentoConciliacao &d : documentos) {
            const QDateTime agora = DataHoraServidor();
            // Decided by the row count: a document reconciled, written off or
            // renegotiated elsewhere since it was listed is not taken twice.
            const qint64 linhas = ExecutaComValores(
                QStringLiteral("update doc set docsta = 'BA', docdsta = :0, docfunparcod = :1, docdonocxcod = :2, "
                               "docdonousuparcod = :3, docdonodt = :4, docdbai = :5, docdpag = :6, docdvenc = :7, "
                               "docv = cast(:8 as numeric), doctccod = :9, docdevparcod = :10, doctaxacartao = "
                               "cast(:11 as numeric) where doccod = :12 and docempparcod = :13 and docsta = :14 and "
                               "docdbai is null"),
                {agora, codigoConc(funcionario), caixa, CodigoUsuario, agora, agora, diaConc(d.Pagamento),
                 diaConc(d.Vencimento), numeroConc(d.Valor), codigoConc(d.Cobranca), codigoConc(d.Devedor),
                 numeroConc(d.Taxa.Percentual), d.Documento, d.Empresa, d.Status});
            // Exactly one row must match, because the update also requires the listed status and
            // no settlement date. Zero rows means the document changed after it was listed, and
            // the whole batch rolls back.
            if (linhas != 1)
                throw Exception(QStringLiteral("O documento ") + QString::number(d.Documento)
                                + QStringLiteral(" não está mais em aberto e não pode ser conciliado."));
            // relogioEstacao is called once per document and stamps the cxmvs rows, while doc and
            // cxmv use server time.
            LancarMovimentos(d, caixa, contaTaxa, tipo, agora, relogioEstacao());
        }
        vuzov->Commit();
    } catch (...) {
        vuzov->Rollback();
        throw;
    }
}

// The Conciliados flag picks which report runs, and only the reconciled report gets the settlement
// employee and register filters. Both dates are sent at midnight, and the text filters are
// trimmed.
void ImprimeConciliacao(const ImpressaoConciliacao &i)
{
    TRelatorioVisualizador r(i.Conciliados ? QStringLiteral("th_ext_conc_cartao_conciliado")
                                           : QStringLiteral("th_ext_conc_cartao_nao_conciliado"));
    r.AdicionaParametro(QStringLiteral("P_DTQD"), i.QualquerData ? QStringLiteral("S") : QStringLiteral("N"));
    r.AdicionaParametroInteiro(QStringLiteral("P_TPDT"), i.TipoData);
    r.AdicionaParametroData(QStringLiteral("P_DTDE"), QDateTime(i.De, QTime(0, 0)));
    r.AdicionaParametroData(QStringLiteral("P_DTATE"), QDateTime(i.Ate, QTime(0, 0)));
    r.AdicionaParametroInteiro(QStringLiteral("P_EMP"), i.Empresa);
    r.AdicionaParametro(QStringLiteral("P_NFNUM"), i.NotaFiscal.trimmed());
    r.AdicionaParametro(QStringLiteral("P_DOCNUM"), i.Documento.trimmed());
    r.AdicionaParametro(QStringLiteral("P_COB"), i.Cobranca.trimmed());
    r.AdicionaParametro(QStringLiteral("P_CLI"), i.Cliente.trimmed());
    r.AdicionaParametro(QStringLiteral("P_GRUPOCLI"), i.GrupoCliente.trimmed());
    if (i.Conciliados) {
        r.AdicionaParametro(QStringLiteral("P_FUNBAIXA"), i.FuncionarioBaixa.trimmed());
        r.AdicionaParametro(QStringLiteral("P_CXBAIXA"), i.CaixaBaixa.trimmed());
    }
    r.AdicionaParametroInteiro(QStringLiteral("P_CLASSIF"), i.Ordem);
    r.Executa(0);
}

} // namespace kv
