#include "core/RateioCentavos.h"

#include <gtest/gtest.h>

#include <QString>

using kv::Decimal;

TEST(RateioCentavos, AnAmountSpreadInCentsAddsUpAndNoShareCrossesZero)
{
    const struct {
        const char *valor;
        std::vector<const char *> partes;
        const char *total;
        std::vector<const char *> esperadas;
    } casos[] = {
        // Each rounds up to 0.01: the one cent too many leaves a share that
        // rounded up, never the first below zero.
        {"0.03", {"0.01", "1", "1", "1", "1"}, "4.01", {"0", "0", "0.01", "0.01", "0.01"}},
        // Each rounds down: the cent left goes to the largest fraction.
        {"10", {"1", "1", "1"}, "3", {"3.34", "3.33", "3.33"}},
        {"100", {"1", "2", "3"}, "6", {"16.67", "33.33", "50"}},
        {"0.01", {"1", "1", "1"}, "3", {"0.01", "0", "0"}},
        {"-10", {"1", "1", "1"}, "3", {"-3.34", "-3.33", "-3.33"}},
        // A line of no value takes nothing.
        {"0.05", {"0", "3", "3"}, "6", {"0", "0.03", "0.02"}},
        {"7", {"1", "2"}, "0", {"0", "0"}},
        // Parts that do not add up to the total: the shares still make the amount.
        {"10", {"1", "1"}, "4", {"5", "5"}},
    };
    for (const auto &c : casos) {
        std::vector<Decimal> partes;
        for (const char *p : c.partes)
            partes.push_back(Decimal::fromString(QString::fromLatin1(p)));
        const std::vector<Decimal> r = RateiaEmCentavos(Decimal::fromString(QString::fromLatin1(c.valor)), partes,
                                                        Decimal::fromString(QString::fromLatin1(c.total)));
        ASSERT_EQ(r.size(), c.esperadas.size()) << c.valor;
        for (size_t i = 0; i < r.size(); ++i)
            EXPECT_EQ(r[i].toString(), QString::fromLatin1(c.esperadas[i])) << c.valor << " line " << i;
    }
}
