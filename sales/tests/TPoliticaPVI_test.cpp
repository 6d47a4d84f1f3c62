// The figures of one order line: unit price, discount, the line's ST and
// IPI, and the final values.

#include "sales/counter_order/TPoliticaPVI.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Parses with fromLatin1, so the cases write decimals with a point.
kv::Decimal n(const char *t)
{
    return kv::Decimal::fromString(QString::fromLatin1(t));
}

TEST(TPoliticaPVI, FiguresOfALine)
{
    // In the first case the unit price is 10.80 / 12 = 0.9 and the discount against the list is 12
    // − 10.80 = 1.2, i.e. 10 %; the final value is 10.80 × 3 + 2.5 + 3.24 = 38.14 and the final
    // unit value 10.80 + 2.5 + 3.24 = 16.54.
    const struct {
        const char *caso, *venda, *tabela, *divisor, *qtde, *st, *ipi;
        const char *unitario, *percentual, *desconto, *stUnit, *ipiUnit, *final, *finalUnit;
    } casos[] = {
        {"box of 12 with taxes", "10.80", "12", "12", "3", "2.5", "3.24",
         "0.9", "10", "1.2", "2.5", "3.24", "38.14", "16.54"},
        {"9,99 on 10,00 is 0,1 %", "9.99", "10", "1", "1", "0", "0", "9.99", "0.1", "0.01", "0", "0", "9.99", "9.99"},
        {"a third rounds half away from zero", "6.6667", "10", "1", "1", "0", "0",
         "6.6667", "33.33", "3.3333", "0", "0", "6.6667", "6.6667"},
        {"divisor 0 gives the sale value", "5", "5", "0", "2", "0", "0", "5", "0", "0", "0", "0", "10", "5"},
        {"a price above the list is a negative discount", "11", "10", "1", "1", "0", "0",
         "11", "-10", "-1", "0", "0", "11", "11"},
        {"no list value, no percentage", "5", "0", "1", "1", "0", "0", "5", "0", "-5", "0", "0", "5", "5"},
        {"quantity 0 keeps the line's ST in the final value only", "4", "4", "1", "0", "0.7", "0.3",
         "4", "0", "0", "0", "0", "1", "4"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TPoliticaPVI p;
        p.ValorVenda = n(c.venda);
        p.ValorTabela = n(c.tabela);
        p.DivisorUnidade = n(c.divisor);
        p.Quantidade = n(c.qtde);
        p.ValorST = n(c.st);
        p.ValorIPI = n(c.ipi);
        // Only the value results are rounded to four places before comparing; the percentage and
        // the unit ST and IPI must match exactly.
        EXPECT_EQ(p.ValorUnitario().round(4), n(c.unitario));
        EXPECT_EQ(p.PercentualDesconto(), n(c.percentual));
        EXPECT_EQ(p.ValorDesconto().round(4), n(c.desconto));
        EXPECT_EQ(p.ValorSTUnitario(), n(c.stUnit));
        EXPECT_EQ(p.ValorIPIUnitario(), n(c.ipiUnit));
        EXPECT_EQ(p.ValorFinal().round(4), n(c.final));
        EXPECT_EQ(p.ValorFinalUnitario().round(4), n(c.finalUnit));
    }
}

} // namespace
