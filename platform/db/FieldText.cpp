/*
 * Translates column values between the PostgreSQL text format and the QVariant values fields hold,
 * and between those values and the text users see and type. typeOf picks a field type from a
 * column's type OID and typmod, and fromServerText then decodes each non-NULL cell by that type.
 * It relies on the fieldtext_impl cursor parsers, which read ISO dates, times and offsets and
 * advance one shared pointer. toServerText and oidOf go the other way for statement parameters,
 * while displayText and parseText handle the Brazilian display forms. localWallClock is shared by
 * both reading paths, so a local time inside a daylight-saving gap keeps its wall clock.
 */
#include "platform/db/FieldText.h"

#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace kv::fieldtext {

namespace fieldtext_impl {

// Reads `count` digits at p; -1 when one is not a digit.
int digits(const char *p, const char *end, int count)
{
    // Checks bounds before each read, so a buffer shorter than `count` gives -1 instead of reading
    // past `end`; "07" gives 7.
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (p + i >= end || p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// "YYYY-MM-DD" at p (the year may be longer); advances p.
QDate isoDate(const char *&p, const char *end)
{
    // The year takes every leading digit, so a five-digit year still reads, but fewer than four
    // digits is refused. Example "2024-03-05 10:00": year 2024 leaves p at the first '-', the
    // month comes from p+1 and the day from p+4, and p += 6 leaves p at the space.
    int year = 0, n = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        year = year * 10 + (*p++ - '0');
        ++n;
    }
    if (n < 4 || p >= end || *p != '-')
        return {};
    const int month = digits(p + 1, end, 2);
    if (month < 0 || p + 3 >= end || p[3] != '-')
        return {};
    const int day = digits(p + 4, end, 2);
    if (day < 0)
        return {};
    p += 6;
    // An impossible month or day makes the QDate invalid, which every caller treats as no date.
    return QDate(year, month, day);
}

// "HH:MM:SS[.ffffff]" at p; advances p.
QTime isoTime(const char *&p, const char *end)
{
    // Seconds and fraction are optional; p moves past "HH:MM" before either is looked at.
    const int h = digits(p, end, 2);
    if (h < 0 || p + 2 >= end || p[2] != ':')
        return {};
    const int m = digits(p + 3, end, 2);
    int s = 0;
    p += 5;
    if (p < end && *p == ':') {
        s = digits(p + 1, end, 2);
        if (s < 0)
            return {};
        p += 3;
    }
    int ms = 0;
    if (p < end && *p == '.') {
        ++p;
        // Fraction digits are weighted 100, 10 and 1 milliseconds, and later digits get weight 0
        // by integer division, so ".5" gives 500 ms and ".123456" gives 123 ms.
        int scale = 100;
        while (p < end && *p >= '0' && *p <= '9') {
            ms += (*p - '0') * scale;
            scale /= 10;
            ++p;
        }
    }
    if (m < 0)
        return {};
    if (h == 24)  // "24:00:00" is the end of the day
        return QTime(23, 59, 59, 999);
    // An hour or minute out of range yields an invalid QTime, which callers read as NULL.
    return QTime(h, m, s, ms);
}

// "+HH[:MM[:SS]]" or "-HH..." at p: seconds east of UTC; false when absent.
bool isoOffset(const char *&p, const char *end, int *seconds)
{
    // Example "-03:30": sign -1 and total 3*3600 + 30*60 = 12600, so *seconds = -12600; "+05"
    // alone gives 18000. *seconds is written only when the result is true.
    if (p >= end || (*p != '+' && *p != '-'))
        return false;
    const int sign = *p == '-' ? -1 : 1;
    const int h = digits(p + 1, end, 2);
    if (h < 0)
        return false;
    int total = h * 3600;
    p += 3;
    if (p < end && *p == ':') {
        total += digits(p + 1, end, 2) * 60;
        p += 3;
        if (p < end && *p == ':') {
            total += digits(p + 1, end, 2);
            p += 3;
        }
    }
    *seconds = sign * total;
    return true;
}

// A character other than a digit after an optional sign returns the raw text as a QString instead
// of a number. An empty or sign-only text gives 0. `large` selects qlonglong; otherwise the value
// is narrowed to int.
QVariant integerOf(const char *text, int length, bool large)
{
    qint64 v = 0;
    bool neg = false;
    int i = 0;
    if (i < length && (text[i] == '-' || text[i] == '+'))
        neg = text[i++] == '-';
    for (; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return QString::fromLatin1(text, length);
        v = v * 10 + (text[i] - '0');
    }
    if (neg)
        v = -v;
    return large ? QVariant(qlonglong(v)) : QVariant(int(v));
}

// The hex form "\x4142" decodes through fromHex to the two bytes 0x41 0x42; any other text is
// copied byte for byte.
QByteArray byteaOf(const char *text, int length)
{
    if (length >= 2 && text[0] == '\\' && text[1] == 'x')
        return QByteArray::fromHex(QByteArray::fromRawData(text + 2, length - 2));
    return QByteArray(text, length);  // escape format is not produced by our sessions
}

// Takes Decimal's own text and swaps each point for the decimal comma, e.g. "1234.5" becomes
// "1234,5".
QString fieldNumberText(const Decimal &d)
{
    QString s = d.toString();
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// Raises the class library's English message, e.g. "'abc' is not a valid integer value".
[[noreturn]] void invalid(const char *what, const QString &text)
{
    throw EDatabaseError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

// "d/M/yyyy" or "d/M/yy" (two-digit years: 00-49 are 20xx).
QDate parseBrDate(const QString &t, bool *ok)
{
    *ok = false;
    // Each part must be a number, the day and month at most two characters and the year two or
    // four. "5/3/24" gives 5 March 2024 and "5/3/75" gives 1975. An impossible date such as
    // 31/2/2024 leaves *ok false.
    const QStringList parts = t.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool a, b, c;
    const int d = parts[0].toInt(&a), m = parts[1].toInt(&b);
    int y = parts[2].toInt(&c);
    if (!a || !b || !c || parts[0].size() > 2 || parts[1].size() > 2 ||
        (parts[2].size() != 2 && parts[2].size() != 4))
        return {};
    if (parts[2].size() == 2)
        y += y < 50 ? 2000 : 1900;
    const QDate date(y, m, d);
    *ok = date.isValid();
    return date;
}

// Accepts "H:M" or "H:M:S" with missing seconds as 0; QTime's own range check refuses e.g.
// "25:00", leaving *ok false.
QTime parseBrTime(const QString &t, bool *ok)
{
    *ok = false;
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return {};
    bool a, b, c = true;
    const int h = parts[0].toInt(&a), m = parts[1].toInt(&b);
    const int s = parts.size() == 3 ? parts[2].toInt(&c) : 0;
    if (!a || !b || !c)
        return {};
    const QTime time(h, m, s);
    *ok = time.isValid();
    return time;
}

} // namespace fieldtext_impl

using namespace fieldtext_impl;

// *size is reset first, so types without a length report 0. For numeric the typmod is ((precision
// << 16) | scale) + 4, so numeric(15,2) gives 983046, size 2 and ftCurrency. Scales above 4 and a
// typmod below 4 fall to ftFloat. char(n) and varchar(n) store n + 4, so varchar(40) gives size
// 40.
TFieldType typeOf(unsigned oid, int typmod, int *size)
{
    *size = 0;
    switch (oid) {
    case OidBool: return ftBoolean;
    case OidBytea: return ftBlob;
    case OidChar: *size = 1; return ftFixedChar;
    case OidName: *size = 63; return ftString;
    case OidInt8: return ftLargeint;
    case OidInt2: return ftSmallint;
    case OidInt4: return ftInteger;
    case OidOid: return ftLargeint;
    case OidText:
    case OidJson:
    case OidJsonb:
    case OidXml: return ftMemo;
    case OidFloat4:
    case OidFloat8: return ftFloat;
    case OidNumeric:
        if (typmod >= 4) {
            *size = (typmod - 4) & 0xffff;
            return *size <= 4 ? ftCurrency : ftFloat;
        }
        return ftFloat;
    case OidBpchar: *size = typmod >= 4 ? typmod - 4 : 0; return ftFixedChar;
    case OidVarchar: *size = typmod >= 4 ? typmod - 4 : 0; return ftString;
    case OidUnknown: return ftString;
    case OidUuid: *size = 36; return ftString;
    case OidInterval: return ftString;
    case OidDate: return ftDate;
    case OidTime:
    case OidTimeTz: return ftTime;
    case OidTimestamp:
    case OidTimestampTz: return ftDateTime;
    default: return ftUnknown;
    }
}

// Returns the plain local QDateTime when it is valid, or when the date or time is itself invalid.
// Only a valid date and time that Qt rejects as local, a gap, reaches the fallback.
QDateTime localWallClock(const QDate &date, const QTime &time)
{
    const QDateTime local(date, time);
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    // The same wall time a day earlier is before the gap.
    const QDateTime before(date.addDays(-1), time);
    // The fallback keeps the date and time as written and fixes them at the offset the same clock
    // had one day earlier; a day earlier at -3 h gives OffsetFromUTC -10800. If that day is
    // invalid too, the offset is 0.
    return QDateTime(date, time, Qt::OffsetFromUTC, before.isValid() ? before.offsetFromUtc() : 0);
}

namespace fieldtext_impl {

// A number the exact decimal cannot hold: an error, except NaN and the
// infinities of floating columns, which have no value and read as NULL.
QVariant outOfRange(unsigned oid, const char *text, int length, const QString &column)
{
    // Only these three exact spellings on float or numeric columns become NULL. Anything else
    // throws, and the message shows at most the first 40 characters of the text.
    const QByteArray t(text, length);
    if ((oid == OidFloat4 || oid == OidFloat8 || oid == OidNumeric)
        && (t == "NaN" || t == "Infinity" || t == "-Infinity"))
        return QVariant();
    throw EConvertError(QStringLiteral("O valor %1 da coluna \"%2\" está fora do alcance dos números do sistema.")
                            .arg(QString::fromLatin1(t.left(40)), column));
}

} // namespace fieldtext_impl

// Dispatches on the field type chosen for the column, while `oid` says what the text actually
// looks like. The text need not end in a NUL: every reader stays within text + length.
QVariant fromServerText(TFieldType type, unsigned oid, const char *text, int length, const QString &column)
{
    const char *p = text, *end = text + length;
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
        // A numeric or floating column in an integer field is rounded half away from zero, so
        // "2.5" gives 3 and "-2.5" gives -3.
        if (oid == OidNumeric || oid == OidFloat4 || oid == OidFloat8) {
            Decimal d;
            return Decimal::tryParse(text, length, &d) ? QVariant(d.toInt(Rounding::HalfAwayFromZero))
                                                       : outOfRange(oid, text, length, column);
        }
        return integerOf(text, length, false);
    case ftLargeint:
    case ftAutoInc:
        if (oid == OidNumeric || oid == OidFloat4 || oid == OidFloat8) {
            Decimal d;
            return Decimal::tryParse(text, length, &d) ? QVariant(qlonglong(d.toInt64(Rounding::HalfAwayFromZero)))
                                                       : outOfRange(oid, text, length, column);
        }
        return integerOf(text, length, true);
    case ftBoolean:
        // Only the first character counts: "t", "T" and "1" are true; anything else, including the
        // empty text, is false.
        return QVariant(length > 0 && (text[0] == 't' || text[0] == 'T' || text[0] == '1'));
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        Decimal d;
        if (!Decimal::tryParse(text, length, &d))
            return outOfRange(oid, text, length, column);
        // Currency fields round to 4 decimals, so "1.23456" becomes 1.2346; the other numeric
        // field types keep the parsed decimal whole.
        return (type == ftCurrency ? d.round(4) : d).toVariant();
    }
    case ftDate: {
        const QDate d = isoDate(p, end);
        if (d.isValid())
            return d;
        if (oid == OidTimestamp || oid == OidTimestampTz)
            return QVariant();
        return QVariant();
    }
    case ftTime: {
        // A timestamp column in a time field: the date part and the separating space or 'T' are
        // skipped before the clock is read.
        if (oid == OidTimestamp || oid == OidTimestampTz) {
            isoDate(p, end);
            ++p;
        }
        const QTime t = isoTime(p, end);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case ftDateTime: {
        const QDate d = isoDate(p, end);
        if (!d.isValid())
            return QVariant();  // infinity
        // A date with no time part reads as midnight.
        QTime t(0, 0);
        if (p < end && (*p == ' ' || *p == 'T')) {
            ++p;
            t = isoTime(p, end);
        }
        int offset = 0;
        // With an offset, a timestamptz column, the instant is converted to the machine's local
        // time. Without one the text is taken as the wall clock, e.g. "2024-03-05 10:00:00" stays
        // 10:00 local.
        if (isoOffset(p, end, &offset))
            return QDateTime(d, t, Qt::OffsetFromUTC, offset).toLocalTime();
        return localWallClock(d, t);
    }
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftGraphic:
        // Only bytea columns carry the hex escape; other columns read into binary fields keep
        // their raw bytes.
        if (oid == OidBytea)
            return byteaOf(text, length);
        return QByteArray(text, length);
    case ftFixedChar: {
        // char(n) pads with blanks; the program compares without them.
        int n = length;
        while (n > 0 && text[n - 1] == ' ')
            --n;
        return QString::fromUtf8(text, n);
    }
    default:
        // A blank-padded bpchar column in a non-fixed field is trimmed like ftFixedChar, so "ab  "
        // becomes "ab"; any other text is decoded as UTF-8 unchanged.
        if (oid == OidBpchar) {
            int n = length;
            while (n > 0 && text[n - 1] == ' ')
                --n;
            return QString::fromUtf8(text, n);
        }
        return QString::fromUtf8(text, length);
    }
}

// Float, currency and BCD all declare numeric; any type without an entry gives 0.
unsigned oidOf(TFieldType type)
{
    switch (type) {
    case ftSmallint: return OidInt2;
    case ftInteger:
    case ftWord: return OidInt4;
    case ftLargeint:
    case ftAutoInc: return OidInt8;
    case ftBoolean: return OidBool;
    case ftFloat:
    case ftCurrency:
    case ftBCD: return OidNumeric;
    case ftDate: return OidDate;
    case ftTime: return OidTime;
    case ftDateTime: return OidTimestamp;
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftGraphic: return OidBytea;
    default: return 0;
    }
}

// The OID follows the value's own QVariant type, not `declared`. The exceptions are a NULL, which
// takes oidOf(declared), and an int, which goes as int2 only for a smallint field.
bool toServerText(const QVariant &v, TFieldType declared, QByteArray *text, unsigned *oid, const QString &name)
{
    if (v.isNull()) {
        *oid = oidOf(declared);
        return false;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        *oid = declared == ftSmallint ? OidInt2 : OidInt4;
        *text = QByteArray::number(v.toInt());
        return true;
    // Unsigned 32-bit and long values go as int8, wide enough for them; an unsigned 64-bit value
    // goes as numeric, since int8 cannot hold its upper half.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
        *oid = OidInt8;
        *text = QByteArray::number(v.toLongLong());
        return true;
    case QMetaType::ULongLong:
        *oid = OidNumeric;
        *text = QByteArray::number(v.toULongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        *oid = OidFloat8;
        *text = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        return true;
    case QMetaType::Bool:
        *oid = OidBool;
        *text = v.toBool() ? "t" : "f";
        return true;
    case QMetaType::QDate:
        *oid = OidDate;
        *text = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        return true;
    case QMetaType::QTime:
        *oid = OidTime;
        *text = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
        return true;
    case QMetaType::QDateTime: {
        // Timestamp columns hold local wall-clock times; converting a value
        // read inside a daylight-saving gap would move it by an hour.
        QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            throw EConvertError(QStringLiteral("Data e hora inválida no campo \"%1\".").arg(name));
        // Only a UTC value is converted; local and fixed-offset values are sent with the date and
        // time they show.
        if (dt.timeSpec() == Qt::UTC)
            dt = dt.toLocalTime();
        *oid = OidTimestamp;
        *text = (dt.date().toString(QStringLiteral("yyyy-MM-dd ")) + dt.time().toString(QStringLiteral("HH:mm:ss.zzz")))
                    .toLatin1();
        return true;
    }
    case QMetaType::QByteArray:
        *oid = OidBytea;
        *text = "\\x" + v.toByteArray().toHex();
        return true;
    default:
        // Decimal is a registered custom type with no fixed typeId, so it is recognised here
        // through its metatype.
        if (v.metaType() == QMetaType::fromType<Decimal>()) {
            *oid = OidNumeric;
            *text = v.value<Decimal>().toString().toLatin1();
            return true;
        }
        // Texts and anything else as text of a type the server infers
        // from the statement, as literals are.
        *oid = 0;
        *text = v.toString().toUtf8();
        return true;
    }
}

// Null gives the empty text for every type. The date, date-time, number and boolean forms written
// here are ones parseText reads back.
QString displayText(TFieldType type, const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (type) {
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        Decimal d;
        if (Decimal::fromVariant(v, &d))
            return fieldNumberText(d);
        return v.toString();
    }
    case ftDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case ftTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case ftDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight shows as a bare date, e.g. "05/03/2024" rather than
        // "05/03/2024 00:00:00".
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case ftBoolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftGraphic:
        // Binary fields show their bytes decoded as UTF-8.
        return QString::fromUtf8(v.toByteArray());
    default:
        if (v.metaType() == QMetaType::fromType<Decimal>())
            return fieldNumberText(v.value<Decimal>());
        // A double in a field of any other type goes through Decimal::fromDouble, so it also gets
        // the decimal comma.
        if (v.typeId() == QMetaType::Double)
            return fieldNumberText(Decimal::fromDouble(v.toDouble()));
        return v.toString();
    }
}

// The numeric, boolean, date and time branches trim first and treat blank text as NULL. The binary
// and default branches do not trim, so " " stays a one-space value.
QVariant parseText(TFieldType type, const QString &text, const QString &fieldLabel)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc: {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        // Types other than ftLargeint and ftAutoInc are checked against the int range, so
        // "3000000000" is refused for ftInteger but accepted for ftLargeint.
        if (!ok || ((type != ftLargeint && type != ftAutoInc) && (v > INT_MAX || v < INT_MIN)))
            invalid("integer value", text);
        if (type == ftLargeint || type == ftAutoInc)
            return QVariant(v);
        return QVariant(int(v));
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant();
        Decimal d;
        // Uses the shared typed-number reader, so "1.234,56" and the keypad's "17.5" are both
        // accepted.
        if (!LeNumeroDigitado(t, &d))
            invalid("floating point value", text);
        return (type == ftCurrency ? d.round(4) : d).toVariant();
    }
    case ftBoolean: {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant();
        // Any case-insensitive prefix of "true" or "false" is accepted: "t", "TR" and "True" give
        // true, "f" gives false.
        if (QStringLiteral("true").startsWith(t, Qt::CaseInsensitive))
            return true;
        if (QStringLiteral("false").startsWith(t, Qt::CaseInsensitive))
            return false;
        throw EDatabaseError(QStringLiteral("'%1' is not a valid boolean value for field '%2'").arg(text, fieldLabel));
    }
    case ftDate: {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant();
        bool ok;
        const QDate d = parseBrDate(t, &ok);
        if (!ok)
            invalid("date", text);
        return d;
    }
    case ftTime: {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant();
        bool ok;
        const QTime tm = parseBrTime(t, &ok);
        if (!ok)
            invalid("time", text);
        return tm;
    }
    case ftDateTime: {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant();
        // Splits at the first space; with no space the value is the date at midnight. A bad time
        // after a good date still refuses the whole text.
        const int space = int(t.indexOf(QLatin1Char(' ')));
        bool ok;
        const QDate d = parseBrDate(space < 0 ? t : t.left(space), &ok);
        QTime tm(0, 0);
        if (ok && space >= 0)
            tm = parseBrTime(t.mid(space + 1).trimmed(), &ok);
        if (!ok)
            invalid("date and time", text);
        // Goes through localWallClock like server text, so a time inside a daylight-saving gap
        // keeps its wall clock.
        return localWallClock(d, tm);
    }
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftGraphic:
        return text.isEmpty() ? QVariant() : QVariant(text.toUtf8());
    default:
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
}

} // namespace kv::fieldtext
