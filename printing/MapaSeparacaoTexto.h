#pragma once
// The text picking maps of a loading ("Mapa para separacao de produtos"):
// one line per product and unit with the quantity still to load, grouped by
// stock address, then the orders' notes and the summary with the localities
// served; to a printer port or the desktop file "Mapa.txt".

#include <QString>

namespace kv {

// The default layout. `carregamento` 0 maps the orders of `pedidos`
// ("(12,15)"), which must then be whole numbers in parentheses; `empresa`
// is the loading's company. With `mensagens` the map tells an unavailable
// loading and a failed print itself; it always returns normally after the
// preparation, whose failing statements raise.
void ImprimeMapaSeparacao(int empresa, int carregamento, const QString &pedidos, const QString &porta,
                          bool mensagens);
// The default layout of a loading with the orders' picking-map notes, always
// printed.
void ImprimeMapaSeparacaoLayout4(int empresa, int carregamento, const QString &porta, bool mensagens);
// The narrow map of 131 columns, its header on the first page only, with
// the price list's and the orders' average price of each item.
void ImprimeMapaSeparacaoLayout1(int empresa, int carregamento, const QString &porta, bool mensagens);
// The narrow map without prices.
void ImprimeMapaSeparacaoLayout2(int empresa, int carregamento, const QString &porta, bool mensagens);
// The narrow map with the product reference, and a box count and signature
// block under each address.
void ImprimeMapaSeparacaoLayout3(int empresa, int carregamento, const QString &porta, bool mensagens);
// Layout 3's page listing the items order by order, each order under the
// names of its locality, representative and customer, signed once at the end.
void ImprimeMapaSeparacaoLayout11(int empresa, int carregamento, const QString &porta, bool mensagens);

} // namespace kv
