#pragma once
// The counter names the printer's payment forms after its collection
// types: the first 15 characters of the type's description.

#include <QString>

class TRURoECF;

namespace kv {

// The printer's payment form of the collection type's description (its
// first 15 characters), programmed when the printer has none or one
// without an index; its index. An empty description, or one the printer
// still lacks after programming, is refused (before any coupon opens, as
// the callers ask it first).
QString FormaPagamentoCobranca(TRURoECF &ecf, const QString &descricaoTipoCobranca);

} // namespace kv
