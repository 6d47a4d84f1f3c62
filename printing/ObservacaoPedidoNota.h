#pragma once
// The observation of the order an invoice was made from, printed in the
// invoice's closing block: the order of the invoice's own company that its
// items name.

#include <QString>

namespace kv {

QString ObservacaoPedidoNota(int parceiro, int numero, const QString &serie, int empresa);

} // namespace kv
