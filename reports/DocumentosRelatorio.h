#pragma once
// What the reports that sum invoices mean by a sale.

#include <QString>

namespace kv {

// The condition on `opnf` of a sale: an outgoing invoice of a sale type. A
// customer's return, a bonus, a transfer or an adjustment is no sale.
QString CondicaoVenda();

} // namespace kv
