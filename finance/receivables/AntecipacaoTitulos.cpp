/*
 * Advances receivable titles and prints the advance reports. ConfiguracaoDaAntecipacao reads the
 * register, the fee accounts and the movement kind, and refuses whatever is missing.
 * AntecipaTitulos then opens one transaction on vuzov, and LancaAntecipacoes runs antecipa for
 * each title. antecipa locks the document, marks it advanced, posts its cash movements through
 * lancaMovimento and records the status change. CalculaTaxasAntecipacao computes the fees the
 * titles carry into that posting, and ImprimeAntecipacao stands apart, only passing filters to a
 * report.
 */
#include "finance/receivables/AntecipacaoTitulos.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRelatorioJasper.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace kv {

namespace {

// Names for the refusal message, indexed by the enum's value, so their order must follow Cheque,
// Boleto, Cartao.
const char *const NomesTipo[] = {"Cheque", "Boleto", "Cartão"};

// Returns the statement's first value as an integer. A null or non-numeric result gives 0, which
// the configuration checks below refuse as less than 1.
int inteiro(const QString &sql)
{
    return RetornaValor(sql).toInt();
}

// One movement with its status row; its key.
int lancaMovimento(const TituloAntecipado &t, int tipoMovimento, int caixa, const QDateTime &servidor,
                   int funcionario, const char *natureza, const Decimal &valor, int conta,
                   const QDateTime &agoraEstacao)
{
    // The key is drawn first so that the movement and its status row share it.
    const int movimento = RetornaValor(QStringLiteral("Select nextval('seq_cxmv')")).toInt();
    // A conta or CentroCusto of 0 is stored as null, not as zero, and the number is cut to 18
    // characters. The launch and system dates are the server time; the conciliation date is the
    // title's advance date.
    ExecutaComValores(QStringLiteral("insert into cxmv (cxmvempparcod,cxmvcod,cxmvtcxmvcod,cxmvnumdoc,cxmvtipo,"
                                     "cxmvcxcod,cxmvdlanc,cxmvv,cxmvfunparcod,cxmvdsis,cxmvsta,cxmv_conta_id,"
                                     "cxmv_cc_id,cxmvdoccod,cxmv_d_conc,cxmvtccod) values (:0,:1,:2,:3,:4,:5,:6,:7,"
                                     ":8,:9,'B',:10,:11,:12,:13,:14)"),
                      {t.Empresa, movimento, tipoMovimento, t.Numero.left(18), QString::fromLatin1(natureza), caixa,
                       servidor, valor.toVariant(), funcionario, servidor, conta > 0 ? QVariant(conta) : QVariant(),
                       t.CentroCusto > 0 ? QVariant(t.CentroCusto) : QVariant(), t.Documento, t.DataAntecipacao,
                       t.Cobranca});
    // Both status times are the workstation time, which antecipa reads once per title, so every
    // movement of one title carries the same stamp.
    ExecutaComValores(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,"
                                     "cxmvsdhf,cxmvsobs,cxmvsparcod) values (:0,:1,:2,:3,:4,:5,:6)"),
                      {t.Empresa, movimento, QStringLiteral("B"), agoraEstacao, agoraEstacao,
                       QStringLiteral("Movimento referente a Antecipação de Títulos."), funcionario});
    return movimento;
}

void antecipa(const TituloAntecipado &t, int tipoMovimento, int caixa, int contaTaxa, int contaTaxaCartao,
              int funcionario, const std::function<QDateTime()> &agoraEstacao)
{
    const QVariantList chave{t.Documento, t.Empresa};
    // Locked and tested again inside the transaction: a title another
    // workstation advanced meanwhile is never advanced twice.
    const QString status =
        RetornaValor(QStringLiteral("select docsta from doc where doccod = :0 and docempparcod = :1 and docdbai is "
                                    "null for update"),
                     chave)
            .toString()
            .trimmed();
    // The select only sees a row with no write-off date. Any status other than StatusDoc::Lancado
    // stops this title, and the exception leaves the rollback to whoever opened the transaction.
    if (status != StatusDoc::Lancado)
        throw Exception(QStringLiteral("O título ") + QString::number(t.Documento)
                        + QStringLiteral(" não está mais em aberto e não pode ser antecipado."));
    // One server time serves for this title's status date, ownership date, movements and status
    // history.
    const QDateTime servidor = DataHoraServidor();
    // The advance date is stored at midnight, and both rates are kept on the document. The user is
    // recorded as operator, advancer and owner.
    ExecutaComValores(QStringLiteral("update doc set docsta = 'AN', docdsta = :0, docdonodt = :1, docfunparcod = :2, "
                                     "docantecipusuparcod = :3, docdonousuparcod = :4, docdonocxcod = :5, "
                                     "docantecipdt = :6, doctaxaantecip = :7, doctaxacartao = :8 "
                                     "where doccod = :9 and docempparcod = :10"),
                      {servidor, servidor, funcionario, funcionario, funcionario, caixa,
                       QDateTime(t.DataAntecipacao, QTime(0, 0)), t.TaxaMensal.toVariant(), t.TaxaCartao.toVariant(),
                       t.Documento, t.Empresa});
    const QDateTime estacao = agoraEstacao();
    // The credit of the face value always goes on the title's own account. Each fee becomes a
    // debit only when above zero, on its configured account. Example: a title with both fees posts
    // three movements and ends with the card-fee one in ultimo; a title with no fees posts only
    // the credit.
    int ultimo = lancaMovimento(t, tipoMovimento, caixa, servidor, funcionario, "C", t.Valor, t.Conta, estacao);
    if (t.Taxas.Taxa > Decimal())
        ultimo = lancaMovimento(t, tipoMovimento, caixa, servidor, funcionario, "D", t.Taxas.Taxa, contaTaxa,
                                estacao);
    if (t.Taxas.TaxaCartao > Decimal())
        ultimo = lancaMovimento(t, tipoMovimento, caixa, servidor, funcionario, "D", t.Taxas.TaxaCartao,
                                contaTaxaCartao, estacao);
    // The document points to the last movement posted, so the order of the calls above decides
    // which movement it references.
    ExecutaComValores(QStringLiteral("update doc set doccxmvcod = :0 where doccod = :1 and docempparcod = :2"),
                      {ultimo, t.Documento, t.Empresa});
    // The history row records the change to advanced with the same server time.
    ExecutaComValores(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,docsfunparcod) "
                                     "values (:0,:1,:2,:3,:4)"),
                      {t.Empresa, t.Documento, StatusDoc::Antecipado, servidor, funcionario});
}

} // namespace

// Cartao, and any value outside the three cases, gives the five card kinds. The result is pasted
// into an in list, so each code carries its own quotes.
QString DocumentosDoTipo(TipoTituloAntecipacao tipo)
{
    switch (tipo) {
    case TipoTituloAntecipacao::Cheque:
        return QStringLiteral("'CH'");
    case TipoTituloAntecipacao::Boleto:
        return QStringLiteral("'BO'");
    case TipoTituloAntecipacao::Cartao:
        break;
    }
    return QStringLiteral("'POSC','POSD','POST','TEFC','TEFD'");
}

QString SiglaAntecipacao(TipoTituloAntecipacao tipo)
{
    // Indexed by the enum's value, in the order Cheque, Boleto, Cartao.
    static const char *const siglas[] = {"ANCH", "ANBO", "ANCR"};
    return QString::fromLatin1(siglas[static_cast<int>(tipo)]);
}

TaxasAntecipacao CalculaTaxasAntecipacao(const Decimal &valor, const Decimal &taxaMensal,
                                         const Decimal &taxaCartao, const QDate &antecipacao,
                                         const QDate &vencimento, QChar tipoCalculo)
{
    // The database function returns the days and the advance fee. The value and rate go as text
    // and are cast to numeric on the server.
    const QVariantList juros =
        RetornaValor(QStringLiteral("select fcalcjurosnumdias,fcalcjurosvljuros from f_calcular_juros(cast(:0 as "
                                    "numeric),cast(:1 as numeric),DATE(:2),DATE(:3),CAST(:4 as TEXT))"),
                     QVariantList{valor.toString(10), taxaMensal.toString(10), antecipacao, vencimento,
                                  QString(tipoCalculo)})
            .toList();
    TaxasAntecipacao t;
    // A missing column reads as 0 days, and the fee comes back as text parsed into Decimal.
    t.Dias = juros.value(0).toInt();
    t.Taxa = Decimal::fromString(juros.value(1).toString());
    // Example: face 101.00 at card rate 1.5 gives 1.515, rounded half-even to 1.52, while 123.00
    // at 1.5 gives 1.845, rounded to 1.84. With face 1000.00, card rate 2.5 and an advance fee of
    // 30.00, the card fee is 25.00 and the net is 945.00.
    t.TaxaCartao = (taxaCartao * valor / Decimal(100)).round(2, Rounding::HalfEven);
    t.Liquido = valor - t.Taxa - t.TaxaCartao;
    return t;
}

ConfiguracaoAntecipacao ConfiguracaoDaAntecipacao(TipoTituloAntecipacao tipo, int caixa,
                                                  const std::vector<TituloAntecipado> &titulos)
{
    ConfiguracaoAntecipacao c;
    c.Caixa = caixa;
    // The register is checked before any read, then the fee account; the first missing item stops
    // with its message.
    if (caixa <= 0)
        throw Exception(QStringLiteral("Informe o Caixa."));
    c.ContaTaxa = inteiro(QStringLiteral("select confcontaanteciptittaxa from confconta"));
    if (c.ContaTaxa < 1)
        throw Exception(
            QStringLiteral("Para essa operação é necessário cadastrar conta de taxa para antecipação de título."));
    // The card-fee account is needed for the card type, and for a title of any type whose card fee
    // is above zero, since antecipa posts that debit on it. Otherwise it stays 0 and is never
    // read.
    bool haTaxaCartao = tipo == TipoTituloAntecipacao::Cartao;
    for (const auto &t : titulos)
        haTaxaCartao = haTaxaCartao || t.Taxas.TaxaCartao > Decimal();
    if (haTaxaCartao) {
        c.ContaTaxaCartao = inteiro(QStringLiteral("select confcontataxacartao from confconta"));
        if (c.ContaTaxaCartao < 1)
            throw Exception(QStringLiteral("Para essa operação é necessário cadastrar conta de taxa de operação para "
                                           "antecipação de cartão."));
    }
    const QString sigla = SiglaAntecipacao(tipo);
    // Example: a boleto advance looks up the kind 'ANBO'. If none is registered, the lookup yields
    // 0 and the message names both 'ANBO' and 'Boleto'.
    c.TipoMovimento = RetornaValor(QStringLiteral("select tcxmvcod from tcxmv where tcxmvsigla=:0"), sigla).toInt();
    if (c.TipoMovimento < 1)
        throw Exception(QStringLiteral("Para essa operação é necessário cadastrar tipo de movimentação de caixa \"")
                        + sigla + QStringLiteral("\" para antecipação de ")
                        + QString::fromUtf8(NomesTipo[static_cast<int>(tipo)]) + QStringLiteral("."));
    return c;
}

void LancaAntecipacoes(const ConfiguracaoAntecipacao &configuracao, const std::vector<TituloAntecipado> &titulos,
                       int funcionario, const std::function<QDateTime()> &agoraEstacao)
{
    // Stops at the first refused title. The postings of earlier titles stay in the open
    // transaction for the caller to commit or roll back.
    for (const auto &t : titulos)
        antecipa(t, configuracao.TipoMovimento, configuracao.Caixa, configuracao.ContaTaxa,
                 configuracao.ContaTaxaCartao, funcionario, agoraEstacao);
}

void AntecipaTitulos(const std::vector<TituloAntecipado> &titulos, TipoTituloAntecipacao tipo, int caixa,
                     int funcionario, const std::function<QDateTime()> &agoraEstacao)
{
    // The configuration is read and checked before the empty-selection test, so a missing register
    // or account is reported even when nothing is marked.
    const ConfiguracaoAntecipacao configuracao = ConfiguracaoDaAntecipacao(tipo, caixa, titulos);
    if (titulos.empty())
        throw Exception(QStringLiteral("Selecione ao menos um Título."));
    // Any exception, including one for a title no longer open, rolls back every title of the batch
    // and is then rethrown.
    vuzov->StartTransaction();
    try {
        LancaAntecipacoes(configuracao, titulos, funcionario, agoraEstacao);
        vuzov->Commit();
    } catch (...) {
        vuzov->Rollback();
        throw;
    }
}

} // namespace kv

namespace kv {

void ImprimeAntecipacao(const ImpressaoAntecipacao &i)
{
    static const char *const tipos[] = {"cheque", "boleto", "cartao"};
    // Example: the second tab with Cartao opens 'th_ant_tit_antecipado_cartao'; the tipos array
    // follows the enum's order.
    TRelatorioVisualizador r(QStringLiteral("th_ant_tit_") + (i.Antecipados ? QStringLiteral("antecipado_")
                                                                            : QStringLiteral("antecipar_"))
                             + QString::fromLatin1(tipos[static_cast<int>(i.Tipo)]));
    r.AdicionaParametro(QStringLiteral("P_DTQD"), i.QualquerData ? QStringLiteral("S") : QStringLiteral("N"));
    // The report counts date kinds from 1, the screen from 0.
    r.AdicionaParametroInteiro(QStringLiteral("P_TPDT"), i.TipoData + 1);
    // The dates go as ISO text and are sent even when QualquerData is set.
    r.AdicionaParametro(QStringLiteral("P_DTDE"), i.De.toString(QStringLiteral("yyyy-MM-dd")));
    r.AdicionaParametro(QStringLiteral("P_DTATE"), i.Ate.toString(QStringLiteral("yyyy-MM-dd")));
    r.AdicionaParametroInteiro(QStringLiteral("P_EMP"), i.Empresa);
    r.AdicionaParametroInteiro(QStringLiteral("P_TIPOTIT"), static_cast<int>(i.Tipo));
    // Filter texts are trimmed before they reach the report.
    r.AdicionaParametro(QStringLiteral("P_NF"), i.NotaFiscal.trimmed());
    r.AdicionaParametro(QStringLiteral("P_DOCNUM"), i.Documento.trimmed());
    r.AdicionaParametro(QStringLiteral("P_NNUM"), i.NossoNumero.trimmed());
    r.AdicionaParametro(QStringLiteral("P_CLI"), i.Cliente.trimmed());
    r.AdicionaParametro(QStringLiteral("P_GRUPOCLI"), i.GrupoCliente.trimmed());
    r.AdicionaParametro(QStringLiteral("P_TCCOD"), i.Cobranca.trimmed());
    r.Executa(0);
}

} // namespace kv
