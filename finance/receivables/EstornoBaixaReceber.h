#pragma once
// The reversal of a document's write-off, as the reversal screens of
// receivables and payables do it: the write-off's own cash movement (the
// live one it posted: the document's own, or the one its doccxmvcod names)
// cancelled rather than countered, unless the status the document returns
// to is 'AN', and the document given back exactly as it was before the
// write-off, from what the write-off kept (db/120-receivables.sql,
// docbai); a document whose write-off kept nothing (born settled) gets the
// newest status of its history before 'BA' and loses its write-off and
// payment dates, discount and interest. Refused when the register of that
// movement is closed on the movement's day, and when the movement also
// settled another document still written off (the reversal of one
// document cannot give back part of a grouped movement), and when a
// write-off that was bound to post to cash left no movement to cancel.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kv {

// In one transaction owned by `dono` (joining the caller's when one is
// open). The document is locked first: one that another workstation reversed
// meanwhile is refused and nothing is written. `agoraEstacao` stamps the
// movement's status row.
void EstornaBaixaReceber(const void *dono, int documento, int empresa, const QDateTime &agoraEstacao);

// The same inside the caller's transaction, for either side: `direcao` is
// the write-off movement's ('C' receivables, 'D' payables).
void EstornaBaixaNaTransacao(int documento, int empresa, const QDateTime &agoraEstacao, const QString &direcao);

// Whether the document's write-off was bound to post to the cash: its
// collection type posts to cash and it settled a document that was neither
// advanced nor in custody (a document born settled tells nothing).
bool BaixaLancouNoCaixa(int documento, int empresa);

// The live movement a document's write-off posted, locked: the newest of
// the document's own not marked legacy, or the grouped one the document's
// doccxmvcod names; in `direcao` ('C', 'D'; empty: either). Nothing when
// the write-off posted none. A movement that also settled another document
// still written off raises, naming `numero`.
struct MovimentoBaixa {
    int codigo = 0;
    int caixa = 0;
    QDate dia; // the day it counts in: its reconciliation day, else its posting day
    Decimal valor;
};
std::optional<MovimentoBaixa> MovimentoDaBaixa(int documento, int empresa, const QString &direcao,
                                               const QString &numero);

} // namespace kv
