/*
 * Checks the number-to-words routines against fixed expectations: ValorPorExtenso in currency and
 * plain modes over one table of values, and DataPorExtenso for two dates. The value cases need no
 * database. The date case needs an open connection published through the global vuzov, which it
 * sets before its calls and clears after them.
 */
#include "core/Extenso.h"

#include "core/Sessao.h"

#include "platform/db/TDatabase.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using kv::Decimal;

namespace {

// Parsing from text keeps values such as 0.125 exact, so the rounding cases exercise the routine's
// own rounding and not a binary approximation.
Decimal D(const char *texto) { return Decimal::fromString(QString::fromLatin1(texto)); }

TEST(Extenso, ValorPorExtenso)
{
    struct Caso {
        bool moeda;
        const char *valor;
        const char *esperado;
    };
    // With moeda true the words gain reais and centavos. The fraction is rounded to whole cents,
    // so 1.999 becomes dois reais, and a negative value is read as its magnitude. Above a thousand
    // the groups join without "e" (um mil um), unlike the million rules listed further down.
    const Caso casos[] = {
        {true, "0", "zero reais"},
        {true, "1", "um real"},
        {true, "2", "dois reais"},
        {true, "0.01", "um centavo"},
        {true, "0.5", "cinquenta centavos"},
        {true, "1.01", "um real e um centavo"},
        {true, "123.45", "cento e vinte e três reais e quarenta e cinco centavos"},
        {true, "100", "cem reais"},
        {true, "1000", "um mil reais"},
        {true, "1001", "um mil um reais"},
        {true, "2000", "dois mil reais"},
        {true, "1000000", "um milhão de reais"},
        {true, "2500000", "dois milhões e quinhentos mil reais"},
        {true, "1000000000", "um bilhão de reais"},
        {true, "1999.99",
         "um mil novecentos e noventa e nove reais e noventa e nove centavos"},
        {true, "0.125", "doze centavos"},   // a half cent to the even neighbour
        {true, "0.135", "quatorze centavos"},
        {true, "1.999", "dois reais"},
        {true, "-5", "cinco reais"},
        {false, "0", "zero"},
        {false, "21", "vinte e um"},
        {false, "11", "onze"},
        {false, "205", "duzentos e cinco"},
        {false, "2026", "dois mil vinte e seis"},
        {false, "19", "dezenove"},
        // Millions and above: "de" before the currency when nothing follows
        // the scale, "e" before one round group, a comma before anything
        // longer; the words below a million read as they always did.
        {true, "2000000", "dois milhões de reais"},
        {true, "3000000000", "três bilhões de reais"},
        {true, "2000000000000", "dois trilhões de reais"},
        {true, "2000000000000000", "dois quadrilhões de reais"},
        {true, "1000000.50", "um milhão de reais e cinquenta centavos"},
        {true, "1000001", "um milhão e um reais"},
        {true, "2000001.01", "dois milhões e um reais e um centavo"},
        {true, "1000100", "um milhão e cem reais"},
        {true, "1000000001", "um bilhão e um reais"},
        {true, "1002000000", "um bilhão e dois milhões de reais"},
        {true, "1234000", "um milhão, duzentos e trinta e quatro mil reais"},
        {true, "1234567.89",
         "um milhão, duzentos e trinta e quatro mil quinhentos e sessenta e sete reais e oitenta e nove centavos"},
        {true, "1000123", "um milhão, cento e vinte e três reais"},
        {true, "9999999.99",
         "nove milhões, novecentos e noventa e nove mil novecentos e noventa e nove reais e noventa e nove "
         "centavos"},
        {true, "999999", "novecentos e noventa e nove mil novecentos e noventa e nove reais"},
        {false, "1000000", "um milhão"},
        {false, "1000001", "um milhão e um"},
    };
    // The value is printed on failure so that a mismatch names its own case.
    for (const auto &c : casos)
        EXPECT_EQ(ValorPorExtenso(c.moeda, D(c.valor)), QString::fromUtf8(c.esperado))
            << c.valor;
}

// DataPorExtenso reaches the database through the global vuzov, so a connection to the test
// database is opened and published there for the two calls and withdrawn afterwards.
TEST(Extenso, DataPorExtenso)
{
    kv::test::TestDatabase db;
    TDatabase database;
    database.SetConnectionString(db.conninfo());
    database.Open();
    vuzov = &database;
    // Day, month name and year are each spelled out, the year as a plain number: 2026 reads as
    // dois mil vinte e seis.
    EXPECT_EQ(DataPorExtenso(QDate(2026, 12, 25)),
              QString::fromUtf8("vinte e cinco de dezembro de dois mil vinte e seis"));
    EXPECT_EQ(DataPorExtenso(QDate(2001, 3, 1)), QString::fromUtf8("um de março de dois mil um"));
    vuzov = nullptr;
}

} // namespace
