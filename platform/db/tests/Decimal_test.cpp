/*
 * Checks the fixed-point Decimal type: reading server text and writing it back with at most ten
 * decimals, refusing bad text while leaving the target untouched, each named rounding mode and the
 * half-to-even default, arithmetic that rounds only where a decimal count is given, masks with
 * comma decimals and point thousands, typed and double input, and the trip through QVariant. Every
 * case builds its values through D, so a text that does not parse throws instead of giving a
 * default.
 */
#include "platform/db/Decimal.h"
#include "platform/db/NumeroDigitado.h"

#include "platform/util/BaseException.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using kv::Decimal;
using kv::Rounding;

namespace {

// fromString throws EConvertError on bad text, as RefusesWhatIsNotANumber shows, so a typo in a
// case fails at once instead of comparing a wrong value.
Decimal D(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

} // namespace

// Prints a Decimal as its text, for gtest's failure messages.
void PrintTo(const Decimal &d, std::ostream *os)
{
    *os << d.toString().toStdString();
}

TEST(Decimal, ParsesServerTextAndWritesItBack)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"0", "0"},
        {"-0.25", "-0.25"},
        {"+.5", "0.5"},
        {"1234.5000", "1234.5"},
        {"00012.340", "12.34"},
        {"1e3", "1000"},
        {"1.5E-2", "0.015"},
        {"0.12345678905", "0.123456789"},     // an eleventh-decimal half goes to even
        {"0.12345678915", "0.1234567892"},
        {"0.123456789051", "0.1234567891"},   // beyond the half, up
        {"-0.12345678905", "-0.123456789"},
        {"0.00000000004", "0"},
        {"999999999999999999.9999999999", "999999999999999999.9999999999"},  // 18 + 10 digits
        {"1234567890123456789012345678", "1234567890123456789012345678"},    // 28 integer digits
    };
    // The output drops leading zeros and trailing decimal zeros, expands the exponent and keeps
    // ten decimals: 0.12345678915 has a bare 5 at the eleventh place and an odd tenth digit 1, so
    // the half lifts it to 2.
    for (const auto &c : cases)
        EXPECT_EQ(D(c.in).toString(), QString::fromLatin1(c.out)) << c.in;
}

TEST(Decimal, RefusesWhatIsNotANumber)
{
    // The last text has 30 integer digits, more than the 28 the reading test accepts.
    for (const char *bad : {"", "abc", "1.2.3", "NaN", "1e", "--1", "12,5", "123456789012345678901234567890"}) {
        // Each bad text starts from 7, so a parser that wrote a partial result before failing
        // would show.
        Decimal d(7);
        EXPECT_FALSE(Decimal::tryParse(QString::fromLatin1(bad), &d)) << bad;
        EXPECT_EQ(d, Decimal(7)) << "untouched on failure: " << bad;
    }
    EXPECT_THROW(D("x"), kv::EConvertError);
}

TEST(Decimal, RoundsAsNamed)
{
    struct Case {
        const char *value;
        int decimals;
        Rounding mode;
        const char *expected;
    } cases[] = {
        {"2.5", 0, Rounding::HalfAwayFromZero, "3"},
        {"-2.5", 0, Rounding::HalfAwayFromZero, "-3"},
        {"2.5", 0, Rounding::HalfEven, "2"},
        {"3.5", 0, Rounding::HalfEven, "4"},
        {"2.4999", 0, Rounding::HalfAwayFromZero, "2"},
        {"1.2345", 2, Rounding::TowardZero, "1.23"},
        {"-1.2345", 2, Rounding::TowardZero, "-1.23"},
        {"1.2301", 2, Rounding::AwayFromZero, "1.24"},
        {"-1.2301", 2, Rounding::Down, "-1.24"},
        {"-1.2399", 2, Rounding::Up, "-1.23"},
        {"0.00005", 4, Rounding::HalfAwayFromZero, "0.0001"},
    };
    // Down and Up go toward minus and plus infinity, so -1.2301 down is -1.24 and -1.2399 up is
    // -1.23; TowardZero and AwayFromZero go by the magnitude whatever the sign.
    for (const auto &c : cases)
        EXPECT_EQ(D(c.value).round(c.decimals, c.mode).toString(), QString::fromLatin1(c.expected))
            << c.value << " to " << c.decimals;
}

TEST(Decimal, ArithmeticIsExactUntilTheNamedRounding)
{
    // The classic binary-float trap.
    EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
    // 1.005 times 1000 is exactly 1005, with no binary error for the rounding to two decimals to
    // expose.
    EXPECT_EQ(D("1.005").multiply(D("1000"), 2), D("1005"));
    // 10 / 3 = 3.333... rounds down to 3.33, 20 / 3 = 6.666... up to 6.67, and the negative
    // quotient rounds by magnitude to -6.67.
    EXPECT_EQ(D("10").divide(D("3"), 2), D("3.33"));
    EXPECT_EQ(D("20").divide(D("3"), 2), D("6.67"));
    EXPECT_EQ(D("-20").divide(D("3"), 2), D("-6.67"));
    // The operator with no decimal count gives ten decimals.
    EXPECT_EQ(D("1") / D("3"), D("0.3333333333"));
    // 2.5 times 0.5 = 1.25 has a half at the second place; HalfEven keeps the even 2.
    EXPECT_EQ(D("2.5").multiply(D("0.5"), 1, Rounding::HalfEven), D("1.2"));
    // A product whose intermediate exceeds 128 bits but whose result fits.
    EXPECT_EQ(D("123456789012.3456789").multiply(D("1000000000.5"), 4), D("123456789074074073406.1728"));
    // Dividing back gives about 123456789012.3456789, whose fifth decimal 6 lifts the fourth to 7.
    EXPECT_EQ(D("123456789074074073406.1728").divide(D("1000000000.5"), 4), D("123456789012.3457"));
    // Division by zero and a product far past the integer range both raise instead of giving a
    // value.
    EXPECT_THROW(D("1") / D("0"), kv::BaseException);
    EXPECT_THROW(D("10000000000000000000000000000").multiply(D("100000")), kv::BaseException);
    EXPECT_TRUE(D("1.5") > D("1.49"));
    EXPECT_EQ(D("-3.7").abs(), D("3.7"));
}

// Halves go to the even digit wherever no rounding is named: formatting,
// text with fixed decimals, rounding, products and quotients.
TEST(Decimal, HalvesGoToEvenByDefault)
{
    const struct {
        const char *valor;
        const char *formatado;  // "#,##0.00"
        const char *centavos;   // round(2) and toString(2)
    } metades[] = {
        {"0.125", "0,12", "0.12"},   {"0.135", "0,14", "0.14"},   {"-0.125", "-0,12", "-0.12"},
        {"-0.135", "-0,14", "-0.14"}, {"2.665", "2,66", "2.66"},  {"1234.505", "1.234,50", "1234.50"},
        {"0.1251", "0,13", "0.13"},  {"0.1249", "0,12", "0.12"},  {"0.005", "0,00", "0.00"},
    };
    // 0.125 has a half after the even 2 and stays 0,12; 0.135 has an odd 3 and goes to 0,14;
    // 0.1251 is past the half and goes up; format, toBr, round and toString must all agree.
    for (const auto &m : metades) {
        SCOPED_TRACE(m.valor);
        EXPECT_EQ(D(m.valor).format(u"#,##0.00"), QString::fromLatin1(m.formatado));
        EXPECT_EQ(D(m.valor).toBr(), QString::fromLatin1(m.formatado));
        EXPECT_EQ(D(m.valor).round(2).toString(2), QString::fromLatin1(m.centavos));
        EXPECT_EQ(D(m.valor).toString(2), QString::fromLatin1(m.centavos));
    }
    // A utility bill's 10 % of 0,25 is 0,025: 0,02.
    EXPECT_EQ(D("0.25").multiply(D("10"), 2).divide(D("100"), 2), D("0.02"));
    EXPECT_EQ(D("0.25").multiply(D("0.1"), 2), D("0.02"));
    EXPECT_EQ(D("0.35").multiply(D("0.1"), 2), D("0.04"));
    // 1 / 8 = 0.125 keeps the even 2, 3 / 8 = 0.375 lifts the odd 7 to 8; 5 / 2 = 2.5 stays 2 and
    // 7 / 2 = 3.5 goes to 4.
    EXPECT_EQ(D("1").divide(D("8"), 2), D("0.12"));
    EXPECT_EQ(D("3").divide(D("8"), 2), D("0.38"));
    EXPECT_EQ(D("-1").divide(D("8"), 2), D("-0.12"));
    EXPECT_EQ(D("5").divide(D("2"), 0), D("2"));
    EXPECT_EQ(D("7").divide(D("2"), 0), D("4"));
    // At ten decimals too: 1 / 2^11 ends in ...25 at the eleventh place.
    EXPECT_EQ(D("1") / D("2048"), D("0.0004882812"));
    // 3 / 2048 = 0.00146484375: the tenth digit 7 is odd, so the bare half lifts it to 8.
    EXPECT_EQ(D("3") / D("2048"), D("0.0014648438"));
    // Named modes still hold.
    EXPECT_EQ(D("0.125").round(2, Rounding::HalfAwayFromZero), D("0.13"));
    EXPECT_EQ(D("0.125").toString(2, Rounding::HalfAwayFromZero), "0.13");
}

TEST(Decimal, FormatsWithMasks)
{
    struct Case {
        const char *value;
        const char *mask;
        const char *expected;
    } cases[] = {
        {"1234.5", "#,##0.00", "1.234,50"},
        {"1234567.891", "#,##0.00", "1.234.567,89"},
        {"0", "#,##0.00", "0,00"},
        {"-0.5", "#,##0.00", "-0,50"},
        {"0.125", "0.00", "0,12"},
        {"5", "#.##", "5"},
        {"12", "000", "012"},
        {"1234.5", "#.0000", "1234,5000"},
        {"0.5", "#.0000", ",5000"},
        {"-3", "0.0;(0.0)", "(3,0)"},
        {"0", "0.0;(0.0);\"zero\"", "zero"},
        {"9.99", "\"R$ \"#,##0.00", "R$ 9,99"},
    };
    // Masks use # and 0 for digits, ',' for groups and '.' for the point, written out with comma
    // decimals and point groups; ';' splits positive, negative and zero sections, quoted text is
    // copied, and # drops a leading zero, so 0.5 with #.0000 gives ,5000.
    for (const auto &c : cases)
        EXPECT_EQ(D(c.value).format(QString::fromLatin1(c.mask)), QString::fromUtf8(c.expected))
            << c.value << " with " << c.mask;
    // toBr is the #,##0.00 form: 1234.567 has a 7 past the second decimal and goes up.
    EXPECT_EQ(D("1234.567").toBr(), QStringLiteral("1.234,57"));
}

TEST(Decimal, ReadsTypedAndFloatingInput)
{
    Decimal d;
    ASSERT_TRUE(kv::LeNumeroDigitado(u"1.234,56", &d));
    EXPECT_EQ(d, D("1234.56"));
    EXPECT_EQ(Decimal::fromDouble(2.675, 2), D("2.68"));  // the text a person wrote, not the binary expansion
    EXPECT_EQ(Decimal::fromDouble(0.1), D("0.1"));
    // toInt with no mode cuts toward zero; -7.5 needs HalfAwayFromZero to reach -8.
    EXPECT_EQ(D("-7.9").toInt(), -7);
    EXPECT_EQ(D("-7.5").toInt(Rounding::HalfAwayFromZero), -8);
}

TEST(Decimal, TravelsInsideQVariant)
{
    // The variant converts to text, int and double from the decimal value, and 12.5 equals 12.50
    // however many zeros the text had.
    const QVariant v = D("12.5").toVariant();
    EXPECT_EQ(v.value<Decimal>(), D("12.5"));
    EXPECT_EQ(v.toString(), QStringLiteral("12.5"));
    EXPECT_EQ(v.toInt(), 12);
    EXPECT_DOUBLE_EQ(v.toDouble(), 12.5);
    EXPECT_EQ(v, D("12.50").toVariant());
    EXPECT_NE(v, D("12.51").toVariant());
    Decimal back;
    // fromVariant also reads a string with a decimal comma and a plain integer.
    ASSERT_TRUE(Decimal::fromVariant(QVariant(QStringLiteral("3,25")), &back));
    EXPECT_EQ(back, D("3.25"));
    ASSERT_TRUE(Decimal::fromVariant(QVariant(qlonglong(-4)), &back));
    EXPECT_EQ(back, Decimal(-4));
}
