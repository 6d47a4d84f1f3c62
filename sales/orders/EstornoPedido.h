#pragma once
// The reversal of an order: an order that is not invoiced goes back to "AP"
// (the quote) and loses the history of every step it had taken since, so
// that it can be worked on again from the start.

#include <QString>

namespace kv {

// The search of the orders a company may reverse: by customer name (":0"),
// never invoiced, quoted, cancelled or excluded orders, nor an order with an
// invoiced step in its history.
QString SQLBuscaEstornoPedido(int empresa);
// The loading statement of one order of the company (":0" the order code):
// code, customer name, status, value and company.
QString SQLPedidoEstorno(int empresa);

// In one transaction: the status goes to "AP" through the one status
// change, which releases the order's reservation with it, and every history
// row but those of "AP", "NC" and "FT" is deleted. Only from the status the
// screen loaded: an order invoiced, excluded or moved otherwise meanwhile,
// or held by another user's live session, is left as it is and the answer
// says why ("O pedido não foi estornado: ...", and for a move the status it
// is in and who put it there); empty when reversed. A failure rolls
// everything back and is raised. No history row is added for the reversal.
QString EstornaPedido(int empresa, int pedido, const QString &statusCarregado, const void *dono);

} // namespace kv
