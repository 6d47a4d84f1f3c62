/*
 * Implements the fixed-point Decimal as a signed 128-bit count of 10^-10 units, with its parsing,
 * rounding, arithmetic, text output and QVariant support. The helpers in decimal_impl form the
 * core: mul gives a full 256-bit product, divRound divides that by a power of ten or a divisor and
 * rounds through roundsUp, and overflow raises BaseException for any result outside the range.
 * round, multiply and divide each reduce to one divRound call followed by scaling back to units.
 * Text output prints the integer part and fractionDigits of the magnitude after rounding. A single
 * template parser serves both 8-bit and UTF-16 input.
 */
#include "platform/db/Decimal.h"

#include "platform/db/NumeroDigitado.h"

#include "platform/util/BaseException.h"

#include <QMetaType>

#include <mutex>

namespace kv {

namespace decimal_impl {

using u128 = unsigned __int128;
using i128 = __int128;

// 2^127 - 1. Parsing and divRound check magnitudes against it, so neither produces the most
// negative i128.
constexpr i128 kMax = (i128)(~(u128)0 >> 1);

// Exact for any n up to 38; callers here pass at most 2 * Scale = 20.
u128 pow10(int n)
{
    u128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Raised for results out of range, and by fromDouble also for NaN, infinity or text that does not
// parse.
[[noreturn]] void overflow()
{
    throw BaseException(QStringLiteral("Decimal overflow"));
}

// A 256-bit unsigned number as two halves.
struct U256 {
    u128 hi = 0, lo = 0;
};

// Schoolbook product on 64-bit halves. mid sums three values below 2^64 (the carry out of p00 and
// the low halves of the cross products), so it cannot overflow; its top bits carry into hi.
U256 mul(u128 a, u128 b)
{
    const u128 mask = ~(uint64_t)0;
    const u128 a0 = a & mask, a1 = a >> 64, b0 = b & mask, b1 = b >> 64;
    const u128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const u128 mid = (p00 >> 64) + (p01 & mask) + (p10 & mask);
    U256 r;
    r.lo = (p00 & mask) | (mid << 64);
    r.hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
    return r;
}

// Whether the quotient's magnitude goes up by one, given the remainder.
bool roundsUp(u128 q, u128 rem, u128 divisor, bool negative, Rounding mode)
{
    if (rem == 0)
        return false;
    switch (mode) {
    case Rounding::TowardZero: return false;
    case Rounding::AwayFromZero: return true;
    // For a negative value, a larger magnitude lies further toward minus infinity.
    case Rounding::Down: return negative;
    case Rounding::Up: return !negative;
    // Tests 2*rem >= divisor without doubling rem, which could overflow: with divisor 10 and rem
    // 5, 5 >= 5 rounds up.
    case Rounding::HalfAwayFromZero: return rem >= divisor - rem;
    case Rounding::HalfEven: {
        const u128 other = divisor - rem;
        if (rem != other)
            return rem > other;
        // On an exact tie, rounds up only when q is odd, so 2.5 gives 2 and 3.5 gives 4.
        return (q & 1) != 0;
    }
    }
    return false;
}

// n / divisor rounded with `mode`, as a signed magnitude that must fit i128.
i128 divRound(U256 n, u128 divisor, bool negative, Rounding mode)
{
    u128 q, rem;
    // A 128-bit dividend needs only the native division.
    if (n.hi == 0) {
        q = n.lo / divisor;
        rem = n.lo % divisor;
    } else {
        // A high half at or above the divisor means the quotient is at least 2^128.
        if (n.hi >= divisor)
            overflow();
        // Bitwise long division; the remainder stays below the divisor, which
        // is below 2^127, so the shift cannot lose a bit.
        rem = n.hi;
        q = 0;
        // Shifts in the bits of lo from the top, one per step, with hi serving as the starting
        // remainder.
        for (int i = 127; i >= 0; --i) {
            rem = (rem << 1) | ((n.lo >> i) & 1);
            q <<= 1;
            if (rem >= divisor) {
                rem -= divisor;
                q |= 1;
            }
        }
    }
    // Rounding works on the magnitude; `negative` lets Down and Up pick the right direction before
    // the sign is applied.
    if (roundsUp(q, rem, divisor, negative, mode))
        ++q;
    // The increment from rounding can push q just past kMax.
    if (q > (u128)kMax)
        overflow();
    return negative ? -(i128)q : (i128)q;
}

u128 magnitude(i128 v)
{
    // Negating in unsigned arithmetic also covers the most negative value, whose magnitude 2^127
    // has no i128 form.
    return v < 0 ? (u128)0 - (u128)v : (u128)v;
}

QString u128ToString(u128 v)
{
    // 48 characters hold the 39 digits of the largest u128; digits are written from the end
    // backwards.
    char buf[48];
    int pos = sizeof buf;
    do {
        buf[--pos] = char('0' + int(v % 10));
        v /= 10;
    } while (v != 0);
    return QString::fromLatin1(buf + pos, int(sizeof buf) - pos);
}

// Exactly `decimals` digits of the fraction `frac` (< 10^10) given in units.
QString fractionDigits(u128 frac, int decimals)
{
    // Adding 10^10 puts a 1 ahead of ten digits, and mid(1) drops it: frac 5 gives "10000000005",
    // then "0000000005". left() truncates without rounding, so callers round first.
    QString s = u128ToString(frac + pow10(Decimal::Scale)).mid(1);  // leading zeros kept
    return s.left(decimals);
}

// Ch is char, or the char16_t from QStringView::utf16(); every character is compared after
// narrowing to char.
template <typename Ch>
bool parse(const Ch *p, const Ch *end, Decimal *out)
{
    // Yields '\0' past the end, so sign and exponent checks on exhausted input fail instead of
    // reading beyond it.
    auto at = [&](const Ch *q) { return q < end ? char(*q) : '\0'; };
    while (p < end && (at(p) == ' ' || at(p) == '\t'))
        ++p;
    while (end > p && (char(end[-1]) == ' ' || char(end[-1]) == '\t'))
        --end;
    bool negative = false;
    if (at(p) == '+' || at(p) == '-') {
        negative = at(p) == '-';
        ++p;
    }
    // Holds at most 80 significant digits, counting every digit after the first nonzero one;
    // longer input is rejected.
    char digits[80];
    int n = 0, fracDigits = 0, seen = 0;
    bool point = false;
    for (; p < end; ++p) {
        const char c = at(p);
        if (c >= '0' && c <= '9') {
            ++seen;
            if (n == 0 && c == '0') {  // leading zeros carry nothing
                if (point)
                    ++fracDigits;
                continue;
            }
            // Leading zeros still count in `seen`, so "0" and "0.00" are valid, and after the
            // point they count in fracDigits to keep the digits in place.
            if (n >= int(sizeof digits))
                return false;
            digits[n++] = c;
            if (point)
                ++fracDigits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Rejects "", "+", "." and "e5".
    if (seen == 0)
        return false;
    int exponent = 0;
    if (p < end && (at(p) == 'e' || at(p) == 'E')) {
        ++p;
        bool expNeg = false;
        if (at(p) == '+' || at(p) == '-') {
            expNeg = at(p) == '-';
            ++p;
        }
        // "1e" and "1e+" are rejected.
        if (p >= end)
            return false;
        for (; p < end; ++p) {
            const char c = at(p);
            if (c < '0' || c > '9')
                return false;
            exponent = exponent * 10 + (c - '0');
            // Exponents beyond 1000 in magnitude are rejected, which also keeps the int from
            // overflowing.
            if (exponent > 1000)
                return false;
        }
        if (expNeg)
            exponent = -exponent;
    }
    if (p != end)
        return false;
    // value = digits * 10^(exponent - fracDigits); units = value * 10^Scale
    const int shift = exponent - fracDigits + Decimal::Scale;
    // A negative shift drops that many trailing digits; "0.000000000025" has digits "25" and shift
    // -2, so keep = 0.
    int keep = n + (shift < 0 ? shift : 0);  // digits that stay in the units
    u128 units = 0;
    const u128 limit = (u128)kMax;
    for (int i = 0; i < keep; ++i) {
        const int dgt = digits[i] - '0';
        // Equivalent to units * 10 + dgt > limit, checked without overflowing.
        if (units > (limit - dgt) / 10)
            return false;
        units = units * 10 + dgt;
    }
    if (shift > 0) {
        for (int i = 0; i < shift; ++i) {
            if (units > limit / 10)
                return false;
            units *= 10;
        }
    } else if (keep < n) {
        // Halves to the even digit on the dropped digits.
        const int first = keep >= 0 ? digits[keep] - '0' : 0;
        bool beyondHalf = false;
        for (int i = keep + 1; i < n && !beyondHalf; ++i)
            beyondHalf = digits[i] != '0';
        // Rounds up above half, or on an exact half when the kept units are odd.
        if (keep >= 0 && (first > 5 || (first == 5 && (beyondHalf || units % 2 != 0)))) {
            if (units == limit)
                return false;
            ++units;
        }
    }
    *out = Decimal::fromUnits(negative ? -(i128)units : (i128)units);
    return true;
}

} // namespace decimal_impl

using namespace decimal_impl;

bool Decimal::tryParse(QStringView text, Decimal *out)
{
    // A QStringView need not be NUL-terminated, so the end is passed explicitly.
    return parse(text.utf16(), text.utf16() + text.size(), out);
}

bool Decimal::tryParse(const char *text, int length, Decimal *out)
{
    return parse(text, text + length, out);
}

Decimal Decimal::fromString(QStringView text)
{
    Decimal d;
    if (!tryParse(text, &d))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return d;
}

bool Decimal::tryParseBr(QStringView text, Decimal *out)
{
    return LeNumeroDigitado(text, out);
}

Decimal Decimal::fromDouble(double v, int decimals, Rounding mode)
{
    // NaN is the only value unequal to itself; infinity minus itself is NaN, so v - v != 0 catches
    // both infinities.
    if (v != v || v - v != 0)  // NaN or infinite
        overflow();
    // The shortest text that reads back as `v` is what a person wrote;
    // rounding it (not the binary expansion) gives 2.675 -> 2.68.
    Decimal d;
    // Shortest text may carry an exponent ("1e+20"), which parse accepts; a double beyond 28
    // integer digits fails to parse and raises.
    if (!tryParse(QString::number(v, 'g', QLocale::FloatingPointShortest), &d))
        overflow();
    // parse has already rounded to ten decimals, so no further rounding is needed at full scale.
    return decimals >= Scale ? d : d.round(decimals, mode);
}

QString Decimal::toString() const
{
    QString s = toString(Scale);
    // Trimming happens only after a point, so "100" keeps its zeros.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

QString Decimal::toString(int decimals, Rounding mode) const
{
    decimals = std::clamp(decimals, 0, int(Scale));
    const Decimal r = round(decimals, mode);
    const u128 mag = magnitude(r.m_units);
    const u128 one = pow10(Scale);
    QString s;
    // The sign comes from the rounded value: -0.004 at two decimals prints "0.00".
    if (r.m_units < 0)
        s += QLatin1Char('-');
    s += u128ToString(mag / one);
    if (decimals > 0) {
        s += QLatin1Char('.');
        s += fractionDigits(mag % one, decimals);
    }
    return s;
}

QString Decimal::format(QStringView mask, QChar decimalSep, QChar thousandsSep) const
{
    // Sections outside quotes.
    QList<QString> sections{QString()};
    // Quote characters stay in the section text for literal() to strip later; a ';' inside quotes
    // does not split.
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(QString());
            continue;
        }
        sections.last() += c;
    }
    QString section = sections.value(0);
    Decimal value = *this;
    bool signFromSection = false;
    // The negative section prints the magnitude, and its own text supplies any sign.
    if (m_units < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        value = -value;
        signFromSection = true;
    }

    // Layout of the chosen section: prefix, digits, suffix.
    int first = -1, last = -1, pointPos = -1;
    bool grouping = false;
    int minInt = 0, minDec = 0, maxDec = 0;
    {
        QChar q;
        for (int i = 0; i < section.size(); ++i) {
            const QChar c = section[i];
            if (!q.isNull()) {
                if (c == q)
                    q = QChar();
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                q = c;
                continue;
            }
            if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                if (first < 0)
                    first = i;
                last = i;
                // From the first '0' on, every integer placeholder is required: "#,##0" gives
                // minInt 1, "0#" gives 2.
                if (pointPos < 0) {
                    if (c == QLatin1Char('0') || minInt > 0)
                        ++minInt;
                } else {
                    // minDec is the position of the last '0' after the point: ".0#" gives maxDec
                    // 2, minDec 1.
                    ++maxDec;
                    if (c == QLatin1Char('0'))
                        minDec = maxDec;
                }
            } else if (c == QLatin1Char('.') && pointPos < 0 && (first >= 0 || i + 1 < section.size())) {
                if (first < 0)
                    first = i;
                pointPos = i;
                last = std::max(last, i);
            } else if (c == QLatin1Char(',') && first >= 0 && pointPos < 0) {
                grouping = true;
            }
        }
    }
    // Drops the quote characters and keeps everything else, including text that was inside quotes.
    auto literal = [](const QString &s) {
        QString r;
        QChar q;
        for (QChar c : s) {
            if (!q.isNull()) {
                if (c == q)
                    q = QChar();
                else
                    r += c;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                q = c;
            } else {
                r += c;
            }
        }
        return r;
    };
    if (first < 0)  // no digit placeholder: the mask is all text
        return literal(section);

    const Decimal rounded = value.round(maxDec);
    // The zero section applies only on the positive path; its text has no ';', so the recursive
    // call uses it whole.
    if (rounded.isZero() && sections.size() > 2 && !sections[2].isEmpty() && !signFromSection)
        return Decimal().format(sections[2], decimalSep, thousandsSep);
    const u128 mag = magnitude(rounded.m_units);
    const u128 one = pow10(Scale);
    // An integer part of zero prints nothing unless minInt asks for digits, so "#.0000" shows
    // ".5000" for 0.5.
    QString intDigits = (mag / one == 0) ? QString() : u128ToString(mag / one);
    while (intDigits.size() < minInt)
        intDigits.prepend(QLatin1Char('0'));
    if (grouping) {
        // Inserting from the right keeps the earlier offsets valid: "1234567" gets separators at 4
        // and then 1, giving "1.234.567".
        for (int i = intDigits.size() - 3; i > 0; i -= 3)
            intDigits.insert(i, thousandsSep);
    }
    QString frac = fractionDigits(mag % one, maxDec);
    // "0.0#" with 1.5 gives "50", trimmed to "5".
    while (frac.size() > minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    // Only text before the first and after the last placeholder is output; anything between them,
    // such as ',', is dropped.
    QString out = literal(section.left(first));
    if (rounded.m_units < 0 && !signFromSection)
        out += QLatin1Char('-');
    out += intDigits;
    if (!frac.isEmpty())
        out += decimalSep + frac;
    out += literal(section.mid(last + 1));
    return out;
}

QString Decimal::toBr(int decimals) const
{
    // 1234.5 gives "1.234,50".
    QString mask = QStringLiteral("#,##0");
    if (decimals > 0)
        mask += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return format(mask);
}

double Decimal::toDouble() const
{
    return toString().toDouble();
}

qint64 Decimal::toInt64(Rounding mode) const
{
    // Rounding first makes the division by 10^10 exact: -2.5 gives -2 TowardZero and -3
    // AwayFromZero.
    const i128 whole = round(0, mode).m_units / (i128)pow10(Scale);
    if (whole > std::numeric_limits<qint64>::max() || whole < std::numeric_limits<qint64>::min())
        overflow();
    return qint64(whole);
}

int Decimal::toInt(Rounding mode) const
{
    const qint64 v = toInt64(mode);
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        overflow();
    return int(v);
}

Decimal Decimal::round(int decimals, Rounding mode) const
{
    if (decimals >= Scale)
        return *this;
    // Negative counts of decimals act as zero, not as rounding to tens.
    decimals = std::max(decimals, 0);
    // 2.675 to two decimals: units 26750000000, step 10^8, q = 267 with remainder exactly half;
    // 267 is odd, so it becomes 268, giving 2.68.
    const u128 step = pow10(Scale - decimals);
    const bool negative = m_units < 0;
    U256 n;
    n.lo = magnitude(m_units);
    const i128 q = divRound(n, step, negative, mode);
    // q * step must fit back into units.
    const i128 bound = kMax / (i128)step;
    if (q > bound || q < -bound)
        overflow();
    return fromUnits(q * (i128)step);
}

Decimal Decimal::operator+(const Decimal &o) const
{
    i128 r;
    if (__builtin_add_overflow(m_units, o.m_units, &r))
        overflow();
    return fromUnits(r);
}

Decimal Decimal::operator-(const Decimal &o) const
{
    i128 r;
    if (__builtin_sub_overflow(m_units, o.m_units, &r))
        overflow();
    return fromUnits(r);
}

Decimal Decimal::operator-() const
{
    // The most negative unit count has no positive counterpart.
    if (m_units == -kMax - 1)
        overflow();
    return fromUnits(-m_units);
}

Decimal Decimal::multiply(const Decimal &o, int decimals, Rounding mode) const
{
    decimals = std::clamp(decimals, 0, int(Scale));
    const bool negative = (m_units < 0) != (o.m_units < 0);
    // The product has 2*Scale decimals; dividing by 10^(2*Scale - decimals)
    // leaves `decimals` of them, then scale back to units.
    const U256 p = mul(magnitude(m_units), magnitude(o.m_units));
    // 1.5 * 2.25 at two decimals: product 3.375 * 10^20 divided by 10^18 is 337.5; the tie goes to
    // even 338, times 10^8 gives 3.38.
    const i128 q = divRound(p, pow10(2 * Scale - decimals), negative, mode);
    const i128 step = (i128)pow10(Scale - decimals);
    if (q > kMax / step || q < -(kMax / step))
        overflow();
    return fromUnits(q * step);
}

Decimal Decimal::divide(const Decimal &o, int decimals, Rounding mode) const
{
    if (o.m_units == 0)
        throw BaseException(QStringLiteral("Division by zero"));
    decimals = std::clamp(decimals, 0, int(Scale));
    const bool negative = (m_units < 0) != (o.m_units < 0);
    // units(a)/units(b) is the plain ratio; times 10^decimals before dividing
    // keeps the decimals wanted.
    const U256 n = mul(magnitude(m_units), pow10(decimals));
    const i128 q = divRound(n, magnitude(o.m_units), negative, mode);
    const i128 step = (i128)pow10(Scale - decimals);
    if (q > kMax / step || q < -(kMax / step))
        overflow();
    return fromUnits(q * step);
}

int Decimal::decimals() const
{
    // 1.25 has fraction 2500000000; eight trailing zeros are stripped, leaving 2.
    u128 frac = magnitude(m_units) % pow10(Scale);
    if (frac == 0)
        return 0;
    int d = Scale;
    while (frac % 10 == 0) {
        frac /= 10;
        --d;
    }
    return d;
}

void Decimal::registerMetaType()
{
    static std::once_flag once;
    // call_once registers the type and converters a single time, even under concurrent first
    // calls.
    std::call_once(once, [] {
        qRegisterMetaType<Decimal>();
        QMetaType::registerConverter<Decimal, QString>([](const Decimal &d) { return d.toString(); });
        QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
        // Truncates toward zero and raises beyond the int range.
        QMetaType::registerConverter<Decimal, int>([](const Decimal &d) { return d.toInt(Rounding::TowardZero); });
        QMetaType::registerConverter<Decimal, qlonglong>(
            [](const Decimal &d) { return qlonglong(d.toInt64(Rounding::TowardZero)); });
        QMetaType::registerConverter<Decimal, bool>([](const Decimal &d) { return !d.isZero(); });
        // The C form is tried first, so text it accepts, such as "1.234", is never read by the
        // pt_BR reader.
        QMetaType::registerConverter<QString, Decimal>([](const QString &s) {
            Decimal d;
            if (!tryParse(s, &d))
                LeNumeroDigitado(s, &d);
            return d;
        });
    });
}

QVariant Decimal::toVariant() const
{
    registerMetaType();
    return QVariant::fromValue(*this);
}

bool Decimal::fromVariant(const QVariant &v, Decimal *out)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        *out = Decimal((long long)v.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // Unsigned values above the qlonglong maximum return false instead of being converted.
        if (u > qulonglong(std::numeric_limits<qlonglong>::max()))
            return false;
        *out = Decimal((long long)u);
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (d != d || d - d != 0)
            return false;
        *out = fromDouble(d);
        return true;
    }
    case QMetaType::Bool:
        *out = Decimal(v.toBool() ? 1 : 0);
        return true;
    case QMetaType::QString: {
        const QString s = v.toString();
        return tryParse(s, out) || LeNumeroDigitado(s, out);
    }
    default:
        // Handles a variant holding a Decimal itself, as built by toVariant.
        if (v.metaType() == QMetaType::fromType<Decimal>()) {
            *out = v.value<Decimal>();
            return true;
        }
        return false;
    }
}

} // namespace kv
