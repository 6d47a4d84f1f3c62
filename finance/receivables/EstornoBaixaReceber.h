#pragma once
// The reversal of a document's write-off. One rule decides, for every route
// that undoes a write-off (the receivables and payables reversal screens,
// the reversal through the document module and the cancellation of a
// settled title), which cash movement goes back, how much and whether the
// reversal is refused (DecideEstornoBaixa):
//
// - the movement is the live one the write-off posted: the document's own
//   (transfers left out), or the grouped one its doccxmvcod names;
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
//   register; a movement of the document alone goes back whole.
//
// The receivables reversal screen cancels a movement of the document alone
// (it does not counter it), unless the status the document returns to is
// 'AN', and gives the document back exactly as it was before the write-off,
// from what the write-off kept (db/120-receivables.sql, docbai); a document
// whose write-off kept nothing (born settled) gets the newest status of its
// history before 'BA' and loses its write-off and payment dates, discount
// and interest. Refused when the register of that movement is closed on the
// movement's day.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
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
// told each document reversed. `direcao` is the write-offs' movement's ('C'
// receivables, 'D' payables). The first refusal or error stops the batch
// and propagates, what went before staying reversed.
void EstornaBaixas(const void *dono, const std::vector<std::pair<int, int>> &documentos,
                   const QDateTime &agoraEstacao, const QString &direcao,
                   const std::function<void(int)> &aoEstornar = {});

// The same for one document inside the caller's transaction, for either
// side: `direcao` as above; `juntos`: the codes of the documents of the
// same company reversed in this transaction.
void EstornaBaixaNaTransacao(int documento, int empresa, const QDateTime &agoraEstacao, const QString &direcao,
                             const QSet<int> &juntos = {});

// Whether the document's write-off was bound to post to the cash: its
// collection type posts to cash and it settled a document that was neither
// advanced nor in custody (a document born settled tells nothing).
bool BaixaLancouNoCaixa(int documento, int empresa);

// The live movement a document's write-off posted, locked.
struct MovimentoBaixa {
    int codigo = 0;
    int caixa = 0;
    QDate dia; // the day it counts in: its reconciliation day, else its posting day
    Decimal valor;
    QString tipo; // 'C' or 'D'
};

// What the reversal of a document's write-off gives back to the cash.
struct EstornoBaixa {
    // None: the write-off posted nothing and the cash is not touched.
    std::optional<MovimentoBaixa> movimento;
    // What goes back: the whole movement's value, or the document's own
    // paid value when the movement settled other documents too.
    Decimal valor;
    // The movement settled other documents: it stays, and `valor` is
    // countered on its register.
    bool parcial = false;
};

// THE decision, inside the caller's transaction, under the document's lock
// (taken here when the caller has not): the movement (direction `direcao`,
// 'C', 'D'; empty: either), how much goes back and the refusals above, the
// document named `numero` in them. `juntos` as for EstornaBaixaNaTransacao.
EstornoBaixa DecideEstornoBaixa(int documento, int empresa, const QString &direcao, const QString &numero,
                                const QSet<int> &juntos);

// The account of a write-off's counter-posting, 'ESTORNO BAIXA', of the kind
// the side takes (saída for receivables, entrada for payables); raises the
// configuration message when there is none.
int ContaEstornoBaixa(bool pagar);

// The document given back as its write-off found it, from what the
// write-off kept; the status restored, or empty when it kept nothing. The
// caller holds the document's lock.
QString RestauraDocumentoBaixa(int documento, int empresa);

} // namespace kv
