#include "platform/db/TParams.h"

#include "platform/db/Exceptions.h"
#include "platform/db/PrimeiraLinha.h"
#include "platform/db/TextoSql.h"

#include <algorithm>
#include <cstddef>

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

int skipQuotedOrComment(const QString &sql, int i)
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
        // The server ends it at a carriage return too: what follows one is
        // code (a "for update" there must still be seen).
        while (i < n && sql[i] != QLatin1Char('\n') && sql[i] != QLatin1Char('\r'))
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

// Whether the block comment opening at i closes before the text's end (they
// nest). An open one must stay in the text sent: dropping it with the rest of
// the statement's tail would turn the server's error into a result.
bool params_impl::blockCommentCloses(const QString &sql, int i)
{
    const int n = int(sql.size());
    int depth = 0;
    while (i + 1 < n) {
        if (sql[i] == QLatin1Char('/') && sql[i + 1] == QLatin1Char('*')) {
            ++depth;
            i += 2;
        } else if (sql[i] == QLatin1Char('*') && sql[i + 1] == QLatin1Char('/')) {
            if (--depth == 0)
                return true;
            i += 2;
        } else {
            ++i;
        }
    }
    return false;
}

int params_impl::nextCode(const QString &sql, int i)
{
    const int n = int(sql.size());
    while (i < n) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (const int past = skipNonCode(sql, i);
                   past != i && (sql[i] == QLatin1Char('-') ||
                                 (sql[i] == QLatin1Char('/') && (past < n || blockCommentCloses(sql, i))))) {
            i = past;
        } else {
            break;
        }
    }
    return i;
}

namespace {

bool primeiraWordAt(const QString &sql, int i, QLatin1String word)
{
    const int end = i + int(word.size());
    return end <= sql.size() && QStringView(sql).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0 &&
           (end == sql.size() || !params_impl::isNameChar(sql[end]));
}

// Whether the LIMIT whose word ends at i is "limit 0" or "limit 1" as the
// clause's last part or before its OFFSET: then no second row can come.
bool primeiraLimitsToOne(const QString &sql, int i)
{
    const int n = int(sql.size());
    int j = params_impl::nextCode(sql, i);
    const int digits = j;
    while (j < n && sql[j] >= QLatin1Char('0') && sql[j] <= QLatin1Char('9'))
        ++j;
    if (j == digits || (j < n && (params_impl::isNameChar(sql[j]) || sql[j] == QLatin1Char('.'))))
        return false;
    int k = digits;
    while (k < j - 1 && sql[k] == QLatin1Char('0'))
        ++k;
    if (j - k != 1 || sql[k] > QLatin1Char('1'))
        return false;
    const int next = params_impl::nextCode(sql, j);
    return next == n || sql[next] == QLatin1Char(';') || primeiraWordAt(sql, next, QLatin1String("offset"));
}

} // namespace

QString firstRowStatement(const QString &sql)
{
    using namespace params_impl;
    const int n = int(sql.size());
    int i = 0;
    int codeEnd = 0;  // just past the statement's last character that is not a blank or a comment
    int end = n;      // its ";" or the text's end
    int depth = 0;
    bool first = true;
    bool bounded = false;   // a LIMIT, OFFSET or FETCH of its own at the outer level
    bool atMostOne = false; // ... one that lets no second row through
    while (i < n) {
        const QChar c = sql[i];
        if (const int past = skipNonCode(sql, i); past != i) {
            if (c == QLatin1Char('/') && past == n && !params_impl::blockCommentCloses(sql, i))
                return {};
            if (c != QLatin1Char('-') && c != QLatin1Char('/'))
                codeEnd = past;  // a quoted text or name
            i = past;
        } else if (c == QLatin1Char(';')) {
            // A second statement after the ";" keeps the whole text as it is.
            if (params_impl::nextCode(sql, i + 1) != n)
                return {};
            end = i;
            break;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i + 1;
            while (j < n && (isNameChar(sql[j]) || sql[j] == QLatin1Char('$')))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            auto is = [&]<std::size_t N>(const char (&w)[N]) {
                return word.size() == N - 1 && (word[0].unicode() | 0x20) == w[0] &&
                       word.compare(QLatin1String(w, N - 1), Qt::CaseInsensitive) == 0;
            };
            if (first && !is("select") && !is("with"))
                return {};
            first = false;
            // Locking clauses, SELECT INTO and data-modifying WITH keep
            // their meaning only when every row is produced.
            if (is("update") || is("share") || is("into") || is("insert") || is("delete") || is("merge"))
                return {};
            // A parameter's or a column's name is no clause.
            const bool named = i > 0 && (sql[i - 1] == QLatin1Char(':') || sql[i - 1] == QLatin1Char('.'));
            if (depth == 0 && !named && (is("limit") || is("offset") || is("fetch"))) {
                bounded = true;
                atMostOne = atMostOne || (is("limit") && primeiraLimitsToOne(sql, j));
            }
            codeEnd = j;
            i = j;
        } else if (first && !c.isSpace()) {
            return {};
        } else {
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')') && --depth < 0)
                return {};  // the server names the fault in the caller's own text
            if (!c.isSpace())
                codeEnd = i + 1;
            ++i;
        }
    }
    if (first || depth != 0)
        return {};
    // The statement itself when it already stops at its first row; " limit 1"
    // after its last clause when it has no bound of its own (ORDER BY and set
    // operations included: the limit applies to their whole result); wrapped
    // when its own bound would clash with a second one.
    if (atMostOne)
        return sql.left(codeEnd);
    if (!bounded)
        return sql.left(codeEnd) + QStringLiteral(" limit 1");
    return QStringLiteral("select * from (\n") + sql.left(end) + QStringLiteral("\n) as kv_primeira limit 1");
}

} // namespace kv
