#pragma once
// The read-only panels of the proposal form: the production orders that
// hold a component, the accumulated sales of a period by a chosen
// presentation, and the customer's invoices with their items. The
// statements take their values as parameters.

#include <QString>
#include <QStringList>

class TQuery;

namespace kv {

// Open production orders holding the product: ":0" company, ":1" product.
QString SQLReservaProposta();

// The presentations of "Vendas Acumuladas", "Data" first.
QStringList ApresentacoesVendas();
// ":0" and ":1" the period, ":2" the company when `comEmpresa`. The detail
// rows come first, the total row last, by description ("Alfabética") or by
// share (`porParticipacao`). Raises for an unknown presentation.
QString SQLVendasAcumuladas(const QString &apresentacao, bool porParticipacao, bool comEmpresa);

// The customer's invoices of the period: ":0", ":1" the period, ":2" the
// company when given, ":3" the customer when given.
QString SQLHistoricoCompras(bool comEmpresa, bool comCliente);
// The items of one invoice: number, series, partner, company.
QString SQLItensNotaHistorico();

// Binds each value to every parameter named by its index.
void LigaParametros(TQuery &consulta, const QVariantList &valores);

} // namespace kv
