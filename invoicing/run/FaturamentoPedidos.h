#pragma once
// The invoicing run: the served items of the selected sales orders (or of a
// loading's orders) become numbered outgoing invoices, one transaction for
// the whole run. It is what FaturaPedidos (core/GanchosFaturamento.h) runs
// once this folder's registry has set the hook; the counter screens call it
// right after they finalised an order.
//
// In order: the loading is checked (one already invoiced or cancelled is
// refused); the customers, the orders, the products' batches and their
// stock rows of the selection are locked in that order, so that a second
// workstation invoicing the same orders waits and then finds them invoiced,
// and two runs never take the same batch units; the packagings convert when
// the company says so; then the customers in route order, each order its own
// invoice (at most 990 lines each, an order with a product on two lines
// after the customer's others), each item with its taxes and batches, each
// invoice numbered under the lock of table el (held to the end) and posted
// (TDMFaturamento); the loading's history and status, and the release of
// the reservations of unserved items. A failure rolls everything back, and
// the datasets are left with nothing pending.

#include <QString>

namespace kv {

// Loading, company, transporter, vehicle, driver, order filter (when the
// loading is 0), mode (empty for the invoicing screens, a caller's tag for
// the counter screens: the run's own dates then apply) and whether to say
// "Faturamento realizado." once committed. True after a commit, a refused
// loading or an empty selection; false after a failure, which it has shown.
bool FaturaPedidosRodada(int carregamento, int empresa, int transportadora, int veiculo, int motorista,
                         const QString &filtro, const QString &modo, bool anuncia);

} // namespace kv
