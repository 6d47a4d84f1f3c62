#include "platform/db/TParams.h"

#include "platform/db/Exceptions.h"
#include "platform/db/PrimeiraLinha.h"
#include "platform/db/TextoSql.h"

#include <algorithm>

void TParam::SetValue(const QVariant &v)
{
    m_bound = true;
    if (!v.isValid()) {
        m_value = QVariant();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        m_dataType = ftInteger;
        m_value = v.toInt();
        return;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        m_dataType = ftLargeint;
        m_value = v.toLongLong();
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        m_dataType = ftFloat;
        m_value = v.toDouble();
        return;
    case QMetaType::Bool:
        m_dataType = ftBoolean;
        break;
    case QMetaType::QDate:
        m_dataType = ftDate;
        break;
    case QMetaType::QTime:
        m_dataType = ftTime;
        break;
    case QMetaType::QDateTime:
        m_dataType = ftDateTime;
        break;
    case QMetaType::QByteArray:
        m_dataType = ftBlob;
        break;
    case QMetaType::QString:
    case QMetaType::QChar:
        m_dataType = ftString;
        m_value = v.toString();
        return;
    default:
        if (v.metaType() == QMetaType::fromType<kv::Decimal>())
            m_dataType = ftFloat;
        break;
    }
    m_value = v;
}

void TParam::Clear()
{
    m_value = QVariant();
    m_bound = true;
}

void TParam::SetAsString(const QString &v)
{
    m_dataType = ftString;
    m_value = v;
    m_bound = true;
}

void TParam::SetAsInteger(int v)
{
    m_dataType = ftInteger;
    m_value = v;
    m_bound = true;
}

void TParam::SetAsLargeInt(qint64 v)
{
    m_dataType = ftLargeint;
    m_value = qlonglong(v);
    m_bound = true;
}

kv::Decimal TParam::AsDecimal() const
{
    kv::Decimal d;
    kv::Decimal::fromVariant(m_value, &d);
    return d;
}

void TParam::SetAsDecimal(const kv::Decimal &v)
{
    m_dataType = ftFloat;
    m_value = v.toVariant();
    m_bound = true;
}

void TParam::SetAsCurrency(const kv::Decimal &v)
{
    m_dataType = ftCurrency;
    m_value = v.round(4).toVariant();
    m_bound = true;
}

void TParam::SetAsFloat(double v)
{
    m_dataType = ftFloat;
    m_value = v;
    m_bound = true;
}

void TParam::SetAsBoolean(bool v)
{
    m_dataType = ftBoolean;
    m_value = v;
    m_bound = true;
}

QDate TParam::AsDate() const
{
    return m_value.typeId() == QMetaType::QDateTime ? m_value.toDateTime().date() : m_value.toDate();
}

void TParam::SetAsDate(const QDate &v)
{
    m_dataType = ftDate;
    m_value = v.isValid() ? QVariant(v) : QVariant();
    m_bound = true;
}

QTime TParam::AsTime() const
{
    return m_value.typeId() == QMetaType::QDateTime ? m_value.toDateTime().time() : m_value.toTime();
}

void TParam::SetAsTime(const QTime &v)
{
    m_dataType = ftTime;
    m_value = v.isValid() ? QVariant(v) : QVariant();
    m_bound = true;
}

QDateTime TParam::AsDateTime() const
{
    if (m_value.typeId() == QMetaType::QDate)
        return m_value.toDate().startOfDay();
    return m_value.toDateTime();
}

void TParam::SetAsDateTime(const QDateTime &v)
{
    m_dataType = ftDateTime;
    m_value = v.isValid() ? QVariant(v) : QVariant();
    m_bound = true;
}

void TParam::Assign(const TParam &other)
{
    m_dataType = other.m_dataType;
    m_value = other.m_value;
    m_bound = other.m_bound;
}

TParam &TParams::operator[](int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *m_items[size_t(index)];
}

TParam *TParams::FindParam(const QString &name) const
{
    for (const auto &p : m_items)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParam *TParams::ParamByName(const QString &name) const
{
    if (TParam *p = FindParam(name))
        return p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

TParam *TParams::CreateParam(const QString &name)
{
    m_items.push_back(std::make_unique<TParam>(name));
    return m_items.back().get();
}

void TParams::AssignValues(const TParams &other)
{
    for (const auto &p : m_items)
        if (const TParam *o = other.FindParam(p->Name()))
            p->Assign(*o);
}

namespace kv {

namespace params_impl {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Length of a dollar-quote tag ("$$" or "$tag$") starting at i, 0 when none.
int dollarTag(const QString &s, int i)
{
    int j = i + 1;
    while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_'))) {
        if (j == i + 1 && s[j].isDigit())
            return 0;  // "$1" is a positional reference, not a quote
        ++j;
    }
    return j < s.size() && s[j] == QLatin1Char('$') ? j - i + 1 : 0;
}

// The index just past the quoted text, quoted name, comment or dollar
// quote that starts at i; i itself when none starts there.
int skipNonCode(const QString &sql, int i)
{
    const int n = int(sql.size());
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        // A doubled quote stays inside. E'..' texts also escape with a
        // backslash.
        const bool backslash = c == QLatin1Char('\'') && i > 0 &&
                               (sql[i - 1] == QLatin1Char('E') || sql[i - 1] == QLatin1Char('e')) &&
                               (i < 2 || !isNameChar(sql[i - 2]));
        ++i;
        while (i < n) {
            if (backslash && sql[i] == QLatin1Char('\\')) {
                i += 2;
                continue;
            }
            if (sql[i] == c) {
                if (i + 1 < n && sql[i + 1] == c) {
                    i += 2;
                    continue;
                }
                break;
            }
            ++i;
        }
        return std::min(i + 1, n);
    }
    if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
        while (i < n && sql[i] != QLatin1Char('\n'))
            ++i;
        return i;
    }
    if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
        int depth = 1;
        i += 2;
        while (i < n && depth > 0) {
            if (sql[i] == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
                ++depth;
                i += 2;
            } else if (sql[i] == QLatin1Char('*') && i + 1 < n && sql[i + 1] == QLatin1Char('/')) {
                --depth;
                i += 2;
            } else {
                ++i;
            }
        }
        return i;
    }
    if (c == QLatin1Char('$') && (i == 0 || !isNameChar(sql[i - 1]))) {
        const int tagLen = dollarTag(sql, i);
        if (tagLen == 0)
            return i;
        const QStringView tag = QStringView(sql).mid(i, tagLen);
        const int close = int(sql.indexOf(tag, i + tagLen));
        return close < 0 ? n : close + tagLen;
    }
    return i;
}

} // namespace params_impl

ParsedSql parseSql(const QString &sql)
{
    using namespace params_impl;
    ParsedSql r;
    r.numbered.reserve(sql.size() + 8);
    r.display.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    int copiedUpTo = 0;
    auto flush = [&](int upTo) {
        const QStringView part = QStringView(sql).mid(copiedUpTo, upTo - copiedUpTo);
        r.numbered += part;
        r.display += part;
        copiedUpTo = upTo;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (const int past = skipNonCode(sql, i); past != i) {
            i = past;
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                i += 2;  // a cast
                while (i < n && sql[i] == QLatin1Char(':'))
                    ++i;
                continue;
            }
            if (i + 1 < n && isNameChar(sql[i + 1]) && (i == 0 || !isNameChar(sql[i - 1]))) {
                int j = i + 1;
                while (j < n && isNameChar(sql[j]))
                    ++j;
                flush(i);
                r.names.append(sql.mid(i + 1, j - i - 1));
                r.numbered += QLatin1Char('$') + QString::number(r.names.size());
                r.display += QLatin1Char('?');
                copiedUpTo = j;
                i = j;
                continue;
            }
            ++i;
        } else {
            ++i;
        }
    }
    flush(n);
    return r;
}

QString firstRowStatement(const QString &sql)
{
    using namespace params_impl;
    const int n = int(sql.size());
    int i = 0;
    int end = n;
    bool first = true;
    while (i < n) {
        const QChar c = sql[i];
        if (const int past = skipNonCode(sql, i); past != i) {
            i = past;
        } else if (c == QLatin1Char(';')) {
            // A second statement after the ";" keeps the whole text as it is.
            for (int j = i + 1; j < n;) {
                if (const int past = skipNonCode(sql, j); past != j) {
                    if (sql[j] != QLatin1Char('-') && sql[j] != QLatin1Char('/'))
                        return {};
                    j = past;
                } else if (sql[j].isSpace()) {
                    ++j;
                } else {
                    return {};
                }
            }
            end = i;
            break;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i + 1;
            while (j < n && (isNameChar(sql[j]) || sql[j] == QLatin1Char('$')))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            auto is = [&](const char *w) { return word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; };
            if (first && !is("select") && !is("with"))
                return {};
            first = false;
            // Locking clauses, SELECT INTO and data-modifying WITH keep
            // their meaning only when every row is produced.
            if (is("update") || is("share") || is("into") || is("insert") || is("delete") || is("merge"))
                return {};
            i = j;
        } else if (first && !c.isSpace()) {
            return {};
        } else {
            ++i;
        }
    }
    if (first)
        return {};
    return QStringLiteral("select * from (\n") + sql.left(end) + QStringLiteral("\n) as kv_primeira limit 1");
}

} // namespace kv
