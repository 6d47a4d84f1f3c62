/*
 * Checks the number routines: formatting doubles to a fixed count of decimals, rounding exact
 * decimal text, and reading numbers written with either a comma or a dot as the separator.
 */
#include "platform/util/Numeros.h"

#include "tests/support/QtPrinters.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(Numeros, FormatsDoublesHalfAwayFromZero)
{
    struct Caso
    {
        double valor;
        int casas;
        const char *esperado;
    };
    // The expected texts show that a result rounding to zero loses its minus (-0.001 gives 0.00),
    // that NaN prints as zero, and that large values are written out in full without an exponent.
    const Caso casos[] = {
        {1.5, 2, "1.50"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {9.995, 2, "9.99"}, // 9.99499999999999922...
        {9.9951, 2, "10.00"},
        {-0.001, 2, "0.00"},
        {0.1, 10, "0.1000000000"},
        {1e-7, 8, "0.00000010"},
        {123456789012345.67, 2, "123456789012345.67"},
        {1e20, 2, "100000000000000000000.00"},
        {0.0, 4, "0.0000"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "0.00"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(kv::formatarDecimal(c.valor, c.casas), QString::fromLatin1(c.esperado)) << c.valor;
    // The third argument replaces the decimal point.
    EXPECT_EQ(kv::formatarDecimal(1.5, 2, QLatin1Char(',')), QStringLiteral("1,50"));
}

TEST(Numeros, RoundsExactDecimalText)
{
    // Rounding works on the digits themselves, so 999.995 carries to 1000.00, leading zeros drop
    // and whole numbers gain zeros.
    EXPECT_EQ(kv::arredondarDecimal(u"999.995", 2), QStringLiteral("1000.00"));
    EXPECT_EQ(kv::arredondarDecimal(u"-0.0049", 2), QStringLiteral("0.00"));
    EXPECT_EQ(kv::arredondarDecimal(u"12", 3), QStringLiteral("12.000"));
    EXPECT_EQ(kv::arredondarDecimal(u"0012.5", 0), QStringLiteral("13"));
}

TEST(Numeros, LenientReading)
{
    struct Caso
    {
        const char *texto;
        std::optional<double> valor;
    };
    // When both separators occur, the later one is the decimal separator. A lone separator is
    // decimal too, so 1.234 is not a thousand. Trailing junk gives no value.
    const Caso casos[] = {
        {"1.234,56", 1234.56}, {"1,234.56", 1234.56}, {"1,5", 1.5},    {" -2.25 ", -2.25},
        {"1.234", 1.234},      {"10", 10.0},          {"", std::nullopt}, {"abc", std::nullopt},
        {"1,2x", std::nullopt},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(kv::lerNumeroLeniente(QString::fromLatin1(c.texto)), c.valor) << c.texto;
}

} // namespace
