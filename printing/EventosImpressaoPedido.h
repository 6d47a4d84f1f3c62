#pragma once
// The sales order as plain text, for a dot-matrix printer or the text file
// "Pedido.txt" on the desktop: a header, one line per item and the totals.

#include <QString>

// The print manager's entry for "PEDIDO_VENDA": "lay0002" (compared with
// case) adds the product reference; any other layout gives the basic
// variant. Only the first order of the condition prints.
void ImprimePedidoVenda(const QString &layout, const QString &condicao);

namespace kv {

// The print manager's condition in the order statement's columns: P_PVCOD
// becomes pvcod and P_EMP pvempparcod; P_USU, which names no column of an
// order (the screen sends the user along), is dropped.
QString CondicaoPedidoVenda(const QString &condicao);

} // namespace kv
