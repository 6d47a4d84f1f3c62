/*
 * Turns database values into display text and decides whether a value counts as empty. Small
 * classifiers sort a QVariant into text, integer, real (including kv::Decimal) or date.
 * VariantParaTexto and ValorVazio test these kinds in the same order, so each value's kind picks
 * one branch in both. Dates, times and date-times all pass through one conversion to QDateTime
 * before they are formatted or tested against the no-date values. LarguraPorTipo and
 * NormalizaCampo work on fields: a default width per field type, and a whitespace cleanup of a
 * field's text.
 */
#include "core/ValoresTexto.h"

#include "core/RotinasTexto.h"

#include "platform/db/Decimal.h"
#include "platform/db/TField.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// A time alone is a date-time on the zero day of the scale.
QDateTime valoresTextoDataHora(const QVariant &v)
{
    // A QDate becomes midnight of that day, and a QTime is placed on the scale's zero day, so a
    // lone midnight time matches a no-date value and reads as empty.
    switch (v.typeId()) {
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    default:
        return v.toDateTime();
    }
}

bool valoresTextoEhData(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::QDate || t == QMetaType::QTime || t == QMetaType::QDateTime;
}

bool valoresTextoEhInteiro(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool valoresTextoEhReal(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::Double || t == QMetaType::Float
           || t == QMetaType::fromType<kv::Decimal>().id();
}

bool valoresTextoEhTexto(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::QString || t == QMetaType::QChar || t == QMetaType::QByteArray;
}

// Compares the formatted text rather than the date parts, so only the two exact no-date instants
// match; the zero day at 00:00:01 is not empty.
bool valoresTextoDataVazia(const QDateTime &dt)
{
    const QString s = dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return s == u"01/01/1500 00:00:00" || s == u"30/12/1899 00:00:00";
}

kv::Decimal valoresTextoDecimal(const QVariant &v)
{
    kv::Decimal d;
    kv::Decimal::fromVariant(v, &d);
    return d;
}

} // namespace

QString VariantParaTexto(const QVariant &valor)
{
    // Invalid and null values return before any type check, so a null of any type gives "".
    if (!valor.isValid() || valor.isNull())
        return {};
    if (valoresTextoEhTexto(valor))
        return valor.toString();
    if (valoresTextoEhInteiro(valor))
        return QString::number(valor.toLongLong());
    if (valoresTextoEhReal(valor))
        return valoresTextoDecimal(valor).format(u"#,##0.00");
    if (valoresTextoEhData(valor)) {
        const QDateTime dt = valoresTextoDataHora(valor);
        // The no-date test must come before the midnight test: both no-date values fall at
        // midnight and would otherwise print as a bare date.
        if (valoresTextoDataVazia(dt))
            return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    // Bool is tested last; ValorVazio has no bool branch, so false never counts as empty.
    if (valor.typeId() == QMetaType::Bool)
        return valor.toBool() ? QStringLiteral("Verdadeiro") : QStringLiteral("Falso");
    return {};
}

QVariant VariantsParaTexto(const QVariant &valores)
{
    // Only a QVariantList is mapped element by element; a list nested inside it gives "" through
    // VariantParaTexto.
    if (valores.typeId() != QMetaType::QVariantList)
        return VariantParaTexto(valores);
    QVariantList textos;
    for (const QVariant &v : valores.toList())
        textos << VariantParaTexto(v);
    return textos;
}

bool ValorVazio(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        return true;
    if (valoresTextoEhTexto(valor))
        return valor.toString().isEmpty();
    if (valoresTextoEhInteiro(valor))
        return valor.toLongLong() == 0;
    if (valoresTextoEhReal(valor))
        return valoresTextoDecimal(valor).isZero();
    if (valoresTextoEhData(valor))
        return valoresTextoDataVazia(valoresTextoDataHora(valor));
    return false;
}

int LarguraPorTipo(TFieldType tipo)
{
    // Text-like types are caught before the switch, so they get 35 whatever the switch lists.
    if (IsTextLikeType(tipo))
        return 35;
    switch (tipo) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftBytes:
    case ftAutoInc:
    case ftLargeint:
        return 15;
    case ftBoolean:
        return 5;
    case ftTime:
        return 8;
    case ftDateTime:
        return 22;
    default:
        return 10;
    }
}

void NormalizaCampo(TField *campo)
{
    // Matches the name in any letter case; a nonzero Tag also leaves the field untouched.
    if (campo->FieldName().compare(u"ususenha", Qt::CaseInsensitive) == 0 || campo->Tag() != 0)
        return;
    const QString texto = campo->AsString();
    const QString normalizado = RemoveRepetidos(texto.trimmed(), u' ');
    // Only a changed text is written back, so numbers and dates never go
    // through a text round trip and the field's events run only for a change.
    if (normalizado != texto)
        campo->SetAsString(normalizado);
}
