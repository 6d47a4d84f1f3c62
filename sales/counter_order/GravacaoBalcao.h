#pragma once
// What the counter order's save adds to the order save of the order entry
// screen (sales/orders/pv/GravacaoPedido.h), without the window: the values
// no save may write, the counter sale's own loading and the hand-over to
// separation after the commit.

#include "sales/orders/pv/GravacaoPedido.h"

#include <QString>

#include <vector>

namespace kv {

// Why the lines cannot be written as they stand: a quantity not above zero,
// a negative sale or table value, a line total that is not quantity x sale
// value, or an order discount that is negative or not below the table
// value. Empty when they can.
QString RecusaValoresPedidoBalcao(const std::vector<ItemAtendimento> &itens, const Decimal &desconto,
                                  const Decimal &valorTabela);

// The loading of an approved counter sale ('BL' saved as 'AA'): one `car`
// row in 'MT' ("Carregamento Balcão") numbered under the company's loading
// lock, and the order linked to it, in one transaction; the order's row is
// locked and read again, so that an order that got its loading meanwhile
// gets none. The order must still be as its save left it (`gravado`, the
// target when empty): the one rule of every writer of an order
// (RecusaPedidoCarregado) refuses one moved, closed or opened by another
// clerk since, naming why (EPedidoIndisponivel), and nothing is written.
// Returns the new loading's code, 0 when none was made.
int CriaCarregamentoBalcao(int pedido, int empresa, const QString &canal, const QString &alvo,
                           const QString &gravado = QString());

// The order handed to separation ('MP') after its save, which left it in
// `gravado` (the target, or 'AB' when blocked for separation), and only
// while the stored order, under its lock, is still so. Returns the
// information that stops it: the order is being edited, has no code, is at
// the cash desk, waits for a discount authorisation, or another workstation
// moved it since the save. Empty when the order went on or stays where the
// save left it (a quote, an invoiced order, or one blocked for separation,
// which waits for its release).
QString EnviaParaSeparacao(int pedido, int empresa, const QString &gravado, bool editando);

} // namespace kv
