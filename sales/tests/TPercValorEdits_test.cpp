// The percentage and value edits kept in step over a base.

#include "sales/pricing/TPercValorEdits.h"

#include "core/RotinasNumero.h"

#include "platform/ui/StdCtrls.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Par declares its three edits before pares, so they are built before pares takes their addresses;
// the lambda counts each call of the recomputation callback, which the tests expect once per
// derivation that changes something.
struct Par {
    TEdit base, percentual, valor;
    int recalculos = 0;
    TPercValorEdits pares{&percentual, &valor, &base, [this] { ++recalculos; }};
};

// Each case sets the base and one edit, then leaves that edit; only the other edit is checked, so
// the typed text is never reformatted here.
TEST(PercValorEdits, LeavingOneEditAfterAChangeDerivesTheOther)
{
    // A percentage derives a value of base × percentage / 100 shown with four decimals (1.250,00 ×
    // 12,5 % = 156,2500); a value derives a percentage of value / base × 100 shown with two (7 on
    // 100 gives 7,00).
    const struct {
        const char *base, *percentual, *valor;
        bool doPercentual;
        const char *esperado;
    } casos[] = {
        {"100,0000", "5", "", true, "5,0000"},
        {"100,0000", "", "7", false, "7,00"},
        {"1.250,00", "12,5", "", true, "156,2500"},
        {"0", "", "7", false, "0,00"},  // no base: the percentage is 0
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
        // The callback fires once per leave, whichever edit was left.
        EXPECT_EQ(p.recalculos, 1);
    }
    // A base that is no number derives nothing: refused, never read as 0.
    Par p;
    p.base.SetText(QStringLiteral("abc"));
    p.valor.SetText(QStringLiteral("7"));
    // The base text is parsed even though only the value was typed, so a non-numeric base aborts
    // the derivation with EValorInvalido.
    EXPECT_THROW(p.pares.SaiValor(), kv::EValorInvalido);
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
    // Entering again after SetText clears the change mark, so SaiValor finds nothing changed: the
    // percentage keeps 5 and the counter stays at 1, although 9 on 100 would have given 9 %.
    p.valor.DoEnter();
    p.pares.SaiValor();
    EXPECT_EQ(p.percentual.Text(), QStringLiteral("5"));
    EXPECT_EQ(p.recalculos, 1);
}

// A cost per product packaging and per supplier packaging of 12 (the
// purchase 2,5000 and 30,00).
struct ParDuplo {
    // Two value edits share one percentage, each over its own base; with the defaults the supplier
    // base is twelve times the packaging base.
    TEdit base, baseFornecedor, percentual, valor, valorFornecedor;
    int recalculos = 0;
    TPercValorEdits pares{&percentual, &valor, &valorFornecedor, &base, &baseFornecedor, [this] { ++recalculos; }};
    ParDuplo(const char *embalagem = "2,5000", const char *fornecedor = "30,00")
    {
        base.SetText(QString::fromUtf8(embalagem));
        baseFornecedor.SetText(QString::fromUtf8(fornecedor));
    }
};

// The edited edit keeps its text as typed; the other two are derived. Packaging value 0,2500 on
// 2,5000 is 10 %, so the supplier value is 30 × 10 % = 3,0000; supplier value 3,00 on 30,00 gives
// back 0,2500 for the packaging. With a zero base the percentage is 0,00 and the other value
// 0,0000.
TEST(PercValorEdits, EachOfThreeEditsDerivesTheOtherTwoOverItsOwnBase)
{
    enum Editado { Percentual, Embalagem, Fornecedor };
    const struct {
        const char *base, *baseFornecedor;
        Editado editado;
        const char *texto;
        const char *percentual, *valor, *valorFornecedor;
    } casos[] = {
        {"2,5000", "30,00", Percentual, "5", "5", "0,1250", "1,5000"},
        {"2,5000", "30,00", Embalagem, "0,2500", "10,00", "0,2500", "3,0000"},
        {"2,5000", "30,00", Fornecedor, "3,00", "10,00", "0,2500", "3,00"},
        // The other packaging's value keeps the proportion typed, not the
        // rounded percentage: 0,3333 of 2,5 is 13,332 %.
        {"2,5000", "30,00", Embalagem, "0,3333", "13,33", "0,3333", "3,9996"},
        {"0", "0", Embalagem, "0,2500", "0,00", "0,2500", "0,0000"},
        {"0", "0", Fornecedor, "3,00", "0,00", "0,0000", "3,00"},
    };
    for (const auto &c : casos) {
        ParDuplo p(c.base, c.baseFornecedor);
        switch (c.editado) {
        case Percentual:
            p.percentual.SetText(QString::fromUtf8(c.texto));
            p.pares.SaiPercentual();
            break;
        case Embalagem:
            p.valor.SetText(QString::fromUtf8(c.texto));
            p.pares.SaiValor();
            break;
        case Fornecedor:
            p.valorFornecedor.SetText(QString::fromUtf8(c.texto));
            p.pares.SaiValorFornecedor();
            break;
        }
        EXPECT_EQ(p.percentual.Text(), QString::fromUtf8(c.percentual)) << c.texto;
        EXPECT_EQ(p.valor.Text(), QString::fromUtf8(c.valor)) << c.texto;
        EXPECT_EQ(p.valorFornecedor.Text(), QString::fromUtf8(c.valorFornecedor)) << c.texto;
        EXPECT_EQ(p.recalculos, 1) << c.texto;
    }
}

TEST(PercValorEdits, ANewBaseReappliesThePercentageWithoutAskingForARecomputation)
{
    ParDuplo p;
    p.percentual.SetText(QStringLiteral("5"));
    p.pares.SaiPercentual();
    p.base.SetText(QStringLiteral("3,0000"));
    p.baseFornecedor.SetText(QStringLiteral("36,00"));
    // CalcularValores reapplies the kept 5 % to the new bases: 3 × 5 % = 0,1500 and 36 × 5 % =
    // 1,8000, without calling the callback, so the counter stays at the 1 left by SaiPercentual.
    p.pares.CalcularValores();
    EXPECT_EQ(p.valor.Text(), "0,1500");
    EXPECT_EQ(p.valorFornecedor.Text(), "1,8000");
    EXPECT_EQ(p.recalculos, 1);
    // A row without a percentage has no value whatever it had.
    p.percentual.SetText(QString());
    p.pares.CalcularValores();
    EXPECT_EQ(p.valor.Text(), "0,0000");
    EXPECT_EQ(p.valorFornecedor.Text(), "0,0000");
}

} // namespace
