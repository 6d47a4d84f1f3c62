#pragma once
// How the orders use the one-time discount grants: the grant that fits an
// order, and the mark that it was used once the order is saved.

#include "platform/db/Decimal.h"

namespace kv {

struct DescontoConcedido {
    int codigo = 0;  // 0: no grant fits
    Decimal percentual;
};

// The first grant (by code) whose customer, representative and payment plan
// each equal the order's or are 0 or empty (any), among the grants still
// free and the one the stored order (company and code) already used: a
// grant another order used is never offered, while an order changed after
// its save keeps its own. The save checks again under the grant's lock.
DescontoConcedido DescontoConcedidoPedido(int cliente, int rca, int plano, int empresa = 0, int pedido = 0);
// The grant becomes used ("U"); from then on the register refuses to change
// or delete it.
void MarcaDescontoUtilizado(int codigo);

} // namespace kv
