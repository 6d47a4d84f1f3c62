/*
 * Records employee vouchers as receivable titles with one instalment, one document and one cash
 * debit, and deletes them. GravaVale checks its input, then inside one NaTransacao either alters
 * an existing title or creates title and instalment, and always finishes by generating a fresh
 * document with geraDocumento. Alteration and deletion both lock the voucher's documents first and
 * refuse through the same settled or renegotiated checks. The anonymous helpers only touch tables
 * keyed by the title code and the company.
 */
#include "finance/receivables/LancamentoVale.h"

#include "core/SqlHelpers.h"
#include "finance/cash/EstornoCaixa.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

#include <functional>

namespace kv {

namespace {

// Raised by GravaVale when no movement kind with the sigla 'VL' exists, before anything is
// written.
const QString SemTipoVale = QStringLiteral("Não existe um tipo de movimentação com a sigla \"VL\".");

// Turns a missing account or cost centre into SQL NULL. For example, Conta 0 is bound as NULL in
// cpr_conta_id rather than as the code 0.
QVariant positivoOuNulo(int v)
{
    return v > 0 ? QVariant(v) : QVariant();
}

// Locks the voucher's documents, in code order, so that a write-off or a
// second alteration waits for this one.
void travaDocumentos(int titulo, int empresa)
{
    // Locking in doccod order makes two sessions take the same rows in the same sequence, so they
    // queue instead of deadlocking. The rows are only locked; the result is not read.
    AbreConsulta(QStringLiteral("select doccod from doc join cde on cdedoccod = doccod and cdecprpgcprcod = :0 and "
                                "cdecprpgcprempparcod = :1 order by doccod for update of doc"),
                 QVariantList{titulo, empresa});
}

// Retires the documents of the title's instalments: 'EX' with its history
// row, the document's own movements reversed, the link deleted.
void cancelaDocumentos(int titulo, int empresa, const QDateTime &operacao, int usuario)
{
    // Only documents of instalments whose status is not 'D' are retired. The link delete at the
    // end still drops every cde row of the title, whatever the status.
    const auto docs = AbreConsulta(QStringLiteral("select cdedoccod from cde join cprpg on cprpgcprcod = "
                                                  "cdecprpgcprcod and cprpgcprempparcod = cdecprpgcprempparcod and "
                                                  "cprpgcod = cdecprpgcod where cdecprpgcprcod = :0 and "
                                                  "cdecprpgcprempparcod = :1 and cprpgsta <> 'D' order by cdedoccod"),
                                   QVariantList{titulo, empresa});
    // For each document, its 'BA' history rows are dropped, its movements are reversed, and it is
    // set to 'EX' with a new 'EX' history row stamped with the operation time and user.
    for (docs->First(); !docs->Eof(); docs->Next()) {
        const int doc = docs->FieldByName(QStringLiteral("cdedoccod"))->AsInteger();
        const QVariantList chave{doc, empresa};
        ExecutaComValores(QStringLiteral("delete from docs where docsdoccod=:0 and docsdocempparcod=:1 and "
                                         "docsdocsta='BA'"),
                          chave);
        EstornaMovimentosDoDocumento(empresa, doc, QStringLiteral("Estorno pela alteração do Vale."));
        ExecutaComValores(QStringLiteral("update doc set docsta = 'EX', docobs = coalesce(docobs, '') || ' - A "
                                         "Parcela deste documento foi excluída na tela de Conta' where doccod = :0 "
                                         "and docempparcod = :1"),
                          chave);
        ExecutaComValores(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,"
                                         "docsfunparcod) values (:0,:1,'EX',:2,:3)"),
                          {empresa, doc, operacao, usuario});
    }
    // Runs once after the loop and drops every document link of the title. geraDocumento then
    // links the new document to instalment 1.
    ExecutaComValores(QStringLiteral("delete from cde where cdecprpgcprcod=:0 and cdecprpgcprempparcod=:1"),
                      {titulo, empresa});
}

// Creates the voucher's current document in five linked writes: a 'CRV' document in 'LA', its 'LA'
// history row, the link to instalment 1 of the title, a 'D' movement in status 'B' of the 'VL'
// kind out of v.Caixa, and that movement's status row.
void geraDocumento(const DadosVale &v, int titulo, const QDateTime &operacao, int usuario, int tipoMovimento)
{
    // The document code is drawn before the inserts so that the history row, the link and the
    // movement can all reference it.
    const int doc = RetornaValor(QStringLiteral("select nextval('seq_doc')")).toInt();
    ExecutaComValores(
        QStringLiteral("insert into doc (docempparcod,doccod,doctipo,docsta,docdsta,docdlan,docfunparcod,docdvenc,"
                       "docv,doctccod,docdesc,docjuros,docdevparcod,docobs,docdvenco,doc_d_competencia,"
                       "doc_cart_codigo,doc_conta_id,doc_cc_id,doc_notafiscal,doc_vale,docdemi) values (:0,:1,'CRV',"
                       "'LA',:2,:3,:4,:5,:6,:7,0,0,:8,:9,:10,:11,1,:12,:13,'0',:14,:15)"),
        {v.Empresa, doc, operacao, operacao, usuario, v.Vencimento, v.Valor.toVariant(), v.Cobranca, v.Parceiro,
         v.Observacao, operacao.date(), operacao.date(), positivoOuNulo(v.Conta), positivoOuNulo(v.CentroCusto),
         v.Grupo, operacao});
    // The history row records the same 'LA' status and time as the document itself.
    ExecutaComValores(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,docsfunparcod) "
                                     "values (:0,:1,'LA',:2,:3)"),
                      {v.Empresa, doc, operacao, usuario});
    ExecutaComValores(QStringLiteral("insert into cde (cdecprpgcprempparcod,cdecprpgcprcod,cdecprpgcod,cdedoccod) "
                                     "values (:0,:1,1,:2)"),
                      {v.Empresa, titulo, doc});
    // The movement is inserted after the document because it carries cxmvdoccod. The document then
    // receives the movement code in the last update.
    const int movimento = RetornaValor(QStringLiteral("Select nextval('seq_cxmv')")).toInt();
    ExecutaComValores(QStringLiteral("insert into cxmv (cxmvempparcod,cxmvcod,cxmvtcxmvcod,cxmvnumdoc,cxmvtipo,"
                                     "cxmvcxcod,cxmvdlanc,cxmvdsis,cxmvv,cxmvfunparcod,cxmvsta,cxmv_conta_id,"
                                     "cxmv_cc_id,cxmvdoccod,cxmv_d_conc) values (:0,:1,:2,'0','D',:3,:4,:5,:6,:7,'B',"
                                     ":8,:9,:10,:11)"),
                      {v.Empresa, movimento, tipoMovimento, v.Caixa, operacao, operacao, v.Valor.toVariant(), usuario,
                       positivoOuNulo(v.Conta), positivoOuNulo(v.CentroCusto), doc, v.Conciliacao});
    ExecutaComValores(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,"
                                     "cxmvsdhf,cxmvsobs,cxmvsparcod) values (:0,:1,'B',:2,:3,:4,:5)"),
                      {v.Empresa, movimento, operacao, operacao,
                       QStringLiteral("Movimento referente a lançamento de Vale."), usuario});
    // Closes the two-way link: deleting the voucher finds the movement through doccxmvcod.
    ExecutaComValores(QStringLiteral("update doc set doccxmvcod =:0  where doccod =:1"), {movimento, doc});
}

} // namespace

// Moving to day 1 before adding a month stops addMonths from clamping a late day into a short
// month. Any day of a month gives day 1 of the next, and December rolls into January of the next
// year.
QDate VencimentoPadraoVale(const QDate &hoje)
{
    return QDate(hoje.year(), hoje.month(), 1).addMonths(1);
}

namespace {

// Whether a document of the voucher stands in one of the statuses.
bool temDocumento(int titulo, int empresa, const QString &status)
{
    // The status argument is a comma-separated list split by string_to_array, so one status or
    // several can be tested in a single query. A single status such as StatusDoc::Renegociado
    // becomes a one-element array.
    return ExisteRegistro(QStringLiteral("select doccod from doc join cde on cdedoccod = doccod and cdecprpgcprcod = "
                                         ":0 and cdecprpgcprempparcod = :1 where docempparcod = :2 and docsta = "
                                         "any(string_to_array(:3, ','))"),
                          QVariantList{titulo, empresa, empresa, status});
}

} // namespace

// Runs the settled check before the renegotiation check. A voucher that is both settled and
// renegotiated therefore gets the settled message.
QString RecusaAlteracaoVale(int titulo, int empresa)
{
    if (temDocumento(titulo, empresa, StatusBaixados().join(QLatin1Char(','))))
        return QStringLiteral("Esse Vale possui títulos que já foram baixados.\n Não é possível fazer a alteração");
    // A renegotiated voucher lives on in the documents that replaced it
    // (linked to its title): retiring its document would take back the money
    // handed out and cancel those documents with it.
    if (temDocumento(titulo, empresa, StatusDoc::Renegociado))
        return QStringLiteral("Esse Vale foi renegociado.\n Não é possível fazer a alteração");
    // An empty string is the only "may be altered" answer that GravaVale tests.
    return QString();
}

// Every validation runs before the transaction starts, so a refused voucher leaves no trace. The
// title code is captured by reference: the new-voucher branch assigns it inside the lambda, and
// the caller gets it back after commit.
int GravaVale(const void *dono, const DadosVale &vale, const QDateTime &operacao, int usuario)
{
    // A missing 'VL' row converts to 0, which the next test refuses.
    const int tipoMovimento =
        RetornaValor(QStringLiteral("Select tcxmvcod from tcxmv where tcxmvsigla = 'VL'")).toInt();
    if (tipoMovimento < 1)
        throw Exception(SemTipoVale);
    if (vale.Caixa <= 0)
        throw Exception(QStringLiteral("Informe o Caixa."));
    if (vale.CentroCusto <= 0)
        throw Exception(QStringLiteral("Informe o Centro de custo."));
    if (vale.Cobranca <= 0)
        throw Exception(QStringLiteral("Informe o tipo de cobrança da parcela."));
    // Written as a negated "greater than", so a zero amount is refused together with any negative
    // one.
    if (!(vale.Valor > Decimal()))
        throw Exception(QStringLiteral("Valor deve ser maior que zero."));

    int titulo = vale.Titulo;
    NaTransacao(dono, [&] {
        // A positive Titulo means alteration. Locking comes before the refusal check so that a
        // write-off cannot slip in between the check and the writes.
        if (titulo > 0) {
            travaDocumentos(titulo, vale.Empresa);
            const QString recusa = RecusaAlteracaoVale(titulo, vale.Empresa);
            if (!recusa.isEmpty())
                throw Exception(recusa);
            // The partner is written both as the title's partner and as its debtor.
            ExecutaComValores(QStringLiteral("update cpr set cprparcod = :0, cprdevparcod = :1, cprvt = :2, "
                                             "cprobs = :3, cpr_conta_id = :4, cpr_cc_id = :5 where cprcod = :6 and "
                                             "cprempparcod = :7"),
                              {vale.Parceiro, vale.Parceiro, vale.Valor.toVariant(), vale.Observacao,
                               positivoOuNulo(vale.Conta), positivoOuNulo(vale.CentroCusto), titulo, vale.Empresa});
            // The debtor and the observation follow the title on every
            // document of the voucher, the ones about to be retired too.
            ExecutaComValores(QStringLiteral("update doc set docdevparcod = :0, docobs = :1 where doccod in (select "
                                             "cdedoccod from cde where cdecprpgcprcod = :2 and cdecprpgcprempparcod "
                                             "= :3) and docempparcod = :4 and (docdevparcod is distinct from :5 or "
                                             "docobs is distinct from :6)"),
                              {vale.Parceiro, vale.Observacao, titulo, vale.Empresa, vale.Empresa, vale.Parceiro,
                               vale.Observacao});
            // The old documents are retired only after the title and its documents took the new
            // debtor and observation. The instalment is updated next, and the new document comes
            // from geraDocumento after the branch.
            cancelaDocumentos(titulo, vale.Empresa, operacao, usuario);
            // Only instalment 1 is touched, matching the single instalment a voucher has. Interest
            // and discount are reset to 0.
            ExecutaComValores(QStringLiteral("update cprpg set cprpgv = :0, cprpgdvenc = :1, cprpgdvenco = :2, "
                                             "cprpgtccod = :3, cprpgmoradiav = 0, cprpgdescv = 0, "
                                             "cprpg_d_competencia = :4, cprpgfunparcod = :5 where cprpgcprcod = :6 "
                                             "and cprpgcprempparcod = :7 and cprpgcod = 1"),
                              {vale.Valor.toVariant(), vale.Vencimento, operacao, vale.Cobranca, operacao, usuario,
                               titulo, vale.Empresa});
        } else {
            // Title codes come from a sequence per company: company 3 draws from seq_cpr3.
            titulo = RetornaValor(QStringLiteral("select nextval('seq_cpr%1')").arg(vale.Empresa)).toInt();
            ExecutaComValores(
                QStringLiteral("insert into cpr (cprempparcod,cprcod,cprtipo,cprmodg,cprparcod,cprdocnum,cprdocserie,"
                               "cprprev,cprdemi,cprdlan,cprvt,cprobs,cprfunparcod,cprnat,cprdevparcod,"
                               "cpr_cart_codigo,cpr_conta_id,cpr_cc_id,cpr_notafiscal) values (:0,:1,'CRV','MA',:2,0,"
                               "'0','N',:3,:4,:5,:6,:7,'A',:8,1,:9,:10,'0')"),
                {vale.Empresa, titulo, vale.Parceiro, operacao, operacao, vale.Valor.toVariant(), vale.Observacao,
                 usuario, vale.Parceiro, positivoOuNulo(vale.Conta), positivoOuNulo(vale.CentroCusto)});
            // The new instalment is number 1 in status 'E', which is the number geraDocumento
            // links to.
            ExecutaComValores(
                QStringLiteral("insert into cprpg (cprpgcprempparcod,cprpgcprcod,cprpgcod,cprpgdvenc,cprpgv,"
                               "cprpgtccod,cprpgmoradiav,cprpgdescv,cprpgsta,cprpgfunparcod,cprpgdvenco,cprpg_d_lanc,"
                               "cprpg_d_competencia) values (:0,:1,1,:2,:3,:4,0,0,'E',:5,:6,:7,:8)"),
                {vale.Empresa, titulo, vale.Vencimento, vale.Valor.toVariant(), vale.Cobranca, usuario, operacao,
                 operacao, operacao});
        }
        // Shared by both branches, so a saved voucher ends up with exactly one document created at
        // this operation time.
        geraDocumento(vale, titulo, operacao, usuario, tipoMovimento);
    });
    return titulo;
}

// The order of the steps matters. The documents are marked, their movements deleted and their
// history written while the cde links still exist, because all three find the documents through
// cde. The links, instalments, shares and title are removed afterwards.
void ExcluiVale(const void *dono, int titulo, int empresa, int usuario)
{
    const QVariantList chave{titulo, empresa};
    // The seven steps run in one transaction: a failure in the middle leaves
    // the voucher whole, as it was.
    NaTransacao(dono, [&] {
        travaDocumentos(titulo, empresa);
        // Settlement is judged here by the database function f_doc_baixado, not by the
        // StatusBaixados list that RecusaAlteracaoVale uses.
        if (ExisteRegistro(QStringLiteral("select cdecprpgcprcod from cde join doc on cdecprpgcprcod=:0 and "
                                          "cdecprpgcprempparcod=:1 and doccod=cdedoccod and "
                                          "docempparcod=cdecprpgcprempparcod and f_doc_baixado(docsta) limit 1"),
                           chave))
            throw Exception(QStringLiteral("Exclusão cancelada!\nEsta conta possui parcelas que já foram baixadas; "
                                           "primeiro, deve-se estornar a baixa destas parcelas !"));
        if (temDocumento(titulo, empresa, StatusDoc::Renegociado))
            throw Exception(QStringLiteral("Exclusão cancelada!\nEsse Vale foi renegociado; seus documentos seguem "
                                           "nos títulos da renegociação."));
        // The documents are kept and marked 'EX' with the current database time. Their movements
        // are deleted rather than reversed.
        ExecutaComValores(QStringLiteral("update doc set docsta='EX', docdsta=now(), docobs=docobs||' * Documento "
                                         "excluído pela tela Manutenção de contas' where doccod in (select cdedoccod "
                                         "from cde where cdecprpgcprcod=:0 and cdecprpgcprempparcod=:1)"),
                          chave);
        ExecutaComValores(QStringLiteral("delete from cxmv where cxmvcod in ( select doccxmvcod from doc where doccod "
                                         "in (select cdedoccod from cde where cdecprpgcprcod=:0 and "
                                         "cdecprpgcprempparcod=:1))"),
                          chave);
        // The distinct keeps it to one 'EX' history row per document, even if a document is linked
        // more than once.
        ExecutaComValores(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,"
                                         "docsfunparcod) select distinct docempparcod,doccod,'EX',now(),:0 from doc "
                                         "where doccod in (select cdedoccod from cde where cdecprpgcprcod=:1 and "
                                         "cdecprpgcprempparcod=:2)"),
                          {usuario, titulo, empresa});
        ExecutaComValores(QStringLiteral("delete from cde where cdecprpgcprcod=:0 and cdecprpgcprempparcod=:1"), chave);
        ExecutaComValores(QStringLiteral("delete from cprpg where cprpgcprcod=:0 and cprpgcprempparcod=:1"), chave);
        ExecutaComValores(QStringLiteral("delete from rateio_conta where rc_cprcod=:0 and rc_cprempparcod=:1"),
                          chave);
        ExecutaComValores(QStringLiteral("delete from cpr where cprcod=:0 and cprempparcod=:1"), chave);
    });
}

} // namespace kv
