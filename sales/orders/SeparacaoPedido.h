#pragma once
// The end of an order's separation: the quantities actually loaded are
// written and the order moves from "MP" (being separated) to "MT"
// (assembled).

class TDataSet;

namespace kv {

// The text refused when the order left "MP" before the save.
extern const char *const PedidoForaDeSeparacao;

// In one transaction owned by `dono`: applies the loaded quantities pending
// in `itens` (its update object writes them), then moves the order to "MT"
// with the acting user, the server's time and its loading value recomputed
// as the sum of every line's served value times its loaded quantity. The
// status changes through the one status change: an order that is no longer
// "MP" (confirmed, reversed or invoiced by another workstation meanwhile)
// is refused with PedidoForaDeSeparacao, one another user holds with the
// in-use refusal naming him, and nothing is written. On any failure the transaction is rolled back, the items stay
// pending and the error is raised; on success the items' changes are
// marked written.
void GravaSeparacaoPedido(TDataSet &itens, int pedido, int empresa, int usuario, const void *dono);

} // namespace kv
