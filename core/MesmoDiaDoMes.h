#pragma once
// "Mesmo dia do Mês": instalments that fall on the first one's day of the
// month, month after month. A day the later month lacks (the 29th to the
// 31st) falls on that month's last day.

#include <QDate>

namespace kv {

// The date `meses` months after `primeiro`, on its day (or the month's last).
QDate MesmoDiaDoMes(const QDate &primeiro, int meses);

} // namespace kv
