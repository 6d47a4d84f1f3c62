#pragma once
// The reversal of an invoice's cancellation: the invoice back to 'SA', its
// order back to invoiced ('FT'), its goods and batches out of stock again
// exactly as the cancellation brought them in, and its receivable's
// instalments reactivated, together or not at all. A delivery or a supplier
// return comes back only while its source lives and still covers it.

#include <QString>

namespace kv {

// Why the cancelled invoice cannot come back: its NF-e cancelled, voided or
// denied by the tax authority, its order invoiced again by an active invoice, or an item needing more units than the stock has
// available (equal passes). Empty when it can.
QString RecusaEstornoCancelamento(int nota);

// The reversal in one transaction begun on the database itself (the
// receivables' step joins it; a caller's open transaction is joined and
// left to the caller). The invoice's status is changed only from
// 'EX' and the stock rows of its products are locked, in product order,
// before the checks run again, so that of two workstations reversing one
// invoice one reverses it and the other is refused with nothing written,
// and stock taken meanwhile is seen. `titulo` is the screen's caption,
// written as the movements' origin. Any failure rolls everything back and
// is raised.
void EstornaCancelamentoNF(int nota, const QString &titulo);

} // namespace kv
