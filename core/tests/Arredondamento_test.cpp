// The server's rounding (f_arredonda) and the program's (halves to even)
// give the same figure for every half and for the values beside one.

#include "platform/db/Decimal.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(ArredondamentoServidorPrograma, HalvesGoToTheEvenDigitOnBothSides)
{
    kv::test::TestDatabase tdb;
    const struct {
        const char *valor;
        int casas;
        const char *esperado;
    } casos[] = {
        {"1.50045", 4, "1.5004"},   {"1.50055", 4, "1.5006"},   {"-1.50045", 4, "-1.5004"},
        {"-1.50055", 4, "-1.5006"}, {"0.125", 2, "0.12"},       {"0.135", 2, "0.14"},
        {"-0.125", 2, "-0.12"},     {"2.5", 0, "2"},            {"3.5", 0, "4"},
        {"-2.5", 0, "-2"},          {"0.00005", 4, "0.0000"},   {"0.00015", 4, "0.0002"},
        {"99999999999999.99995", 4, "100000000000000.0000"},    {"12345678901234.56785", 4, "12345678901234.5678"},
        // Beside a half the nearest wins, as always.
        {"1.500451", 4, "1.5005"},  {"1.500449", 4, "1.5004"},  {"-0.1251", 2, "-0.13"},
        {"0.1249", 2, "0.12"},      {"7", 2, "7.00"},           {"0.004999", 2, "0.00"},
    };
    for (const auto &c : casos) {
        const QString servidor = tdb.scalar(QStringLiteral("select f_arredonda(%1, %2)")
                                                .arg(QLatin1String(c.valor))
                                                .arg(c.casas));
        // The decimal type's own rounding and fixed-decimal text, with no
        // mode named.
        const kv::Decimal valor = kv::Decimal::fromString(QString::fromLatin1(c.valor));
        EXPECT_EQ(servidor, QString::fromLatin1(c.esperado)) << c.valor << " " << c.casas;
        EXPECT_EQ(valor.round(c.casas).toString(c.casas), QString::fromLatin1(c.esperado)) << c.valor << " " << c.casas;
        EXPECT_EQ(valor.toString(c.casas), QString::fromLatin1(c.esperado)) << c.valor << " " << c.casas;
    }
    // No value gives no value.
    EXPECT_EQ(tdb.scalar("select coalesce(f_arredonda(null, 2)::text, 'nulo')"), "nulo");
}

} // namespace
