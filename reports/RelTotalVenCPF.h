#pragma once
// The one-page summary of the company's sales to consumers (partners whose
// tax number has at most 11 characters) in a period: invoiced sales,
// approved orders not yet invoiced and their sum as the billing forecast,
// each with the consumers' share, drawn in centimetres on a landscape page.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>

namespace kv {

class CanvasRave;

struct TotaisVendaCPF {
    Decimal faturado, faturadoCPF;  // invoices launched in the period
    Decimal pedidos, pedidosCPF;    // approved orders, whatever their date
};
// The four sums of the company; an empty sum reads 0.
TotaisVendaCPF LeTotaisVendaCPF(const QDate &inicio, const QDate &fim, int empresa);

// "parte ÷ total × 100" as "#,##0.00 %"; a zero total gives "0,00 %".
QString PercentualRave(const Decimal &parte, const Decimal &total);

void DesenhaTotalVendaCPF(CanvasRave &canvas, const TotaisVendaCPF &totais, const QDate &inicio, const QDate &fim,
                          const QString &dataCidade);

} // namespace kv
