// The weighted average cost after an entry, to four decimals with halves to
// even, a stock and an entry that add up to nothing dividing by 1, a stock
// below zero giving way to the entry's cost.

#include "purchasing/entry/TPoliticaCustoMedio.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

kv::Decimal dm(const char *t)
{
    return kv::Decimal::fromString(QString::fromLatin1(t));
}

TEST(CustoMedio, WeighsTheStockAndTheEntryByTheirQuantities)
{
    const struct {
        const char *estoque, *custoAtual, *entrada, *custoEntrada, *medio;
    } casos[] = {
        {"10", "2", "10", "3", "2.5"},          // equal quantities
        {"0", "0", "0", "0", "0"},              // nothing: the divisor becomes 1
        // Sold ahead of the entry: what is in stock came at the entry's cost
        // (weighed, -5 and 2,00).
        {"-5", "4", "5", "3", "3"},
        {"-5", "4", "10", "3", "3"},
        {"0", "7", "12", "2.5", "2.5"},         // no stock: the entry's own cost
        {"3", "1", "0", "9", "1"},              // no entry: the stock's cost
        {"2", "1.00005", "0", "0", "1"},        // 1.00005 to four decimals, half to even: 1.0000
        {"2", "1.00015", "0", "0", "1.0002"},   // and 1.00015: 1.0002
        {"1", "1", "2", "1.00001", "1.0000"},   // 3.00002 / 3 = 1.0000066...
    };
    for (const auto &c : casos) {
        const TPoliticaCustoMedio politica(dm(c.estoque), dm(c.custoAtual));
        EXPECT_EQ(politica.CustoMedio(dm(c.entrada), dm(c.custoEntrada)), dm(c.medio))
            << c.estoque << " x " << c.custoAtual << " + " << c.entrada << " x " << c.custoEntrada;
    }
}

} // namespace
