#pragma once
// The exact decimal of every amount, quantity, rate and `numeric` value.
//
// Representation: a signed 128-bit integer counting units of 10^-10, so a
// value has exactly ten decimals and up to 28 integer digits (the schema's
// numeric columns need 18 and 10). Sums and differences are exact; products
// and quotients are computed exactly in wider arithmetic and then rounded to
// the decimals asked for, with the rounding mode named at each call (halves
// to the even digit unless told otherwise, as the program and the server's
// f_arredonda round money and quantities). Results outside the range raise.
// Text in and out is the PostgreSQL form ("-1234.5"); the pt_BR display form
// ("1.234,50") comes from format(), a pure function of the value and the mask.

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>

namespace kv {

enum class Rounding {
    HalfAwayFromZero,  // 2.5 -> 3, -2.5 -> -3
    HalfEven,          // 2.5 -> 2, 3.5 -> 4 (the default everywhere)
    TowardZero,        // truncation
    AwayFromZero,      // any remainder rounds up in magnitude
    Down,              // toward minus infinity
    Up,                // toward plus infinity
};

class Decimal
{
public:
    static constexpr int Scale = 10;  // decimals held

    constexpr Decimal() = default;
    constexpr Decimal(int v) : m_units(static_cast<__int128>(v) * unitsPerOne()) {}
    constexpr Decimal(long v) : m_units(static_cast<__int128>(v) * unitsPerOne()) {}
    constexpr Decimal(long long v) : m_units(static_cast<__int128>(v) * unitsPerOne()) {}

    // Parses "123", "-0.25", "+.5", "1e3", "1.5E-2" (the PostgreSQL and C
    // forms); more than ten decimals are rounded, halves to even.
    // Returns false (and leaves *out untouched) for anything else, "NaN" included.
    static bool tryParse(QStringView text, Decimal *out);
    static bool tryParse(const char *text, int length, Decimal *out);
    // As tryParse, raising kv::EConvertError "'x' is not a valid floating point value".
    static Decimal fromString(QStringView text);
    // Typed text as kv::LeNumeroDigitado reads it (the one rule; callers
    // name that): "1.234,56" and "17,5", and "17.5" as 17,5.
    static bool tryParseBr(QStringView text, Decimal *out);
    // The nearest value with `decimals` decimals (at most ten) of a binary
    // float; for the fiscal library's boundary and old callers only.
    static Decimal fromDouble(double v, int decimals = Scale, Rounding mode = Rounding::HalfEven);
    // Builds a value from a count of 10^-10 units.
    static constexpr Decimal fromUnits(__int128 units) { Decimal d; d.m_units = units; return d; }

    // PostgreSQL form with no trailing zeros after the point: "12.5", "-0.25", "0".
    QString toString() const;
    // PostgreSQL form with exactly `decimals` decimals, rounded: "12.50".
    QString toString(int decimals, Rounding mode = Rounding::HalfEven) const;
    // Formats with a FormatFloat-style mask: "0" digit, "#" optional digit,
    // "." decimal point, "," thousands grouping anywhere before the point,
    // text in quotes literal, up to three ";" sections (positive, negative,
    // zero). The output uses `decimalSep` and `thousandsSep` (pt_BR by default).
    // "#,##0.00" -> "1.234,50"; "#.0000" -> ".5000" for 0.5.
    QString format(QStringView mask, QChar decimalSep = QLatin1Char(','),
                   QChar thousandsSep = QLatin1Char('.')) const;
    // "#,##0.00" in pt_BR: the usual display of an amount.
    QString toBr(int decimals = 2) const;

    double toDouble() const;
    // Integer part after rounding to no decimals with `mode`; raises on overflow.
    qint64 toInt64(Rounding mode = Rounding::TowardZero) const;
    int toInt(Rounding mode = Rounding::TowardZero) const;
    constexpr __int128 units() const { return m_units; }

    Decimal round(int decimals, Rounding mode = Rounding::HalfEven) const;
    Decimal truncate(int decimals) const { return round(decimals, Rounding::TowardZero); }

    // Exact; raise on overflow.
    Decimal operator+(const Decimal &o) const;
    Decimal operator-(const Decimal &o) const;
    Decimal operator-() const;
    Decimal &operator+=(const Decimal &o) { return *this = *this + o; }
    Decimal &operator-=(const Decimal &o) { return *this = *this - o; }
    // Product and quotient rounded to `decimals` (at most ten) with `mode`.
    // Division by zero raises kv::BaseException "Division by zero".
    Decimal multiply(const Decimal &o, int decimals = Scale, Rounding mode = Rounding::HalfEven) const;
    Decimal divide(const Decimal &o, int decimals = Scale, Rounding mode = Rounding::HalfEven) const;
    // The same with ten decimals, halves to even.
    Decimal operator*(const Decimal &o) const { return multiply(o); }
    Decimal operator/(const Decimal &o) const { return divide(o); }
    Decimal &operator*=(const Decimal &o) { return *this = *this * o; }
    Decimal &operator/=(const Decimal &o) { return *this = *this / o; }

    Decimal abs() const { return m_units < 0 ? -*this : *this; }
    int sign() const { return m_units < 0 ? -1 : (m_units > 0 ? 1 : 0); }
    bool isZero() const { return m_units == 0; }
    // Number of decimals needed to write the value exactly (0..10).
    int decimals() const;

    friend constexpr bool operator==(const Decimal &a, const Decimal &b) { return a.m_units == b.m_units; }
    friend constexpr std::strong_ordering operator<=>(const Decimal &a, const Decimal &b)
    {
        return a.m_units <=> b.m_units;
    }

    // A QVariant holding the Decimal. Converters to and from QString, double,
    // int and qlonglong are registered, so QVariant::toInt() and friends work.
    QVariant toVariant() const;
    // Reads a Decimal, an integer, a double, a bool or a text (C form first,
    // then pt_BR) from a variant; false when it holds none of those.
    static bool fromVariant(const QVariant &v, Decimal *out);
    // Registers the metatype and its converters; idempotent, and called by
    // toVariant(), so explicit calls are needed only before QVariant::fromValue.
    static void registerMetaType();

private:
    static constexpr __int128 unitsPerOne() { return 10000000000; }
    __int128 m_units = 0;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::Decimal)
