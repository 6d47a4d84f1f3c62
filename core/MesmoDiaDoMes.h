#pragma once
// "Mesmo dia do Mês": the due dates of a plan whose instalments fall on the
// same day of every month. From the 29th to the 31st a shorter month has no
// such day; its instalment falls on that month's last day instead, and the
// following months go back to the first due date's day.

#include <QDate>

namespace kv {

// The first due date's day in the month `meses` months after its month
// (after December comes January of the next year), on the month's last day
// when the month is shorter. An invalid first date gives an invalid date.
QDate MesmoDiaDoMes(const QDate &primeiro, int meses);

} // namespace kv
