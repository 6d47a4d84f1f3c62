#pragma once
// Saving an other outgoing invoice: its code, drawn before the saving
// transaction, and the transaction itself: the number, the header with its
// observation, the NF-e row (left for the NF-e transmitter), the items
// numbered from 1 and, when the operation moves stock, each item's stock,
// pending stock and batch movements with the batch rows. The invoice is
// stored as it is shown: status 'FT', emission 'P'; no history row is
// written and no transmission started.

#include "core/RotinasDominio.h"

#include <QString>

class TDataSet;
class TDataSource;
class TQuery;

namespace kv {

// The screen's title, which every stock movement of the save names.
QString TituloOutrasNFs();

// Why the stored invoice of that code may not be edited on this screen;
// empty when it may (a code not stored yet is a new invoice's). First the
// fiscal documents' rule (MotivoNotaFiscalFechada: cancelled, or an NF-e
// the tax authority has); then its company: an invoice is edited in its
// own; then its origin: an invoice of an order, of an operation this screen
// does not issue, or whose stock another routine moved is kept by the
// routine that issued it.
QString MotivoOutraNFNaoEditavel(int nfcod);
// In the caller's transaction: the stored invoice's row locked and the rule
// above asked again; its refusal raised. A code not stored yet passes.
void TravaOutraNFEditavel(int nfcod);

// The header's checks, run on every post of it (drafts included): species,
// company, model and freight from the operation and the screen's choices;
// the operation and the items present; the dates against each other and
// the server's day, a departure 4 to 10 days or 11 days and more after the
// issue asked about (No stops silently); emission 'P'; the required fields;
// then the NF-e row posted. The dates count as the days they show. A stored
// invoice keeps its company; a new one takes the current company.
void ConfereCabecalhoOutraNF(TDataSource &cabecalho, const TDataSet &itens, TDataSet &nfe,
                             const DadosOperacao &operacao, const QString &modelo, const QString &frete);

// Before the transaction: a header without a code of its own (a draft, a
// duplicate, a header being inserted) takes one from nf_nfcod_seq; a header
// without a number is refused when the operation's layout has no sequence
// in the company: "Não foi encontrado um número de nota para a operação :"
// and the operation. Nothing is drawn from the numbering here.
void NumeraOutraNF(TQuery &nf, int operacao);

// The save's transaction; a header without a number draws the next one
// of the operation's layout in it, after the stock locks. Any failure rolls
// all of it back, the number included (the caller's failed-save routine,
// TelaDigitada, gives the header back as it was before the save, without
// it: the next attempt draws again), leaves the cached rows to be written again and
// raises. The stock moves only when the
// operation posts stock (OperacaoPostaEstoque), by the difference between what the
// invoice's own stock movements have moved so far (read in the transaction,
// under the locks of the products' batches and stock rows) and the items
// saved: an added item leaves stock, a removed one
// comes back, a changed one moves by what changed, and the batch rows of an
// added, changed or removed item are given back and chosen again. The
// batch rows are written by the save itself (not through `nfilote`'s
// cache), so a failed attempt leaves none behind. `notaGravada` is no longer
// needed: what is stored decides.
void GravaOutraNF(TQuery &nf, TQuery &nfi, TQuery &nfe, TQuery &nfilote, const DadosOperacao &operacao,
                  const QString &observacao, bool notaGravada);

} // namespace kv
