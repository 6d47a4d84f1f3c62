// The same day of the month, month after month: short months take their
// last day, and the months run on over a year end.

#include "core/MesmoDiaDoMes.h"

#include <gtest/gtest.h>

namespace {

TEST(MesmoDiaDoMes, TheFirstDayInLaterMonthsOrTheMonthsLastDay)
{
    const struct {
        QDate primeiro;
        int meses;
        QDate esperado;
    } casos[] = {
        {QDate(2026, 1, 10), 0, QDate(2026, 1, 10)},
        {QDate(2026, 1, 10), 1, QDate(2026, 2, 10)},
        {QDate(2026, 12, 10), 1, QDate(2027, 1, 10)},
        {QDate(2026, 11, 15), 14, QDate(2028, 1, 15)},
        {QDate(2026, 1, 31), 1, QDate(2026, 2, 28)},
        {QDate(2028, 1, 30), 1, QDate(2028, 2, 29)},
        {QDate(2026, 1, 29), 1, QDate(2026, 2, 28)},
        {QDate(2026, 3, 31), 1, QDate(2026, 4, 30)},
        // A short month in between does not shorten the later ones.
        {QDate(2026, 1, 31), 2, QDate(2026, 3, 31)},
        // 2100 is no leap year.
        {QDate(2100, 1, 31), 1, QDate(2100, 2, 28)},
    };
    for (const auto &c : casos)
        EXPECT_EQ(kv::MesmoDiaDoMes(c.primeiro, c.meses), c.esperado)
            << c.primeiro.toString(u"dd/MM/yyyy").toStdString() << " +" << c.meses;
    EXPECT_FALSE(kv::MesmoDiaDoMes(QDate(), 1).isValid());
}

} // namespace
