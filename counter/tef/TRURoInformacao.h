#pragma once
// The value holder of the TEF exchange files: it keeps a field's text and
// converts it to and from the kinds every TEF protocol uses. Money travels as
// an integer count of cents, dates as DDMMYYYY, times as HHNNSS. A value that
// cannot be read as the kind asked for reads as 0 (or an empty date or time):
// the files come from other programs and a reading never raises.

#include "platform/db/Decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

class TRURoInformacao
{
public:
    TRURoInformacao() = default;
    explicit TRURoInformacao(const QString &valor) : m_valor(valor) {}

    // The stored text as it is in the file.
    const QString &AsRaw() const { return m_valor; }
    void SetAsRaw(const QString &valor) { m_valor = valor; }

    // The text with every "\x" plus two hexadecimal digits turned back into
    // that character; no trimming.
    QString AsString() const;
    // Control characters of the text are written as "\x" plus two
    // hexadecimal digits, so a value never breaks its line; a backslash that
    // would read as such a sequence is written as "\x5C".
    void SetAsString(const QString &valor);
    // The byte form of the library back-ends: every byte below 32 or above
    // 127 (and a backslash that would read as an escape) as "\x" plus two
    // hexadecimal digits.
    void SetAsBinario(const QByteArray &bytes);
    QByteArray AsBinario() const;

    int AsInteger() const;
    // 0 writes an empty value.
    void SetAsInteger(int valor);
    qint64 AsInt64() const;
    void SetAsInt64(qint64 valor);

    // Cents: "150" reads 1.50; "," and "." are dropped before reading.
    kv::Decimal AsValor() const;
    // The amount times 100, at least three digits; 0 writes an empty value.
    void SetAsValor(const kv::Decimal &valor);

    // DDMMYYYY (DDMMYY takes the current century); an invalid date reads as
    // a null date, which also writes an empty value.
    QDate AsData() const;
    void SetAsData(const QDate &data);
    // HHNNSS; invalid reads as midnight, which writes an empty value.
    QTime AsHora() const;
    void SetAsHora(const QTime &hora);
    // DDMMhhnnss of the current year.
    QDateTime AsTimeStamp() const;
    // YYYYMMDDhhnnss.
    QDateTime AsTimeStampSQL() const;

private:
    QString m_valor;
};
