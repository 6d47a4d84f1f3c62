/*
 * Stores and cancels the payment of open payables by one of the company's own cheques, and finds
 * which payables a stored cheque paid. GravaPagamentoCheque writes, for each document, the cheque
 * row, a chequedoc link holding the fields the payment overwrites, the document's move to 'AC' and
 * a history row. CancelaCheque finds the documents through DocumentosDoCheque, restores them from
 * those links (or, for cheques without links, clears the cheque fields) and deletes the cheque.
 * Both run inside emTransacao under one owner key, so all their writes commit or roll back
 * together. RecusaCheque is the field check run before a payment.
 */
#include "finance/cash/ChequeProprio.h"

#include "core/ComponentesDiversos.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace {

// The transaction of a cheque's payment or cancellation; a caller already
// in a transaction keeps it.
const char kDonoCheque = 0;

// The payables a cheque paid before the link was kept: by number, bank,
// agency and account, under a collection type of kind cheque.
const char *const kDocumentosDoCheque =
    "docnum=:0 and docbancod=:1 and docag=:2 and doccc=:3 and doctipo in ('CPF','CPO') and doctccod in (select tccod "
    "from tc where tctdoc='CH')";

// Key of a cheque without links, in the order kDocumentosDoCheque binds it: :0 number, :1 bank, :2
// agency, :3 account.
QVariantList chaveCheque(const kv::ChequeProprio &c)
{
    return {c.numero, c.banco, c.agencia, c.contaCorrente};
}

// Columns CancelaCheque reads per document: the key for the restore, docsta for its checks,
// docdlan as the fallback status time, and docv for the repartido sum.
const char *const kColunasCancelamento = "select docempparcod, doccod, docsta, docdlan, docv from doc where ";

// The documents the cheque paid, locked in key order; the documents of an
// old cheque sharing its number with another old one must add up to its
// value.
std::unique_ptr<TQuery> documentosTravados(const kv::ChequeProprio &c, const kv::FiltroDocumentosCheque &filtro)
{
    // The filter's condition follows the where and its values bind in order; 'for update of doc'
    // locks only the doc rows, and key order makes two cancellations over shared documents take
    // their locks in the same sequence.
    auto docs = AbreConsulta(QLatin1String(kColunasCancelamento) + filtro.condicao
                                 + QStringLiteral(" order by docempparcod, doccod for update of doc"),
                             filtro.valores);
    // When another unlinked cheque shares the number, the date-based split is checked by the sum:
    // a cheque of 150.00 whose documents found total 100.00 + 49.99 = 149.99 is refused, while
    // 100.00 + 50.00 passes; both sides are rounded to cents, halves to even.
    if (filtro.repartido) {
        kv::Decimal soma;
        // Walks the cursor to the end; CancelaCheque calls First() again before reading.
        for (docs->First(); !docs->Eof(); docs->Next())
            soma = soma + docs->FieldByName(QStringLiteral("docv"))->AsDecimal();
        if (soma.round(2, kv::Rounding::HalfEven) != c.valor.round(2, kv::Rounding::HalfEven))
            throw Exception(QStringLiteral("Há outro cheque número %1 nesta conta e os documentos deste não puderam "
                                           "ser identificados; o cheque não pode ser cancelado.")
                                .arg(c.numero));
    }
    // Returned with its row locks still held; they last until the caller's transaction ends.
    return docs;
}

// Runs `passo` in a transaction owned by kDonoCheque: commit when it returns; on anything thrown,
// roll back and rethrow the same exception, so the caller sees the original error with nothing
// written.
template <typename Passo>
void emTransacao(Passo passo)
{
    TControleTransacao::IniciarTransacao(&kDonoCheque);
    try {
        passo();
        TControleTransacao::ConfirmarTransacao(&kDonoCheque);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&kDonoCheque);
        throw;
    }
}

} // namespace

namespace kv {

// Example: valor 105.00 over total 100.00 gives 5.00; valor 100.00 or 90.00 gives zero, never a
// negative interest.
Decimal JurosCheque(const Decimal &valor, const Decimal &total)
{
    return valor > total ? valor - total : Decimal();
}

// Rounds before comparing, so sub-cent differences pass: valor 105.004 less juros 5.00 is 100.004,
// rounded 100.00, equal to a total of 100.00.
bool ChequeConfereDocumentos(const Decimal &valor, const Decimal &juros, const Decimal &total)
{
    return (valor - juros).round(2, Rounding::HalfEven) == total.round(2, Rounding::HalfEven);
}

std::optional<ChequeProprio> CarregaCheque(int id)
{
    auto q = AbreConsulta(QStringLiteral("select cheq_id, cheq_dlanc, cheq_funparcod, cheq_numero, cheq_valor, "
                                         "cheq_ban_id, cheq_agencia, cheq_ccorr, cheq_emitente, cheq_nominal, "
                                         "cheq_juros from cheque where cheq_id=:0"),
                          id);
    // No row for that key gives nothing instead of an empty cheque.
    if (q->IsEmpty())
        return std::nullopt;
    ChequeProprio c;
    c.id = q->FieldByName(QStringLiteral("cheq_id"))->AsInteger();
    c.lancamento = q->FieldByName(QStringLiteral("cheq_dlanc"))->AsDateTime();
    c.funcionario = q->FieldByName(QStringLiteral("cheq_funparcod"))->AsInteger();
    // Only the number is trimmed; agency and account keep their stored padding, which the
    // duplicate check in GravaPagamentoCheque trims on both sides.
    c.numero = q->FieldByName(QStringLiteral("cheq_numero"))->AsString().trimmed();
    c.valor = q->FieldByName(QStringLiteral("cheq_valor"))->AsDecimal();
    c.banco = q->FieldByName(QStringLiteral("cheq_ban_id"))->AsInteger();
    c.agencia = q->FieldByName(QStringLiteral("cheq_agencia"))->AsString();
    c.contaCorrente = q->FieldByName(QStringLiteral("cheq_ccorr"))->AsString();
    c.emitente = q->FieldByName(QStringLiteral("cheq_emitente"))->AsString();
    c.nominal = q->FieldByName(QStringLiteral("cheq_nominal"))->AsString();
    c.juros = q->FieldByName(QStringLiteral("cheq_juros"))->AsDecimal();
    return c;
}

FiltroDocumentosCheque DocumentosDoCheque(const ChequeProprio &c)
{
    // Any chequedoc row for the cheque means it was paid with links: the link alone selects its
    // documents, the only value is the id for :0, ligado is true and repartido false.
    if (ExisteRegistro(QStringLiteral("select chdoc_cheq_id from chequedoc where chdoc_cheq_id = :0"), c.id))
        return {QStringLiteral("exists (select 1 from chequedoc where chdoc_cheq_id = :0 and chdoc_docempparcod = "
                               "docempparcod and chdoc_doccod = doccod)"),
                {c.id}, true, false};
    // Paid before the link was kept: those carrying its number, bank,
    // agency and account that no cheque's link claims. When another such
    // cheque has the same number on the account, each document belongs to
    // the cheque issued last before its 'AC' history row. Placeholders are
    // bound by position: each gets its value in order.
    const QString mesmos = QStringLiteral(
        "from cheque o where o.cheq_id <> :0 and o.cheq_numero = :1 and o.cheq_ban_id = :2 and o.cheq_agencia = :3 "
        "and o.cheq_ccorr = :4 and not exists (select 1 from chequedoc where chdoc_cheq_id = o.cheq_id)");
    // Values for `mesmos` in the order of its placeholders :0 to :4.
    const QVariantList valoresMesmos{c.id, c.numero, c.banco, c.agencia, c.contaCorrente};
    // True when at least one other unlinked cheque has the same number, bank, agency and account;
    // it becomes repartido.
    const bool outros = ExisteRegistro(QStringLiteral("select o.cheq_id ") + mesmos, valoresMesmos);
    // Number, bank, agency and account bind :0 to :3 of kDocumentosDoCheque; documents that any
    // chequedoc row claims are left to their own cheque.
    FiltroDocumentosCheque f{QLatin1String(kDocumentosDoCheque)
                                 + QStringLiteral(" and not exists (select 1 from chequedoc where chdoc_docempparcod "
                                                  "= docempparcod and chdoc_doccod = doccod)"),
                             chaveCheque(c), false, outros};
    if (outros) {
        // The time of the document's newest 'AC' history row, that is, when it was last moved to
        // awaiting clearance.
        const QString pago = QStringLiteral("(select max(docsd) from docs where docsdoccod = doccod and "
                                            "docsdocempparcod = docempparcod and docsdocsta = 'AC')");
        // Keeps documents paid at or after this cheque's posting (:5) for which no other
        // same-number unlinked cheque was posted after this one (:6) and at or before that
        // payment. Example: cheques A on day 1 and B on day 5 share a number; a document paid on
        // day 3 goes to A, one paid on day 6 goes to B.
        f.condicao += QStringLiteral(" and ") + pago + QStringLiteral(" >= :5 and not exists (select 1 ") + mesmos
                      + QStringLiteral(" and o.cheq_dlanc > :6 and o.cheq_dlanc <= ") + pago + QStringLiteral(")");
        // Positional binding: the 4 key values, then :5, the 5 values of the repeated `mesmos`,
        // then :6, eleven in all, in the order the placeholders appear in the text.
        f.valores << c.lancamento << valoresMesmos << c.lancamento;
    }
    return f;
}

FiltroDocumentosCheque SqlDocumentosCheque(const ChequeProprio &c)
{
    // Keeps the filter's values as they are; only the text is wrapped into a full statement, so
    // its placeholders keep their order.
    FiltroDocumentosCheque f = DocumentosDoCheque(c);
    // The constant 'X' column fills the mark column, so every listed row comes marked;
    // renegotiated ('RN') and deleted ('EX') documents are left out.
    f.condicao = QStringLiteral(
                     "select distinct(doccod),cast('X' as char(1)) as check,docempparcod,doctipo,docsta,docdvenc,"
                     "doctccod,tcdes,docv,docdesc,docjuros,docnum,docbancod,docag,doccc,docdevparcod,docdlan,docdsta,"
                     "docfunparcod,docrcaparcod,docdescb,docjurosb,doc_cart_codigo,doc_d_competencia,pardes,"
                     "doc_notafiscal,docobs from doc join par on docdevparcod=parcod join tc on doctccod=tccod where ")
                 + f.condicao + QStringLiteral(" and docsta not in ('RN','EX') order by doccod");
    return f;
}

QString RecusaCheque(ChequeProprio &cheque, const QString &caixa)
{
    // Returns at the first failing check, in the screen's order; an empty string means all passed.
    if (cheque.numero.isEmpty())
        return QStringLiteral("Informe o número do cheque");
    if (cheque.valor <= Decimal())
        return QStringLiteral("Informe o valor do cheque");
    bool ok = false;
    // A code that does not parse leaves ok false, so banco becomes 0 and the bank message is
    // returned; cheque.banco is written even when a later check refuses.
    const int codigo = caixa.trimmed().toInt(&ok);
    cheque.banco = ok ? RetornaValor(QStringLiteral("select cxbancod from cx where cxcod=:0"), codigo).toInt() : 0;
    if (cheque.banco <= 0)
        return QStringLiteral("Informe o código do banco");
    if (!ExisteRegistro(QStringLiteral("select cxcod from cx where cxcod=:0"), codigo))
        return QStringLiteral("Código do banco incorreto");
    if (cheque.agencia.trimmed().isEmpty())
        return QStringLiteral("Informe a agência");
    if (cheque.contaCorrente.trimmed().isEmpty())
        return QStringLiteral("Informe a conta corrente");
    return QString();
}

void GravaPagamentoCheque(ChequeProprio &cheque, int caixa, const std::vector<DocumentoCheque> &documentos)
{
    // Drawn outside the transaction and kept: a failed save followed by
    // another stores the cheque under the same key, once.
    if (cheque.id <= 0)
        cheque.id = RetornaValor(QStringLiteral("select nextval('seq_cheque')")).toInt();
    // The documents' face total, which Proporcional receives with each document's value below.
    Decimal total;
    for (const auto &d : documentos)
        total = total + d.valor;
    emTransacao([&] {
        // The account's row first: two payments on one account run one after
        // the other, so the second sees the number the first issued.
        if (!ExisteRegistro(QStringLiteral("select cxcod from cx where cxcod = :0 for no key update"), caixa))
            throw Exception(QStringLiteral("Código \"Caixa\" inexistente!"));
        // Same bank, agency and account trimmed, numbers compared after trimming and stripping
        // leading zeros, so '000123' and '123' count as the same number; the cheque's own id is
        // excluded.
        if (ExisteRegistro(QStringLiteral("select cheq_id from cheque where cheq_ban_id = :0 and "
                                          "trim(cheq_agencia) = trim(:1) and trim(cheq_ccorr) = trim(:2) and "
                                          "ltrim(trim(cheq_numero), '0') = ltrim(trim(:3), '0') and cheq_id <> :4"),
                           QVariantList{cheque.banco, cheque.agencia, cheque.contaCorrente, cheque.numero, cheque.id}))
            throw Exception(QStringLiteral("O cheque número %1 já foi emitido nesta conta.").arg(cheque.numero));
        // The cheque row under the id drawn above; values bind :0 to :10 in column order.
        ExecutaSQL(QStringLiteral("insert into cheque (cheq_id, cheq_dlanc, cheq_funparcod, cheq_numero, cheq_valor, "
                                  "cheq_ban_id, cheq_agencia, cheq_ccorr, cheq_emitente, cheq_nominal, cheq_juros) "
                                  "values (:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10)"),
                   QVariantList{cheque.id, cheque.lancamento, cheque.funcionario, cheque.numero,
                                cheque.valor.toVariant(), cheque.banco, cheque.agencia, cheque.contaCorrente,
                                cheque.emitente, cheque.nominal, cheque.juros.toVariant()});
        // The collection type written on every document: the lowest tccod of kind 'CH'; none, or a
        // code not above 0, refuses the whole payment.
        const QVariant cobranca =
            RetornaValor(QStringLiteral("select tccod from tc where tctdoc='CH' order by tccod limit 1"));
        if (cobranca.toInt() <= 0)
            throw Exception(QStringLiteral("Não há tipo de cobrança de cheque cadastrado."));
        // The counter only ever goes up: a lower number typed (a cheque
        // of an older book) leaves it at the last one issued.
        ExecutaSQL(QStringLiteral("update cx set cxcheque = greatest(coalesce(cxcheque, 0), :0) where cxcod = :1"),
                   QVariantList{StrToInt(cheque.numero.trimmed()), caixa});
        // One document after the other in key order, so that two payments
        // sharing documents wait for each other instead of deadlocking.
        std::vector<DocumentoCheque> ordem = documentos;
        // Sorts a copy by (empresa, codigo); the caller's vector stays as given.
        std::sort(ordem.begin(), ordem.end(), [](const DocumentoCheque &a, const DocumentoCheque &b) {
            return std::pair(a.empresa, a.codigo) < std::pair(b.empresa, b.codigo);
        });
        for (const auto &d : ordem) {
            // This document's interest share from Proporcional, given the cheque's interest, the
            // document's value and the total; the same amount is added to docv, stored as docjuros
            // and recorded in chequedoc for the cancellation.
            const Decimal parte = Proporcional(cheque.juros, d.valor, total);
            // Locked while still open; what the payment writes over is kept
            // beside the cheque's key.
            const auto antes = AbreConsulta(
                QStringLiteral("select docjuros, docnum, docbancod, docag, doccc, doctccod from doc where doccod=:0 "
                               "and docempparcod=:1 and docsta not in ('AC','RN','EX') and not f_doc_baixado(docsta) "
                               "and docdbai is null for update"),
                QVariantList{d.codigo, d.empresa});
            // No row means the document is no longer open or does not exist; the throw rolls back
            // every document already written in this payment.
            if (antes->IsEmpty())
                throw Exception(QStringLiteral("O documento %1 já foi pago ou baixado por outra estação.")
                                    .arg(d.codigo));
            // The link keeps the share and the doc fields about to be overwritten, read under the
            // lock above, so CancelaCheque can put them back exactly.
            ExecutaSQL(QStringLiteral("insert into chequedoc (chdoc_cheq_id, chdoc_docempparcod, chdoc_doccod, "
                                      "chdoc_juros, chdoc_docjuros, chdoc_docnum, chdoc_docbancod, chdoc_docag, "
                                      "chdoc_doccc, chdoc_doctccod) values (:0,:1,:2,:3,:4,:5,:6,:7,:8,:9)"),
                       QVariantList{cheque.id, d.empresa, d.codigo, parte.toVariant(),
                                    antes->FieldByName(QStringLiteral("docjuros"))->Value(),
                                    antes->FieldByName(QStringLiteral("docnum"))->Value(),
                                    antes->FieldByName(QStringLiteral("docbancod"))->Value(),
                                    antes->FieldByName(QStringLiteral("docag"))->Value(),
                                    antes->FieldByName(QStringLiteral("doccc"))->Value(),
                                    antes->FieldByName(QStringLiteral("doctccod"))->Value()});
            // Marks the document as awaiting clearance with the cheque's number, collection type,
            // bank, agency and account; the share raises docv and replaces docjuros.
            ExecutaSQL(QStringLiteral("update doc set docsta='AC',docdsta = now(), docnum=:0, doctccod=:1, "
                                      "docbancod=:2, docag=:3, doccc=:4, docv=docv + :5,docjuros=:6 where doccod=:7 "
                                      "and docempparcod=:8"),
                       QVariantList{cheque.numero, cobranca, cheque.banco, cheque.agencia, cheque.contaCorrente,
                                    parte.toVariant(), parte.toVariant(), d.codigo, d.empresa});
            // The 'AC' history row, whose time DocumentosDoCheque uses to split unlinked
            // documents, and which CancelaCheque deletes.
            ExecutaSQL(QStringLiteral("insert into docs values (:0,:1,'AC',now(),:2)"),
                       QVariantList{d.empresa, d.codigo, CodigoUsuario});
        }
    });
}

void CancelaCheque(int id)
{
    emTransacao([&] {
        // The cheque first, then its documents in key order: a second
        // cancellation of the same cheque waits here and then finds none.
        const std::optional<ChequeProprio> cheque = [&]() -> std::optional<ChequeProprio> {
            // Locks the cheque row before loading it, so a concurrent cancellation of the same
            // cheque blocks here until this one ends and then finds no row.
            if (!ExisteRegistro(QStringLiteral("select cheq_id from cheque where cheq_id=:0 for update"), id))
                return std::nullopt;
            return CarregaCheque(id);
        }();
        if (!cheque)
            throw Exception(QStringLiteral("O cheque não existe mais: foi cancelado por outra estação."));
        // Linked cheques are restored from chequedoc; unlinked ones use the number-based filter
        // and are restored by clearing.
        const FiltroDocumentosCheque filtro = DocumentosDoCheque(*cheque);
        const bool ligado = filtro.ligado;
        // Throws when repartido and the documents' sum differs from the cheque's value.
        auto docs = documentosTravados(*cheque, filtro);
        // First pass only checks every document found, so a refusal comes before any write.
        for (docs->First(); !docs->Eof(); docs->Next()) {
            const QString sta = docs->FieldByName(QStringLiteral("docsta"))->AsString().trimmed();
            if (sta == QLatin1String("BA") || sta == QLatin1String("RN") || sta == QLatin1String("EX"))
                throw Exception(QStringLiteral("O documento %1 do cheque já foi baixado, renegociado ou excluído; "
                                               "o cheque não pode ser cancelado.")
                                    .arg(docs->FieldByName(QStringLiteral("doccod"))->AsInteger()));
        }
        // Second pass: documents not in 'AC' are left as they are.
        for (docs->First(); !docs->Eof(); docs->Next()) {
            if (docs->FieldByName(QStringLiteral("docsta"))->AsString().trimmed() != QLatin1String("AC"))
                continue;
            const int empresa = docs->FieldByName(QStringLiteral("docempparcod"))->AsInteger();
            const int codigo = docs->FieldByName(QStringLiteral("doccod"))->AsInteger();
            // The newest history row with another status; its status and time become the
            // document's again.
            const QVariantList anterior =
                RetornaValor(QStringLiteral("Select docsdocsta,docsd from docs where docsdoccod=:0 and "
                                            "docsdocempparcod=:1 and docsdocsta <> 'AC' order by docsd desc limit 1"),
                             QVariantList{codigo, empresa})
                    .toList();
            // A document paid before any other status was recorded goes
            // back to open, as of its posting.
            const bool semHistorico = anterior.isEmpty() || anterior.value(0).toString().trimmed().isEmpty();
            const QString status = semHistorico ? QStringLiteral("LA") : anterior.value(0).toString().trimmed();
            const QVariant quando =
                semHistorico ? docs->FieldByName(QStringLiteral("docdlan"))->Value() : anterior.value(1);
            // Joins this cheque's chequedoc row for the document; the key is bound twice, once for
            // the link and once for doc.
            if (ligado) {
                // Exactly the cheque's share out, and what it wrote over back.
                ExecutaSQL(QStringLiteral("update doc set docsta=:0, docdsta=:1, docv = docv - c.chdoc_juros, "
                                          "docjuros = c.chdoc_docjuros, docnum = c.chdoc_docnum, docbancod = "
                                          "c.chdoc_docbancod, docag = c.chdoc_docag, doccc = c.chdoc_doccc, doctccod = "
                                          "c.chdoc_doctccod from chequedoc c where c.chdoc_cheq_id = :2 and "
                                          "c.chdoc_docempparcod = :3 and c.chdoc_doccod = :4 and doccod = :5 and "
                                          "docempparcod = :6"),
                           QVariantList{status, quando, id, empresa, codigo, codigo, empresa});
            } else {
                // Paid before the link was kept: its interest is the share.
                ExecutaSQL(QStringLiteral("update doc set docsta=:0,docdsta=:1,docnum = null, docbancod=null, "
                                          "docag=null, doccc=null, docv=docv - coalesce(docjuros,0),docjuros=0 "
                                          "where doccod=:2 and docempparcod=:3"),
                           QVariantList{status, quando, codigo, empresa});
            }
            // Removes every 'AC' history row of the document, not only this payment's.
            ExecutaSQL(QStringLiteral("delete from docs where docsdocsta in ('AC') and docsdoccod =:0 and "
                                      "docsdocempparcod=:1"),
                       QVariantList{codigo, empresa});
        }
        // Deleted last, after all its documents are restored; its row lock is held until the
        // transaction ends.
        ExecutaSQL(QStringLiteral("Delete from cheque where cheq_id=:0"), QVariantList{id});
    });
}

} // namespace kv
