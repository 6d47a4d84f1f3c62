#pragma once
// What the invoice print screens and the daily invoicing report share: the
// status that marks a loading as settled (its invoices are neither printed
// nor reported any more), and the loadings invoiced in a period.

#include <QDate>
#include <QList>
#include <QString>

namespace kv {

// 'AT' when the company checks loadings at the gate (conf.confportaria
// 'S'), else 'EF'.
QString StatusCarregamentoImpressao(int empresa);
// The company's loadings, not cancelled, with an invoicing history row
// ('FT') dated inside the period and none with the status, by code.
QList<int> CarregamentosFaturados(int empresa, const QDate &de, const QDate &ate, const QString &status);
// The invoice condition of the delivery-list layouts: "nfpvcarcod in
// (1,2) and ", or "nfpvcarcod in ('') and " when there is none.
QString FiltroCarregamentosRomaneio(const QList<int> &carregamentos);

} // namespace kv
