/*
 * Checks kv::DecimalFixo through its text reading, text formatting, conversion from double and
 * arithmetic. It holds a signed 64-bit raw integer that counts ten-thousandths. Two tests compare
 * it with kv::arredondarDecimal, which rounds decimal text, over fixed edge values and over two
 * thousand generated strings, so reading and formatting must agree with text rounding in every
 * such case. Bad input must give an empty optional from deTexto and an EConvertError from
 * deDouble.
 */
#include "dfe/core/DecimalFixo.h"

#include "platform/util/BaseException.h"
#include "platform/util/Numeros.h"
#include "tests/support/QtPrinters.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using kv::DecimalFixo;

TEST(DecimalFixo, TextInAndOut)
{
    struct Caso
    {
        const char *entrada;
        qint64 bruto;
    };
    // The raw value is the text times 10000, and a fifth decimal place is rounded half away from
    // zero: "-0.00005" gives -1 and "0.00004" gives 0. The last two entries are exactly the int64
    // limits.
    const Caso casos[] = {
        {"1234.5678", 12345678}, {"-0.00005", -1},     {"0.00004", 0},
        {"+7", 70000},           {"922337203685477.5807", 9223372036854775807LL},
        {"-922337203685477.5808", std::numeric_limits<qint64>::min()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.entrada);
        const auto d = DecimalFixo::deTexto(QString::fromLatin1(c.entrada));
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->bruto(), c.bruto);
    }
    // Rejected here are empty text, a lone sign, a comma separator, two points, letters, one
    // ten-thousandth past the maximum, and sixteen integer digits, which exceed int64 once
    // multiplied by 10000.
    for (const char *ruim : {"", "-", "1,5", "1.2.3", "abc", "922337203685477.5808", "9999999999999999"})
        EXPECT_FALSE(DecimalFixo::deTexto(QString::fromLatin1(ruim)).has_value()) << ruim;
}

TEST(DecimalFixo, FormattingRoundsHalfAwayFromZero)
{
    EXPECT_EQ(DecimalFixo::deBruto(12345).paraTexto(2), QStringLiteral("1.23"));
    EXPECT_EQ(DecimalFixo::deBruto(12350).paraTexto(2), QStringLiteral("1.24"));
    EXPECT_EQ(DecimalFixo::deBruto(-12350).paraTexto(2), QStringLiteral("-1.24"));
    // -0.0049 rounds to zero at two places and is written without a minus sign.
    EXPECT_EQ(DecimalFixo::deBruto(-49).paraTexto(2), QStringLiteral("0.00"));
    // 9.9995 carries through every digit into the integer part, giving 10,00 with the chosen
    // separator.
    EXPECT_EQ(DecimalFixo::deBruto(99995).paraTexto(2, QLatin1Char(',')), QStringLiteral("10,00"));
    // The integer constructor takes whole units, so 3 is raw 30000, and places beyond the four
    // stored ones are padded with zeros.
    EXPECT_EQ(DecimalFixo(3).paraTexto(6), QStringLiteral("3.000000"));
    // The short form drops trailing zeros: raw 15000 is 1.5000 and prints as 1,5.
    EXPECT_EQ(DecimalFixo::deBruto(15000).paraTextoCurto(QLatin1Char(',')), QStringLiteral("1,5"));
    EXPECT_EQ(DecimalFixo::deBruto(std::numeric_limits<qint64>::min()).paraTexto(4),
              QStringLiteral("-922337203685477.5808"));
}

// Amounts are formatted straight from the integer; the result must be the
// decimal rounding of the exact text at every number of places, carries,
// negative zeros and the extremes included.
TEST(DecimalFixo, FormattingAgreesWithDecimalRoundingOfTheExactText)
{
    const qint64 brutos[] = {0,          1,          4,           5,          -5,         49,
                             50,         -50,        9999,        -9999,      99995,      -99995,
                             12345678,   -12345678,  999999999,   1000000000, 5000,       -4999,
                             std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(),
                             std::numeric_limits<qint64>::max() - 4999};
    for (const qint64 b : brutos) {
        // The magnitude is taken in unsigned arithmetic because the negation of the minimum does
        // not fit qint64. For example, -5 gives m 5 and exato "-0.0005".
        const quint64 m = b < 0 ? 0 - static_cast<quint64>(b) : static_cast<quint64>(b);
        const QString exato = (b < 0 ? QStringLiteral("-") : QString()) + QString::number(m / 10000) +
                              QLatin1Char('.') + QStringLiteral("%1").arg(m % 10000, 4, 10, QLatin1Char('0'));
        // Place counts run from -1 to 12, covering rounding below, at and beyond the four stored
        // places.
        for (int casas = -1; casas <= 12; ++casas) {
            SCOPED_TRACE(exato.toStdString() + " casas " + std::to_string(casas));
            EXPECT_EQ(DecimalFixo::deBruto(b).paraTexto(casas, QLatin1Char(',')),
                      kv::arredondarDecimal(exato, casas, QLatin1Char(',')));
        }
    }
}

// The reading goes digit by digit; it must give what the decimal rounding
// of the text gives, carries into the integer part and the limits of the
// type included.
TEST(DecimalFixo, ReadingAgreesWithDecimalRoundingOfTheText)
{
    // This is the reference reading. It rounds the text to DecimalFixo::Casas places, strips the
    // sign and point, and accepts the digits only up to the int64 maximum, or one more for a
    // negative value, which is where the minimum lies.
    const auto pelaRegra = [](const QString &texto) -> std::optional<qint64> {
        QString digitos = kv::arredondarDecimal(texto, DecimalFixo::Casas);
        const bool negativo = digitos.startsWith(QLatin1Char('-'));
        digitos.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
        bool ok = false;
        const quint64 m = digitos.toULongLong(&ok);
        const quint64 limite = static_cast<quint64>(std::numeric_limits<qint64>::max()) + (negativo ? 1 : 0);
        if (!ok || m > limite)
            return std::nullopt;
        return static_cast<qint64>(negativo ? 0 - m : m);
    };
    // The fixed cases are carries from .99995, a point at either end, leading zeros, and values
    // just over and at the limits.
    QStringList textos = {QStringLiteral("0.99995"),  QStringLiteral("-0.99995"), QStringLiteral("9.99994999"),
                          QStringLiteral("5."),       QStringLiteral(".5"),       QStringLiteral("007.10"),
                          QStringLiteral("922337203685477.58075"), QStringLiteral("-922337203685477.58075"),
                          QStringLiteral("922337203685477.58074"), QStringLiteral("1844674407370955.1615")};
    std::uint64_t semente = 7;
    // A linear congruential generator from a fixed seed, so every run checks the same strings;
    // only the high bits are kept.
    const auto proximo = [&] { return (semente = semente * 6364136223846793005ULL + 1442695040888963407ULL) >> 33; };
    for (int i = 0; i < 2000; ++i) {
        QString t = proximo() % 3 == 0 ? QStringLiteral("-") : QString();
        // One to seventeen integer digits are generated, enough to pass the int64 range; a point
        // with no fraction digits may follow.
        for (int k = static_cast<int>(proximo() % 17); k >= 0; --k)
            t += QChar(static_cast<char16_t>(u'0' + proximo() % 10));
        if (proximo() % 4 != 0) {
            t += QLatin1Char('.');
            // One fraction digit in five is forced to 9 so that rounding carries are frequent.
            for (int k = static_cast<int>(proximo() % 8); k > 0; --k)
                t += QChar(static_cast<char16_t>(u'0' + (proximo() % 5 == 0 ? 9 : proximo() % 10)));
        }
        textos.append(t);
    }
    for (const QString &t : textos) {
        SCOPED_TRACE(t.toStdString());
        const auto lido = DecimalFixo::deTexto(t);
        const auto esperado = pelaRegra(t);
        // Both sides must reject the same strings, not only agree on the ones they accept.
        ASSERT_EQ(lido.has_value(), esperado.has_value());
        if (lido)
            EXPECT_EQ(lido->bruto(), *esperado);
    }
}

TEST(DecimalFixo, FromDoubleAndSums)
{
    EXPECT_EQ(DecimalFixo::deDouble(0.12345).bruto(), 1235);
    EXPECT_EQ(DecimalFixo::deDouble(-2.5).bruto(), -25000);
    EXPECT_EQ(DecimalFixo::deDouble(1234567890.1234).bruto(), 12345678901234LL);
    // The expected raw value is the double times 10000.
    EXPECT_EQ(DecimalFixo::deDouble(-922337203685477.0).bruto(), -9223372036854770000LL);
    // Ten thousand additions of 0.1 stay exact.
    DecimalFixo soma;
    for (int i = 0; i < 10000; ++i)
        soma += DecimalFixo::deBruto(1000);
    // 10000 additions of raw 1000 total raw 10000000, which equals DecimalFixo(1000) because the
    // integer constructor takes whole units.
    EXPECT_EQ(soma, DecimalFixo(1000));
    EXPECT_TRUE(soma.ehInteiro());
    EXPECT_LT(-soma, DecimalFixo());
}

// A value beyond the ten-thousandths a 64-bit integer holds must not come
// back as some other number.
TEST(DecimalFixo, FromDoubleOutOfRangeRaises)
{
    // Each value is out of range once scaled: 1e15 times 10000 is 1e19 and 9.3e14 gives 9.3e18,
    // both above the int64 maximum of about 9.22e18. Infinity and NaN have no number to keep.
    for (double v : {1e15, -1e15, 9.3e14, 1e300, std::numeric_limits<double>::infinity(), std::nan("")}) {
        SCOPED_TRACE(v);
        EXPECT_THROW(DecimalFixo::deDouble(v), kv::EConvertError);
    }
}

} // namespace
