#pragma once
// The CFOP an item takes when it comes back (a customer return) or goes out
// again against an earlier invoice (a future-delivery delivery).

#include <QString>

namespace kv {

// The CFOP of the item (product, packaging) of invoice `nota` of company
// `empresa` under operation `operacao`: the operation's own CFOPs when it
// uses them (by whether the customer pays ICMS, no value counting as yes,
// and whether it is in the company's state), else the return CFOP
// registered for the item's CFOP; 0 when there is none (or no operation
// and no registered return CFOP).
int CfopDevolucao(int operacao, int nota, int empresa, int produto, int embalagem);

// What the user is told when an item has no such CFOP.
QString MensagemCfopDevolucao();

} // namespace kv
