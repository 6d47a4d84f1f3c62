#pragma once
// What the basket sales order does to a stored order outside its save:
// putting it into alteration, the check before its deletion, sending it to
// separation with its map, and the statements of its information tabs.
// Window-less; each refusal raises with the message the screen shows.

#include <QString>

class TQuery;

namespace kv {

// Puts the stored order into alteration for `usuario`: only "AP" and "AA"
// may be altered ("Pedido não pode ser alterado!"), and another user's mark
// names that user. The mark is one conditional statement: of two users
// asking at once the second is refused with the first one's name.
void AlteraPedidoCesta(int pedido, int empresa, int usuario);

// Opens `q` on the order's key (pvcod, pvempparcod): the row the deletion
// dialog deletes.
void AbreChavePedidoCesta(TQuery &q, int pedido, int empresa);

// Why the stored order may not be deleted ("FT"); empty when it may. The
// deletion itself is the orders' one deletion, through the reason dialog.
QString RecusaExclusaoPedidoCesta(int pedido, int empresa);

// The address of the separation map of a loading ("P_CAR=0" without one),
// on the report web service of the company's configuration. Raises a plain
// message when its server, port or database name is not configured.
QString EnderecoMapaSeparacaoCesta(int empresa, int carregamento);

// Sends the order to separation: only an order the screen shows approved
// ("AA") or in separation ("MP") is mapped ("Pedido não pode ser
// mapeado!"). Under the order's lock the one rule of its writers
// (RecusaPedidoCarregado) refuses an order whose stored status is no longer
// the one shown or that another user has open, naming why; the status goes
// to "MP" through the one status change (its reservation recounted) with
// the user and the time of the action, and the map's address is opened in
// the browser after the commit.
void MapeiaPedidoCesta(int pedido, int empresa, const QString &statusLido, int usuario);

// The information tabs: the seller's debit and credit of one kind (":0"
// company, ":1" seller, ":2" "PDC", "FCC" or "DCP"); the customer's invoices
// (":0" the customer, newest first) and an invoice's lines (":0" to ":3":
// customer, number, series, company). The customer's financial statement is
// the order entry's (SqlExtratoCliente).
QString SqlDebitoCreditoVendedor();
QString SqlHistoricoComprasCesta();
QString SqlItensNotaCesta();

} // namespace kv
