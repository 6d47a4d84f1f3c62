#pragma once
// The company's sales figures per day of a period, in one statement: what
// sales invoices invoiced that day, their cost and profit, what the day's
// sales orders served and cut, what is served but not invoiced yet, and the
// bonus, cancelled and returned values. Operations of status 'C' never
// count. The company and the period's ends are bound, the ends as
// timestamps of the first and last second of their days.

#include "sales/orders/ConsultaPedido.h"

#include <QDate>

namespace kv {

SqlComParametros SqlVendaAcumulada(int empresa, const QDate &de, const QDate &ate);

} // namespace kv
