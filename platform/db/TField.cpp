/*
 * Each field keeps only its name, type, size and formats, and reads and writes its value through
 * its dataset. The As* getters convert whatever QVariant the dataset holds: most give zero, false
 * or an invalid value for null, strings are parsed and bad text raises EDatabaseError, and
 * decimals round half away from zero. The SetAs* setters wrap a value and pass it to the dataset.
 * Convert maps an incoming value onto the field's type with range and size checks. DisplayText and
 * Text format the value for showing and for editing, both deferring to OnGetText when it is set.
 */
#include "platform/db/TField.h"

#include "platform/db/Exceptions.h"
#include "platform/db/FieldText.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TDataSet.h"

// Types whose values are held as text or raw bytes; ftBytes, ftVarBytes and ftGraphic are not in
// the list.
bool IsTextLikeType(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
    case ftBlob:
        return true;
    default:
        return false;
    }
}

// Decides whether DisplayText and Text apply their format as a numeric mask; ftBoolean does not
// count.
bool IsNumericType(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return true;
    default:
        return false;
    }
}

TField::TField(TDataSet *dataSet, const QString &fieldName, TFieldType dataType, TFieldKind kind, int size)
    : m_dataSet(dataSet), m_fieldName(fieldName), m_dataType(dataType), m_fieldKind(kind), m_size(size)
{
}

TField::~TField() = default;

// Searches the dataset's Fields list by pointer; returns -1 when this field is not in it.
int TField::Index() const
{
    const auto &list = m_dataSet->Fields();
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] == this)
            return i;
    return -1;
}

// An explicit width above 0 wins. String types use their declared size, or 20 when it is 0; types
// not listed get 10.
int TField::DisplayWidth() const
{
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_dataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        return m_size > 0 ? m_size : 20;
    case ftSmallint: return 6;
    case ftInteger:
    case ftWord: return 10;
    case ftLargeint:
    case ftAutoInc: return 15;
    case ftBoolean: return 5;
    case ftFloat:
    case ftCurrency:
    case ftBCD: return 10;
    case ftDate: return 10;
    case ftTime: return 8;
    case ftDateTime: return 18;
    default: return 10;
    }
}

QVariant TField::Value() const
{
    return m_dataSet->fieldValue(this);
}

bool TField::IsNull() const
{
    return Value().isNull();
}

QString TField::AsString() const
{
    return kv::fieldtext::displayText(m_dataType, Value());
}

// Strings are trimmed and must be a whole integer: " 12 " gives 12, while "12.5" raises. Decimals
// round half away from zero, so 2.5 gives 3 and -2.5 gives -3.
int TField::AsInteger() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Int: return v.toInt();
    case QMetaType::LongLong: return int(v.toLongLong());
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::QString: {
        bool ok = false;
        const int r = v.toString().trimmed().toInt(&ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        return r;
    }
    default:
        if (v.metaType() == QMetaType::fromType<kv::Decimal>())
            return v.value<kv::Decimal>().toInt(kv::Rounding::HalfAwayFromZero);
        return v.toInt();
    }
}

// Follows the same rules as AsInteger but keeps 64 bits, so larger keys read whole.
qint64 TField::AsLargeInt() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    if (v.metaType() == QMetaType::fromType<kv::Decimal>())
        return v.value<kv::Decimal>().toInt64(kv::Rounding::HalfAwayFromZero);
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 r = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        return r;
    }
    return v.toLongLong();
}

// Text is tried first as a plain decimal and then through LeNumeroDigitado; it raises only when
// both fail. Null gives a default-constructed Decimal.
kv::Decimal TField::AsDecimal() const
{
    const QVariant v = Value();
    if (v.isNull())
        return {};
    kv::Decimal d;
    if (v.typeId() == QMetaType::QString) {
        QString t = v.toString().trimmed();
        if (!kv::Decimal::tryParse(t, &d) && !kv::LeNumeroDigitado(t, &d))
            throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
        return d;
    }
    if (!kv::Decimal::fromVariant(v, &d))
        throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    return d;
}

// Goes through AsDecimal, so string values get the same parsing and errors.
double TField::AsFloat() const
{
    return AsDecimal().toDouble();
}

// Strings go through the ftBoolean text parser, so they follow fieldtext's rules rather than
// QVariant's. Decimals are true when non-zero.
bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QVariant b = kv::fieldtext::parseText(ftBoolean, v.toString(), DisplayName());
        return b.toBool();
    }
    if (v.metaType() == QMetaType::fromType<kv::Decimal>())
        return !v.value<kv::Decimal>().isZero();
    return v.toBool();
}

// A date-time gives its date part; a string is parsed as ftDate text under the field's display
// name.
QDate TField::AsDate() const
{
    const QVariant v = Value();
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString)
        return kv::fieldtext::parseText(ftDate, v.toString(), DisplayName()).toDate();
    return v.toDate();
}

QTime TField::AsTime() const
{
    const QVariant v = Value();
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    if (v.typeId() == QMetaType::QString)
        return kv::fieldtext::parseText(ftTime, v.toString(), DisplayName()).toTime();
    return v.toTime();
}

// A bare date becomes the start of that day. A bare time is put on the fixed date in the code.
QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().startOfDay();
    case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QString: return kv::fieldtext::parseText(ftDateTime, v.toString(), DisplayName()).toDateTime();
    default: return v.toDateTime();
    }
}

// Strings are encoded as UTF-8; other values use QVariant's byte conversion, so null gives an
// empty array.
QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

QVariant TField::OldValue() const
{
    return m_dataSet->fieldOldValue(this);
}

// When OnGetText is set, it supplies the text even for null values, with its flag true. Otherwise
// null shows as empty. A display format applies only to numeric, date, date-time and time types;
// everything else, and an empty format, falls back to AsString.
QString TField::DisplayText() const
{
    QString text;
    if (OnGetText) {
        OnGetText(const_cast<TField *>(this), text, true);
        return text;
    }
    const QVariant v = Value();
    if (v.isNull())
        return {};
    if (!m_displayFormat.isEmpty()) {
        if (IsNumericType(m_dataType))
            return AsDecimal().format(m_displayFormat);
        if (m_dataType == ftDate)
            return AsDate().toString(m_displayFormat);
        if (m_dataType == ftDateTime)
            return AsDateTime().toString(m_displayFormat);
        if (m_dataType == ftTime)
            return AsTime().toString(m_displayFormat);
    }
    return AsString();
}

// Works like DisplayText but for editing: the handler gets false, and the edit format applies only
// to non-null numeric fields, so dates always come from AsString.
QString TField::Text() const
{
    QString text;
    if (OnGetText) {
        OnGetText(const_cast<TField *>(this), text, false);
        return text;
    }
    const QString mask = m_editFormat.isEmpty() ? QString() : m_editFormat;
    if (!mask.isEmpty() && IsNumericType(m_dataType) && !IsNull())
        return AsDecimal().format(mask);
    return AsString();
}

// Strings are parsed for the field's type. A non-string result is converted again so the checks
// below apply: "40000" into an ftSmallint raises. A string result is cut to the declared size for
// ftString and ftFixedChar. Other values are mapped by type, and an unlisted type passes through
// unchanged.
QVariant TField::Convert(const QVariant &v) const
{
    using namespace kv::fieldtext;
    if (v.isNull())
        return QVariant();
    const bool isDecimal = v.metaType() == QMetaType::fromType<kv::Decimal>();
    if (v.typeId() == QMetaType::QString) {
        QVariant r = parseText(m_dataType, v.toString(), DisplayName());
        if (r.typeId() != QMetaType::QString)
            return r.isNull() ? r : Convert(r);  // range checks of the parsed value
        if ((m_dataType == ftString || m_dataType == ftFixedChar) && m_size > 0)
            r = r.toString().left(m_size);
        return r;
    }
    switch (m_dataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord: {
        kv::Decimal d;
        if (!kv::Decimal::fromVariant(v, &d))
            throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        // Rounds before the range check: 32767.4 passes as 32767, while 32767.5 becomes 32768 and
        // raises for ftSmallint.
        const qint64 n = d.toInt64(kv::Rounding::HalfAwayFromZero);
        if (m_dataType == ftSmallint && (n < -32768 || n > 32767))
            throw EDatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is -32768 to 32767")
                                     .arg(n)
                                     .arg(DisplayName()));
        // Also checks ftInteger and ftWord against the int range.
        if (n < INT_MIN || n > INT_MAX)
            throw EDatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                                     .arg(n)
                                     .arg(DisplayName())
                                     .arg(INT_MIN)
                                     .arg(INT_MAX));
        return QVariant(int(n));
    }
    case ftLargeint:
    case ftAutoInc: {
        kv::Decimal d;
        if (!kv::Decimal::fromVariant(v, &d))
            throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        return QVariant(qlonglong(d.toInt64(kv::Rounding::HalfAwayFromZero)));
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        kv::Decimal d;
        if (!kv::Decimal::fromVariant(v, &d))
            throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
        // ftCurrency is rounded to four decimal places; ftFloat and ftBCD keep the decimal as
        // given.
        return (m_dataType == ftCurrency ? d.round(4) : d).toVariant();
    }
    case ftBoolean:
        return isDecimal ? QVariant(!v.value<kv::Decimal>().isZero()) : QVariant(v.toBool());
    case ftDate:
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        if (v.typeId() != QMetaType::QDate)
            throw EDatabaseError(QStringLiteral("'%1' is not a valid date").arg(v.toString()));
        return v;
    case ftTime:
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().time();
        if (v.typeId() != QMetaType::QTime)
            throw EDatabaseError(QStringLiteral("'%1' is not a valid time").arg(v.toString()));
        return v;
    case ftDateTime:
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().startOfDay();
        if (v.typeId() != QMetaType::QDateTime)
            throw EDatabaseError(QStringLiteral("'%1' is not a valid date and time").arg(v.toString()));
        // A wall-clock value (one inside a daylight-saving gap has a fixed
        // offset) is kept as it reads; converting would move it by an hour.
        if (v.toDateTime().timeSpec() == Qt::UTC)
            return v.toDateTime().toLocalTime();
        return v;
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftGraphic:
        return v.toByteArray();
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo: {
        // Decimals and doubles are written as ftFloat text instead of QVariant's string form. An
        // empty result from a non-string value is stored as null.
        QString s = isDecimal || v.typeId() == QMetaType::Double ? displayText(ftFloat, v) : v.toString();
        if ((m_dataType == ftString || m_dataType == ftFixedChar) && m_size > 0)
            s = s.left(m_size);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    default:
        return v;
    }
}

// Every setter passes its value to the dataset's setFieldValue. Invalid dates, times and
// date-times and empty byte arrays are sent as null, and SetAsCurrency rounds to four places
// first.
void TField::SetValue(const QVariant &v) { m_dataSet->setFieldValue(this, v); }
void TField::Clear() { SetValue(QVariant()); }
void TField::SetAsString(const QString &v) { SetValue(QVariant(v)); }
void TField::SetAsInteger(int v) { SetValue(QVariant(v)); }
void TField::SetAsLargeInt(qint64 v) { SetValue(QVariant(qlonglong(v))); }
void TField::SetAsDecimal(const kv::Decimal &v) { SetValue(v.toVariant()); }
void TField::SetAsCurrency(const kv::Decimal &v) { SetValue(v.round(4).toVariant()); }
void TField::SetAsFloat(double v) { SetValue(kv::Decimal::fromDouble(v).toVariant()); }
void TField::SetAsBoolean(bool v) { SetValue(QVariant(v)); }
void TField::SetAsDate(const QDate &v) { SetValue(v.isValid() ? QVariant(v) : QVariant()); }
void TField::SetAsTime(const QTime &v) { SetValue(v.isValid() ? QVariant(v) : QVariant()); }
void TField::SetAsDateTime(const QDateTime &v) { SetValue(v.isValid() ? QVariant(v) : QVariant()); }
void TField::SetAsBytes(const QByteArray &v) { SetValue(v.isEmpty() ? QVariant() : QVariant(v)); }

// OnSetText replaces the string assignment entirely, so the handler has to set the value itself.
void TField::SetText(const QString &v)
{
    if (OnSetText)
        OnSetText(this, v);
    else
        SetAsString(v);
}

// Sent through the dataset as a deFocusControl event carrying this field.
void TField::FocusControl()
{
    m_dataSet->dataEvent(deFocusControl, this);
}
