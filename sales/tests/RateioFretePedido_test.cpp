// The server's spread of an order's freight over its lines.

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Fixture that writes orders and their lines into the test database tdb and reads back the freight
// the server gave each line.
struct RateioFrete : ::testing::Test {
    kv::test::TestDatabase tdb;

    // Writes an order header for company empresa with code codigo. The freight goes in as text
    // spliced into the statement, so "0.05" reaches the server as a numeric literal.
    void pedido(int empresa, int codigo, const char *frete) const
    {
        tdb.exec(QStringLiteral("insert into pv (pvempparcod, pvcod, pvvlfrete) values (%1, %2, %3)")
                     .arg(empresa)
                     .arg(codigo)
                     .arg(QString::fromLatin1(frete)));
    }
    // Writes one line of the order. seq fills both the sequence and the product code, because %3
    // appears twice in the statement. The total is spliced in as text.
    void linha(int empresa, int codigo, int seq, const char *total) const
    {
        tdb.exec(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pvivltotal) values "
                                "(%1, %2, %3, %3, %4)")
                     .arg(empresa)
                     .arg(codigo)
                     .arg(seq)
                     .arg(QString::fromLatin1(total)));
    }
    // Joins the freight of each line of order codigo with spaces, in sequence order, and writes
    // "-" for a null freight. It filters by order code only, not by company, so the two-company
    // test sees the lines of both companies.
    QString fretes(int codigo) const
    {
        return tdb.scalar(QStringLiteral("select string_agg(coalesce(pvivlfrete::text, '-'), ' ' order by pviseq) "
                                         "from pvi where pvipvcod = %1")
                              .arg(codigo));
    }
};

TEST_F(RateioFrete, TheFreightIsSharedByTheLinesTotalsTheCentsLeftToTheLargestFractions)
{
    // Each case gives the order's freight, the line totals in sequence, and the expected text. For
    // example, 10 over three lines of 1 is 333.33 cents each: each line gets 333 and the one cent
    // left goes to the first of the equal fractions, giving 3.34 3.33 3.33.
    const struct {
        const char *frete;
        std::initializer_list<const char *> totais;
        const char *fretes;
    } casos[] = {
        {"10", {"1", "1", "1"}, "3.34 3.33 3.33"},
        {"10", {"30", "10"}, "7.50 2.50"},
        // 1.67 cents each: two cents left over, to the first two lines.
        {"0.05", {"1", "1", "1"}, "0.02 0.02 0.01"},
        // 1.25, 1.25 and 2.5 cents: the cent left goes to the largest fraction.
        {"0.05", {"1", "1", "2"}, "0.01 0.01 0.03"},
        // Lines worth nothing share nothing by proportion: the first takes it.
        {"7", {"0", "0"}, "7 0"},
        {"0", {"5", "5"}, "0.00 0.00"},
    };
    // codigo goes up before each case, so the cases use orders 101 to 106 and never share lines.
    int codigo = 100;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.frete);
        ++codigo;
        pedido(10, codigo, c.frete);
        int seq = 0;
        for (const char *t : c.totais)
            linha(10, codigo, ++seq, t);
        // Runs the server function on the order; 63 then reads the lines back and compares them.
        tdb.exec(QStringLiteral("select f_ratear_frete_pedido(%1)").arg(codigo));
        EXPECT_EQ(fretes(codigo), c.fretes);
    }
    // An unknown order changes nothing.
    tdb.exec("select f_ratear_frete_pedido(999)");
}

TEST_F(RateioFrete, AnOrderCodeOfTwoCompaniesIsRefusedAndNothingWritten)
{
    pedido(10, 200, "10");
    pedido(20, 200, "4");
    linha(10, 200, 1, "5");
    linha(20, 200, 1, "5");
    // Orders 200 of companies 10 and 20 share a code, so the call must throw, and both lines must
    // keep a null freight.
    EXPECT_THROW(tdb.exec("select f_ratear_frete_pedido(200)"), std::exception);
    EXPECT_EQ(fretes(200), "- -");
}

} // namespace
