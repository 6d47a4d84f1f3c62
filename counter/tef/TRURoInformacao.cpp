/*
 * Holds one value as text in which every character below 32, and every backslash that opens "\x"
 * plus two hex digits, is written as "\xHH", so AsString gives the original text back. The typed
 * accessors read and write that same text: whole numbers, amounts as cent digits, dates as
 * ddMMyyyy, times as HHmmss, and timestamps from runs of digits. Text that does not parse reads as
 * zero, an empty amount, a null date, a null timestamp or midnight.
 */
#include "counter/tef/TRURoInformacao.h"

#include "counter/tef/RotinasTEF.h"
#include "platform/util/Texto.h"

namespace {

int valorHex(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// True when "\x" plus two hexadecimal digits begins at position i.
bool ehEscape(const QString &s, qsizetype i)
{
    // Four characters must remain from position i; a backslash followed by anything else stays
    // literal.
    return i + 3 < s.size() && s.at(i) == u'\\' && s.at(i + 1) == u'x' && valorHex(s.at(i + 2)) >= 0 &&
           valorHex(s.at(i + 3)) >= 0;
}

QString escape(int codigo)
{
    return QStringLiteral("\\x") + QStringLiteral("%1").arg(codigo, 2, 16, QLatin1Char('0')).toUpper();
}

int inteiroDe(const QString &s, bool *ok)
{
    return s.toInt(ok);
}

// The digits of the trimmed text.
QString digitos(const QString &valor)
{
    return kv::somenteDigitos(kv::aparar(valor));
}

int parte(const QString &s, int inicio, int tamanho)
{
    bool ok = false;
    const int n = inteiroDe(s.mid(inicio, tamanho), &ok);
    return ok ? n : -1;
}

QDateTime dataHora(int ano, int mes, int dia, int h, int m, int s)
{
    const QDate d(ano, mes, dia);
    const QTime t(h, m, s);
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

} // namespace

QString TRURoInformacao::AsString() const
{
    if (!m_valor.contains(QStringLiteral("\\x")))
        return m_valor;
    QString saida;
    saida.reserve(m_valor.size());
    for (qsizetype i = 0; i < m_valor.size(); ++i) {
        if (ehEscape(m_valor, i)) {
            // Two hex digits give a code from 0 to 255.
            saida += QChar(valorHex(m_valor.at(i + 2)) * 16 + valorHex(m_valor.at(i + 3)));
            i += 3;
        } else {
            saida += m_valor.at(i);
        }
    }
    return saida;
}

void TRURoInformacao::SetAsString(const QString &valor)
{
    QString saida;
    saida.reserve(valor.size());
    for (qsizetype i = 0; i < valor.size(); ++i) {
        const QChar c = valor.at(i);
        // A literal "\x41" has its backslash escaped and is stored as "\x5Cx41". AsString turns
        // "\x5C" back into the backslash and leaves "x41" alone, so the text is not decoded by
        // mistake.
        if (c.unicode() < 32 || ehEscape(valor, i))
            saida += escape(c.unicode());
        else
            saida += c;
    }
    m_valor = saida;
}

void TRURoInformacao::SetAsBinario(const QByteArray &bytes)
{
    const QString latin = QString::fromLatin1(bytes);
    QString saida;
    for (qsizetype i = 0; i < latin.size(); ++i) {
        const ushort u = latin.at(i).unicode();
        // Each byte becomes the character with the same code, and codes outside 32 to 127 are
        // escaped, so the Latin-1 conversion in AsBinario gives back the same bytes.
        if (u < 32 || u > 127 || ehEscape(latin, i))
            saida += escape(u);
        else
            saida += latin.at(i);
    }
    m_valor = saida;
}

QByteArray TRURoInformacao::AsBinario() const
{
    return AsString().toLatin1();
}

int TRURoInformacao::AsInteger() const
{
    bool ok = false;
    const int n = inteiroDe(kv::aparar(m_valor), &ok);
    return ok ? n : 0;
}

void TRURoInformacao::SetAsInteger(int valor)
{
    // Zero is stored as empty, and AsInteger reads empty back as 0.
    m_valor = valor == 0 ? QString() : QString::number(valor);
}

qint64 TRURoInformacao::AsInt64() const
{
    bool ok = false;
    const qint64 n = kv::aparar(m_valor).toLongLong(&ok);
    return ok ? n : 0;
}

void TRURoInformacao::SetAsInt64(qint64 valor)
{
    m_valor = QString::number(valor);
}

kv::Decimal TRURoInformacao::AsValor() const
{
    QString s = kv::aparar(m_valor);
    // Separators are dropped and the remaining digits are read as cents: "12,34" gives 12.34, and
    // "12.5" gives 1.25.
    s.remove(u',');
    s.remove(u'.');
    kv::Decimal centavos;
    if (s.isEmpty() || !kv::Decimal::tryParse(s, &centavos))
        return {};
    return centavos.divide(kv::Decimal(100), 2);
}

void TRURoInformacao::SetAsValor(const kv::Decimal &valor)
{
    const qint64 centavos = kv::tef::EmCentavos(valor);
    if (centavos == 0) {
        m_valor.clear();
        return;
    }
    // The sign is added after the magnitude is padded, so it stays in front.
    const QString digitosValor = kv::preencherEsquerda(QString::number(centavos < 0 ? -centavos : centavos), 3);
    m_valor = centavos < 0 ? QLatin1Char('-') + digitosValor : digitosValor;
}

QDate TRURoInformacao::AsData() const
{
    QString d = digitos(m_valor);
    // A two-digit year takes the first two digits of the current year: "010224" becomes "0102",
    // then those two digits, then "24".
    if (d.size() == 6)
        d = d.left(4) + QString::number(QDate::currentDate().year()).left(2) + d.mid(4);
    const int dia = parte(d, 0, 2), mes = parte(d, 2, 2), ano = parte(d, 4, 4);
    const QDate data(ano, mes, dia);
    return data.isValid() && ano > 0 ? data : QDate();
}

void TRURoInformacao::SetAsData(const QDate &data)
{
    m_valor = data.isValid() ? data.toString(QStringLiteral("ddMMyyyy")) : QString();
}

QTime TRURoInformacao::AsHora() const
{
    const QString d = digitos(m_valor);
    const QTime t(parte(d, 0, 2), parte(d, 2, 2), parte(d, 4, 2));
    // A missing or invalid time reads as midnight, which SetAsHora writes as empty.
    return t.isValid() ? t : QTime(0, 0);
}

void TRURoInformacao::SetAsHora(const QTime &hora)
{
    m_valor = hora.isValid() && hora != QTime(0, 0) ? hora.toString(QStringLiteral("HHmmss")) : QString();
}

QDateTime TRURoInformacao::AsTimeStamp() const
{
    const QString d = digitos(m_valor);
    // The text carries the day before the month (ddMMhhmmss), and the year is the current one.
    return dataHora(QDate::currentDate().year(), parte(d, 2, 2), parte(d, 0, 2), parte(d, 4, 2), parte(d, 6, 2),
                    parte(d, 8, 2));
}

QDateTime TRURoInformacao::AsTimeStampSQL() const
{
    const QString d = digitos(m_valor);
    return dataHora(parte(d, 0, 4), parte(d, 4, 2), parte(d, 6, 2), parte(d, 8, 2), parte(d, 10, 2), parte(d, 12, 2));
}
