#pragma once
// The map of a loading printed again from the reprint screens: the map in
// the company's layout (text layouts after the printer choice, report
// layouts in the preview), and the loading and its open orders marked as in
// separation, all in one transaction.

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kv {

// The loadings text holds one loading code ("1520"), the orders text a
// comma-separated list of orders, with or without parentheses ("(7,9)"),
// used only when the loadings text is empty. Reports its own failure (a
// warning, everything rolled back) and never raises.
void MapeiaCarregamento(const QString &carregamentos, const QString &pedidos);

// Marks the loadings (only the first time: a loading with an 'MP' history
// row is left alone) and their open orders (every time) as mapped, inside
// the caller's transaction; raises on any error. Gives the orders the
// status change refused ("Pedido N: why"), which the caller shows once the
// transaction is over.
QStringList MarcaCarregamentoMapeado(const QString &carregamentos, const QString &pedidos);

// The codes of a loadings or orders text: whole numbers separated by
// commas, the whole optionally in parentheses; anything else raises.
QVariantList CodigosMapeamento(const QString &texto);

// The grouped item statement of the report map layouts 5 to 10 over the
// loadings given; empty for any other code.
QString SQLMapaRelatorio(int layout, const QVariantList &carregamentos);

// Report map layouts 5 to 10: sets the map texts, builds the statement and
// runs the map module's report in the preview (layout 9: layout 6's map,
// then all of layout 8).
void ImprimeMapaSeparacaoRelatorio(int layout, const QString &carregamentos, const QString &pedidos);

} // namespace kv
