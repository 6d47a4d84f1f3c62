/*
 * Reads numbers and whole numbers typed by users into Decimal and int. LeNumeroDigitado trims the
 * text and strips one sign. It then chooses between the comma form, the single-point keypad form
 * and the grouped whole form. Finally it rebuilds a plain text such as "-1234.5" for
 * Decimal::tryParse, while the helpers check digit runs and thousands groups.
 */
#include "platform/db/NumeroDigitado.h"

#include <QString>

#include <limits>

namespace kv {

namespace numerodigitado {

// Limits checked before Decimal parses: 18 significant integer digits, where leading zeros do not
// count, and 64 characters of trimmed text.
constexpr int MaxInteiros = 18;
constexpr int MaxTexto = 64;

bool soDigitos(QStringView t)
{
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The integer part before a decimal comma: digits, or groups of three
// after a first group of one to three, joined by points. Empty is allowed
// (",5").
bool inteiroAgrupado(QStringView t, QString *digitos)
{
    // Without points the whole text must be digits, and the empty text passes. With points,
    // "1.234.567" gives the groups 1, 234 and 567 and the digits "1234567", while "12.34" and
    // "1..234" fail.
    if (!t.contains(u'.')) {
        *digitos = t.toString();
        return soDigitos(t);
    }
    const QList<QStringView> grupos = t.split(u'.');
    for (qsizetype i = 0; i < grupos.size(); ++i) {
        const qsizetype n = grupos[i].size();
        if (!soDigitos(grupos[i]) || (i == 0 ? n < 1 || n > 3 : n != 3))
            return false;
    }
    digitos->clear();
    for (const QStringView g : grupos)
        digitos->append(g);
    return true;
}

// Counts digits after the leading zeros, so "000123" gives 3.
int digitosSignificativos(const QString &inteiro)
{
    qsizetype i = 0;
    while (i < inteiro.size() && inteiro[i] == u'0')
        ++i;
    return int(inteiro.size() - i);
}

} // namespace numerodigitado

using namespace numerodigitado;

bool LeNumeroDigitado(QStringView texto, Decimal *valor)
{
    const QStringView t = texto.trimmed();
    if (t.isEmpty() || t.size() > MaxTexto)
        return false;
    // The sign is stripped once; in "--1" the second '-' stays in the body, which then fails the
    // digit checks.
    const bool negativo = t.front() == u'-';
    const QStringView corpo = t.front() == u'-' || t.front() == u'+' ? t.mid(1) : t;

    QString inteiro;
    QStringView fracao;
    if (const qsizetype virgula = corpo.indexOf(u','); virgula >= 0) {
        fracao = corpo.mid(virgula + 1);
        if (!soDigitos(fracao) || !inteiroAgrupado(corpo.left(virgula), &inteiro))
            return false;
    } else if (corpo.count(u'.') == 1) {
        // The keypad's point: a decimal separator, never a thousands one.
        const qsizetype ponto = corpo.indexOf(u'.');
        inteiro = corpo.left(ponto).toString();
        fracao = corpo.mid(ponto + 1);
        if (!soDigitos(inteiro) || !soDigitos(fracao))
            return false;
    } else if (!inteiroAgrupado(corpo, &inteiro)) {
        return false;
    }
    // A lone "," or "." leaves both parts empty and is refused.
    if (inteiro.isEmpty() && fracao.isEmpty())
        return false;
    if (digitosSignificativos(inteiro) > MaxInteiros || fracao.size() > Decimal::Scale)
        return false;

    // Example "-1.234,5": inteiro "1234" and fracao "5" give plano "-1234.5"; ",5" becomes "0.5".
    QString plano = negativo ? QStringLiteral("-") : QString();
    plano += inteiro.isEmpty() ? QStringLiteral("0") : inteiro;
    if (!fracao.isEmpty())
        plano += u'.' + fracao.toString();
    return Decimal::tryParse(plano, valor);
}

bool LeInteiroDigitado(QStringView texto, int *valor)
{
    const QStringView t = texto.trimmed();
    const QStringView digitos = !t.isEmpty() && (t.front() == u'-' || t.front() == u'+') ? t.mid(1) : t;
    // At most 10 digits keeps the product within qint64 before the 32-bit check; "2147483648" has
    // 10 digits and is refused by that check.
    if (digitos.isEmpty() || digitos.size() > 10 || !soDigitos(digitos))
        return false;
    const qint64 v = digitos.toLongLong() * (t.front() == u'-' ? -1 : 1);
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return false;
    if (valor)
        *valor = int(v);
    return true;
}

QString MensagemValorInvalido(const QString &campo)
{
    return QStringLiteral("Valor inválido para o campo \"") + campo + QStringLiteral("\".");
}

} // namespace kv
