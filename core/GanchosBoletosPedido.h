#pragma once
// The text boletos of one order's invoices: the retail order's finalisation
// prints them, the loading papers register them.

#include <QString>

#include <functional>

namespace kv {

extern std::function<void(int pedido, const QString &porta, bool pergunta)> ImprimeBoletosPedidoHook;

} // namespace kv

// The text boletos of the open boleto instalments of the order's live
// invoices, on a loading or not, bank by bank; without the question it
// neither asks for the layout nor says that nothing was found.
void ImprimeBoletosPedido(int pedido, const QString &porta, bool pergunta);
