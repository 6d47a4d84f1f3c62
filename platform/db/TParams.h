#pragma once
// Statement parameters. Every ":name" in a statement's text is a parameter of
// its own, numbered by its position (":0", ":1" ... are names like any other,
// so ":0" written twice gives two parameters, both named "0"). The scanner
// skips quoted texts and names, dollar-quoted bodies, comments and "::" casts.

#include "platform/db/Decimal.h"
#include "platform/db/TFieldType.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <memory>
#include <vector>

class TParam
{
public:
    explicit TParam(const QString &name) : m_name(name) {}

    QString Name() const { return m_name; }
    // The type sent to the server; set by the typed setters, or guessed from
    // the value given to SetValue.
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType t) { m_dataType = t; }

    // A parameter is bound once a value (NULL included) was given to it;
    // running a statement with an unbound parameter raises
    // "No value for parameter 'name'".
    bool Bound() const { return m_bound; }
    void SetBound(bool b) { m_bound = b; }

    QVariant Value() const { return m_value; }
    // The variant's type gives the parameter's type (integer, text, floating
    // point, exact decimal, date, time, date-time, boolean, bytes). An invalid
    // QVariant is NULL of the parameter's current type.
    void SetValue(const QVariant &v);
    bool IsNull() const { return m_value.isNull(); }
    void Clear();  // NULL, keeping the type

    QString AsString() const { return m_value.toString(); }
    void SetAsString(const QString &v);
    int AsInteger() const { return m_value.toInt(); }
    void SetAsInteger(int v);
    qint64 AsLargeInt() const { return m_value.toLongLong(); }
    void SetAsLargeInt(qint64 v);
    kv::Decimal AsDecimal() const;
    void SetAsDecimal(const kv::Decimal &v);
    void SetAsCurrency(const kv::Decimal &v);  // rounded to 4 decimals
    double AsFloat() const { return m_value.toDouble(); }
    void SetAsFloat(double v);
    bool AsBoolean() const { return m_value.toBool(); }
    void SetAsBoolean(bool v);
    QDate AsDate() const;
    void SetAsDate(const QDate &v);
    QTime AsTime() const;
    void SetAsTime(const QTime &v);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &v);

    void Assign(const TParam &other);

private:
    QString m_name;
    TFieldType m_dataType = ftUnknown;
    QVariant m_value;
    bool m_bound = false;
};

class TParams
{
public:
    TParams() = default;
    TParams(const TParams &) = delete;
    TParams &operator=(const TParams &) = delete;

    int Count() const { return int(m_items.size()); }
    // Raises EListError "List index out of bounds (i)" outside 0..Count()-1.
    TParam &operator[](int index) const;
    TParam *Items(int index) const { return &(*this)[index]; }
    // The first parameter of that name (case-insensitive), or null.
    TParam *FindParam(const QString &name) const;
    // As FindParam, raising "Parameter 'name' not found".
    TParam *ParamByName(const QString &name) const;
    TParam *CreateParam(const QString &name);
    void Clear() { m_items.clear(); }
    // Copies the values of the parameters of `other` onto those of the same name.
    void AssignValues(const TParams &other);
    void swap(TParams &other) { m_items.swap(other.m_items); }

private:
    std::vector<std::unique_ptr<TParam>> m_items;
};

namespace kv {

// One statement split at its parameters.
struct ParsedSql {
    QStringList names;   // one per occurrence, in order of appearance
    QString numbered;    // the text with $1, $2 ... for the server
    QString display;     // the text with "?" for each parameter
};

// Scans `sql` for ":name" parameters (a letter, digit or "_" after the
// colon; not a "::" cast, not after a letter, digit, "_", "]" or ")" of an
// identifier or slice) outside quotes, dollar quotes and comments.
ParsedSql parseSql(const QString &sql);

} // namespace kv
