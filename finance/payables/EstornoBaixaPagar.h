#pragma once
// The reversal of payable write-offs, through the one reversal of a
// document's write-off (finance/receivables/EstornoBaixaReceber.h): each
// document given back as it was before its write-off and the debit movement
// that paid it cancelled (its open status row closed), unless the status it
// returns to is 'AN'. A write-off whose movement's register is closed on the
// movement's day is refused, and so is one document of a grouped movement
// whose partners, still written off, are not reversed with it.

#include <QDateTime>

#include <functional>
#include <vector>

namespace kv {

// One document in a transaction of its own. The document is locked first:
// one that is no longer written off (another workstation reversed it) is
// refused and nothing is written. `agoraEstacao` stamps the movement's
// status row.
void EstornaBaixaPagar(int documento, int empresa, const QDateTime &agoraEstacao);

// The documents (code, company) in order, each in its own transaction (the
// documents of one grouped movement marked together in one), `aoEstornar`
// after each; the first refusal or error stops the loop and propagates, the
// earlier documents staying reversed.
void EstornaBaixasPagar(const std::vector<std::pair<int, int>> &documentos, const QDateTime &agoraEstacao,
                        const std::function<void(int)> &aoEstornar = {});

} // namespace kv
