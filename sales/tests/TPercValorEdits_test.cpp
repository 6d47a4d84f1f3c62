// The percentage and value edits kept in step over a base.

#include "sales/pricing/TPercValorEdits.h"

#include "platform/ui/StdCtrls.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct Par {
    TEdit base, percentual, valor;
    int recalculos = 0;
    TPercValorEdits pares{&percentual, &valor, &base, [this] { ++recalculos; }};
};

TEST(PercValorEdits, LeavingOneEditAfterAChangeDerivesTheOther)
{
    const struct {
        const char *base, *percentual, *valor;
        bool doPercentual;
        const char *esperado;
    } casos[] = {
        {"100,0000", "5", "", true, "5,0000"},
        {"100,0000", "", "7", false, "7,00"},
        {"1.250,00", "12,5", "", true, "156,2500"},
        {"0", "", "7", false, "0,00"},  // no base: the percentage is 0
        {"abc", "", "7", false, "0,00"},
    };
    for (const auto &c : casos) {
        Par p;
        p.base.SetText(QString::fromUtf8(c.base));
        if (c.doPercentual) {
            p.percentual.SetText(QString::fromUtf8(c.percentual));
            p.pares.SaiPercentual();
            EXPECT_EQ(p.valor.Text(), QString::fromUtf8(c.esperado)) << c.base << ' ' << c.percentual;
        } else {
            p.valor.SetText(QString::fromUtf8(c.valor));
            p.pares.SaiValor();
            EXPECT_EQ(p.percentual.Text(), QString::fromUtf8(c.esperado)) << c.base << ' ' << c.valor;
        }
        EXPECT_EQ(p.recalculos, 1);
    }
}

TEST(PercValorEdits, LeavingWithoutAChangeNeitherDerivesNorRecomputes)
{
    Par p;
    p.base.SetText(QStringLiteral("100"));
    p.percentual.SetText(QStringLiteral("5"));
    p.pares.SaiPercentual();
    ASSERT_EQ(p.recalculos, 1);
    // Entering clears the change; leaving again keeps the typed value.
    p.valor.DoEnter();
    p.valor.SetText(QStringLiteral("9,0000"));
    p.valor.DoEnter();
    p.pares.SaiValor();
    EXPECT_EQ(p.percentual.Text(), QStringLiteral("5"));
    EXPECT_EQ(p.recalculos, 1);
}

} // namespace
