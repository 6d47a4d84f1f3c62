#pragma once
// The reversal of the write-off of one receivable document, as the reversal
// screen of receivables does it: the document back to the status it had
// before (its write-off and payment dates, discount and interest cleared),
// the write-off's own credit movement and the document's other live
// movements cancelled rather than countered, unless the status it returns
// to is 'AN'. Refused when the register of that movement was closed on or
// after the write-off day.

#include <QDateTime>

namespace kv {

// In one transaction owned by `dono` (joining the caller's when one is
// open). The document is locked first: one that another workstation reversed
// meanwhile is refused and nothing is written. `agoraEstacao` stamps the
// movement's status row.
void EstornaBaixaReceber(const void *dono, int documento, int empresa, const QDateTime &agoraEstacao);

} // namespace kv
