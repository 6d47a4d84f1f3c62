#pragma once
// The status of an invoice (nf.nfsta) and its history (nfs). Every step that
// changes the status of an existing invoice goes through AlteraStatusNF, so
// that the status and its history never disagree.

#include <QDateTime>
#include <QString>

namespace kv {

// An invoice by its natural key; each part is bound on its own.
struct ChaveNF {
    int empresa = 0;
    int parceiro = 0;
    int numero = 0;
    QString serie;
};

// Moves the invoice to `status` with its history, in one transaction:
//   1. the invoice's row is locked (select ... for update) and its status
//      read; every other workstation changing it waits here;
//   2. every open history row of the invoice (nfsdhf null) ends at the
//      server's time;
//   3. nf.nfsta becomes `status`;
//   4. one open history row of `status` begins at that time, with the
//      observation and the session's user (CodigoUsuario).
// So the invoice ends with exactly one open history row, of its status.
// From 'IM' to 'IM' (printed again) nothing is written and the answer is
// false; otherwise true.
//
// Transaction: when none is open the routine begins, commits or rolls back
// its own (through TControleTransacao). When the caller has one open, the
// routine joins it under a savepoint: it neither commits nor ends it, and a
// failure undoes this change only, leaving the caller's earlier writes and
// its transaction usable. Either way a failure leaves the status and the
// history as they were and is raised again.
//
// Of several invoices under one natural key (cancelled ones keep theirs), the
// live one with the highest code is meant; none raises "Nota fiscal não
// encontrada: " with the key.
bool AlteraStatusNF(const ChaveNF &nota, const QString &status, const QString &observacao = {});
// The same for the invoice of that code (nfcod).
bool AlteraStatusNF(int nfcod, const QString &status, const QString &observacao = {});

// Records a print of the invoice under that natural key (cancelled ones left
// out) through the same steps: with no observation its status becomes 'IM'
// (nothing written when it already is); with one (a reprint with its reason)
// one more 'IM' history row with that observation, the status unchanged. No
// such invoice writes nothing. Answers whether anything was written.
bool MarcaNotaImpressa(int empresa, int parceiro, int numero, const QString &serie, const QString &observacao);

// Whether the invoice of that code may still be written (its header, its
// items, what it moved): the one rule every screen that alters a stored
// invoice asks, when the user asks to edit it and again in its save, under
// the invoice's row lock. Empty when it may; otherwise why not, as the
// refusal says it. Not when it is cancelled ('EX'); nor, for an NF-e, once
// the tax authority has it: an authorisation, cancellation, voiding or
// denial protocol (tested in that order), or, for an invoice the company
// issued, a key given to its signed XML, a contingency one included (the
// transmitter signs and sends at once, so its answer may still be on the
// way). An unknown code may not be written either.
QString MotivoNotaFiscalFechada(int nfcod);
// Whether a cancelled invoice may come back to life: not when the tax
// authority cancelled, voided or denied its NF-e, which is final there (an
// authorisation alone does not stop it). Empty when it may; otherwise why
// not, as the refusal says it.
QString MotivoCancelamentoDefinitivo(int nfcod);
// In the caller's transaction, before its save writes: the invoice's row
// locked, then the rule above asked; its answer.
QString TravaNotaFiscal(int nfcod);
// The same, its refusal raised as an Exception.
void TravaNotaFiscalAberta(int nfcod);

// Steps 2 and 4 alone, in the caller's transaction, at `quando`: for
// writers that set nfsta themselves (RegistraStatusNF).
void RegistraHistoricoNF(const ChaveNF &nota, const QString &status, const QString &observacao,
                         const QDateTime &quando);

} // namespace kv
