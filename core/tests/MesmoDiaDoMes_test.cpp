// The same day of every month, across a year end and from the days a
// shorter month lacks.

#include "core/MesmoDiaDoMes.h"

#include <gtest/gtest.h>

namespace {

// MesmoDiaDoMes(first, n) gives first's day in the month n months later, or that month's last day
// when the month is shorter.
TEST(MesmoDiaDoMesPlano, KeepsTheDayAndFallsOnTheLastDayOfShorterMonths)
{
    const struct {
        const char *caso;
        QDate primeiro;
        int meses;
        // Each date counts from the first instalment, not from the one before. So 2026-01-31 falls
        // on February 28 after one month, but comes back to March 31 after two.
        QDate esperado;
    } casos[] = {
        {"the first instalment", QDate(2025, 11, 15), 0, QDate(2025, 11, 15)},
        {"across the year end", QDate(2025, 11, 15), 2, QDate(2026, 1, 15)},
        {"a whole year later", QDate(2025, 11, 15), 12, QDate(2026, 11, 15)},
        {"the 31st in February", QDate(2026, 1, 31), 1, QDate(2026, 2, 28)},
        {"the 31st in a leap February", QDate(2028, 1, 31), 1, QDate(2028, 2, 29)},
        {"the 31st back in March", QDate(2026, 1, 31), 2, QDate(2026, 3, 31)},
        {"the 31st in April", QDate(2026, 1, 31), 3, QDate(2026, 4, 30)},
        {"the 29th in February", QDate(2025, 12, 29), 2, QDate(2026, 2, 28)},
        {"the 30th from December", QDate(2025, 12, 30), 1, QDate(2026, 1, 30)},
        {"2100 is no leap year", QDate(2100, 1, 31), 1, QDate(2100, 2, 28)},
        {"no first date", QDate(), 1, QDate()},
    };
    // A null first date gives a null date for any month count.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(kv::MesmoDiaDoMes(c.primeiro, c.meses), c.esperado);
    }
}

} // namespace
