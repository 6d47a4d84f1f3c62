#pragma once
// The reversal of a document's write-off. One rule decides, for every route
// that undoes a write-off (the receivables and payables reversal screens,
// the reversal through the document module and the cancellation of a
// settled title), which cash movements go back, how much and whether the
// reversal is refused (DecideEstornoBaixa), over the document's money as
// kv::DinheiroDoDocumento finds it:
//
// - the movements are every live one the write-off itself posted: the
//   document's own (a card's credit and its fee) and the grouped one its
//   doccxmvcod names; not an earlier write-off's (marked legacy, or given
//   back whole by its counter-postings), nor any the document held when the
//   write-off began (an advance's or a custody's money, a voucher's own
//   debit), which the write-off kept (docbai.docbaicxmv): a write-off from
//   custody posted nothing and touches nothing, a card's reconciliation of
//   an advanced title gives back its credit and fee; a write-off kept before
//   that list from 'AN' or 'CS' is taken to have posted no cash;
// - a write-off bound to post to cash (its collection type posts, the
//   document was neither advanced nor in custody) that left no live
//   movement is refused rather than reopened;
// - a movement that settled other documents still written off is refused
//   unless they are all reversed together: "Marque todos os documentos
//   deste movimento";
// - a movement that settled other documents (a grouped payment; a
//   document of the group since returned or reversed) is never cancelled or
//   countered whole: each document takes back its own paid value (face less
//   discount plus interest) with a counter-posting on the movement's
//   register, never more than the movement still holds; a movement of the
//   document alone goes back whole;
// - a movement counted on a day its register's closing covers refuses the
//   reversal, with one message on every route.
//
// The receivables reversal screen cancels a movement of the document alone
// (it does not counter it) and gives the document back exactly as it was
// before the write-off, from what the write-off kept
// (db/120-receivables.sql, docbai); a document whose write-off kept nothing
// (born settled) gets the newest status of its history before 'BA' and
// loses its write-off and payment dates, discount and interest.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace kv {

// In one transaction owned by `dono` (joining the caller's when one is
// open). The document is locked first: one that another workstation reversed
// meanwhile is refused and nothing is written. `agoraEstacao` stamps the
// movement's status row.
void EstornaBaixaReceber(const void *dono, int documento, int empresa, const QDateTime &agoraEstacao);

// The documents (code, company) in order, each in a transaction of its own
// owned by `dono`, save that the documents of one grouped movement marked
// together share one, so that the group goes back whole; `aoEstornar` is
// told each document reversed. The documents of a transaction are locked in
// code order before anything is read or written, as every write-off and
// reversal locks them: two workstations reversing documents of one group
// wait for each other. The first refusal or error stops the batch and
// propagates, what went before staying reversed.
void EstornaBaixas(const void *dono, const std::vector<std::pair<int, int>> &documentos,
                   const QDateTime &agoraEstacao, const std::function<void(int)> &aoEstornar = {});

// The same for one document inside the caller's transaction, for either
// side; `juntos`: the codes of the documents of the same company reversed in
// this transaction. The side ('C' receivables, 'D' payables) is no longer
// read: a write-off's movements go back whatever their direction (a card's
// fee runs against its credit).
void EstornaBaixaNaTransacao(int documento, int empresa, const QDateTime &agoraEstacao, const QString &lado,
                             const QSet<int> &juntos = {});

// Whether the document's write-off was bound to post to the cash: its
// collection type posts to cash and it settled a document that was neither
// advanced nor in custody (a document born settled tells nothing).
bool BaixaLancouNoCaixa(int documento, int empresa);

// How the document stood before its newest write-off: what the write-off
// kept, else the newest status of its history before 'BA', else 'LA'.
QString StatusAntesDaBaixa(int documento, int empresa);
// The movement the document's link (doccxmvcod) named before its newest
// write-off, as the write-off kept it; 0 when none or nothing was kept.
int LigacaoAntesDaBaixa(int documento, int empresa);

// A movement the write-off posted, locked, and what goes back of it.
struct MovimentoBaixa {
    int codigo = 0;
    int caixa = 0;
    QDate dia; // the day it counts in: its reconciliation day, else its posting day
    Decimal valor;
    QString tipo; // 'C' or 'D'
    // What goes back: the whole movement's value, or the document's own paid
    // value when the movement settled other documents too.
    Decimal devolver;
    // It settled other documents, or gave back part of its money already:
    // it stays, and `devolver` is countered on its register.
    bool parcial = false;
};

// What the reversal of a document's write-off gives back to the cash: no
// movement when the write-off posted nothing.
struct EstornoBaixa {
    std::vector<MovimentoBaixa> movimentos;
};

// THE decision, inside the caller's transaction, under the document's lock
// (taken here when the caller has not): the movements, how much of each goes
// back and the refusals above, the document named by its code in them.
// `juntos` as for EstornaBaixaNaTransacao.
EstornoBaixa DecideEstornoBaixa(int documento, int empresa, const QSet<int> &juntos);

// The account of a write-off's counter-posting, 'ESTORNO BAIXA', of the kind
// that gives back the movement: saída for a credit, entrada for a debit
// (`debito`: a payment, a card's fee); raises the configuration message
// when there is none.
int ContaEstornoBaixa(bool debito);

// The document given back as its write-off found it, from what the
// write-off kept; the status restored, or empty when it kept nothing. The
// caller holds the document's lock.
QString RestauraDocumentoBaixa(int documento, int empresa);

} // namespace kv
