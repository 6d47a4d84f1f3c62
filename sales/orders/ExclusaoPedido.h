#pragma once
// The exclusion of a sales order: status "EX" with the reason, the
// customer's last real order recomputed and the order's discount requests
// removed, together or not at all. The deletion-reason dialog reaches it
// through its per-origin registry.

#include <QString>

// Does nothing for an order that does not exist. The reason text is stored
// as typed after "EXCLUSAO DE PEDIDO - ". Runs in the caller's transaction
// when one is open, otherwise in its own; any failure leaves the order, the
// customer and the requests as they were.
//
// The status goes to "EX" through the one status change, which releases
// the order's reservation in the same transaction, and only while the order
// is neither invoiced nor excluded, nor separated or assembled when the
// logged user may not alter such orders, nor held by another user's live
// session; of two workstations at once (an exclusion and a finalisation, an
// exclusion and another user's change) exactly one wins. Otherwise nothing
// is written and the answer says why ("Exclusão Rejeitada. ..."); empty
// when excluded or when there is no such order.
//
// The customer's row is locked before the order's, as every save of his
// orders does, and before his last order is looked for, so two
// workstations excluding two orders of one customer at once cannot leave
// him pointing at an excluded order.
//
// With `notaCancelada` the order is that of an invoice being cancelled in
// the caller's transaction: its invoiced status no longer protects it.
QString ExcluiPedido(int pedido, int empresa, int motivo, const QString &motivoTexto, bool notaCancelada = false);

// A counter order's exclusion: as ExcluiPedido, but by the counter's
// statuses: 'MT' (at the cash desk) is excluded, "CX" is refused, 'MP' only
// with the right to alter mapped orders. In the same transaction its
// counter loading marked excluded ('EX', the reason, "EXCLUSÃO") when no
// other live order of the company is in it. The loading's row is locked
// before the customer's and the order's, as the loading screens lock it
// first; any failure leaves the order and the loading as they were.
QString ExcluiPedidoBalcao(int pedido, int empresa, int motivo, const QString &motivoTexto);

namespace kv {

// The order deletion of the origins "formpv" and "formpvbalcao" of the
// deletion-reason dialog, with the refresh of the calling screen's list. A
// refused exclusion shows why and stops the dialog silently.
void RegistraExclusaoPedido();

} // namespace kv
