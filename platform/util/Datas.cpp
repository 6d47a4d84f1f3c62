/*
 * Parses date and date-time text into QDateTime. lerDataHoraDFe normalises the fiscal layouts into
 * "YYYY/MM/DD[ time]" and hands that to lerDataHoraFormato, which splits the date by the format's
 * separator and reads the time through dtLerHora. Every rejection goes through dtErroConversao,
 * which throws kv::EConvertError, so no reader returns a partial result; only lerDataHoraDFe
 * returns a null QDateTime, for empty text or the year 0000.
 */
#include "platform/util/Datas.h"

#include "platform/util/BaseException.h"
#include "platform/util/Texto.h"

#include <QStringList>
#include <QTime>

namespace {

[[noreturn]] void dtErroConversao(const QString &s, bool comHora)
{
    throw kv::EConvertError(comHora ? QStringLiteral("'%1' is not a valid date and time").arg(s)
                                    : QStringLiteral("'%1' is not a valid date").arg(s));
}

bool dtNumero(const QString &s, int maxDigitos, int &valor)
{
    // Only plain digit runs of at most maxDigitos are accepted, so a sign, a blank, or "123" in a
    // two-digit field fails before toInt.
    if (s.isEmpty() || s.size() > maxDigitos || !kv::ehSomenteDigitos(s))
        return false;
    valor = s.toInt();
    return true;
}

// "hh:nn", "hh:nn:ss" or "hh:nn:ss.zzz".
bool dtLerHora(const QString &s, QTime &hora)
{
    QString resto = s;
    int ms = 0;
    const qsizetype ponto = resto.indexOf(QLatin1Char('.'));
    if (ponto >= 0) {
        QString frac = resto.mid(ponto + 1);
        if (frac.isEmpty() || !kv::ehSomenteDigitos(frac))
            return false;
        // The fraction is cut or padded to milliseconds: ".5" gives 500 and ".12345" gives 123.
        frac = frac.left(3).leftJustified(3, QLatin1Char('0'));
        ms = frac.toInt();
        resto = resto.left(ponto);
    }
    const QStringList partes = resto.split(QLatin1Char(':'));
    if (partes.size() < 2 || partes.size() > 3)
        return false;
    int h = 0, n = 0, sec = 0;
    if (!dtNumero(partes[0], 2, h) || !dtNumero(partes[1], 2, n))
        return false;
    if (partes.size() == 3 && !dtNumero(partes[2], 2, sec))
        return false;
    hora = QTime(h, n, sec, ms);
    // QTime rejects out-of-range fields, so "24:00" or "10:60" fails here.
    return hora.isValid();
}

} // namespace

namespace kv {

QDate dataZero()
{
    return QDate(1899, 12, 30);
}

bool ehDataZero(const QDate &d)
{
    return !d.isValid() || d == dataZero();
}

bool ehDataZero(const QDateTime &dt)
{
    return !dt.isValid() || dt.date() == dataZero();
}

QDateTime lerDataHoraFormato(const QString &s, const QString &formato)
{
    const QString texto = aparar(s);
    const qsizetype branco = texto.indexOf(QLatin1Char(' '));
    const QString parteData = branco >= 0 ? texto.left(branco) : texto;
    const QString parteHora = branco >= 0 ? aparar(texto.mid(branco + 1)) : QString();
    const bool comHora = !parteHora.isEmpty();

    // The separator is the first non-letter in the format; a format made only of letters keeps
    // '/'.
    QChar separador = QLatin1Char('/');
    for (QChar c : formato) {
        if (!c.isLetter()) {
            separador = c;
            break;
        }
    }
    const QStringList campos = formato.toUpper().split(separador);
    const QStringList partes = parteData.split(separador);
    if (campos.size() != 3 || partes.size() != 3)
        dtErroConversao(s, comHora);

    int dia = 0, mes = 0, ano = 0;
    for (int i = 0; i < 3; ++i) {
        const QString &campo = campos[i];
        int valor = 0;
        // Year fields allow four digits, day and month fields two. Trace "15/03/24" with
        // "DD/MM/YYYY": dia 15, mes 3, ano 24, which the two-digit rule below turns into 2024.
        if (!dtNumero(partes[i], campo.startsWith(QLatin1Char('Y')) ? 4 : 2, valor))
            dtErroConversao(s, comHora);
        if (campo.startsWith(QLatin1Char('D'))) {
            dia = valor;
        } else if (campo.startsWith(QLatin1Char('M'))) {
            mes = valor;
        } else if (campo.startsWith(QLatin1Char('Y'))) {
            ano = valor;
            if (partes[i].size() <= 2)
                ano += ano < 50 ? 2000 : 1900;
        } else {
            dtErroConversao(s, comHora);
        }
    }
    // QDate checks the combination, so a day such as 31/02 is rejected here.
    const QDate data(ano, mes, dia);
    if (!data.isValid())
        dtErroConversao(s, comHora);
    QTime hora(0, 0);
    if (comHora && !dtLerHora(parteHora, hora))
        dtErroConversao(s, comHora);
    return QDateTime(data, hora);
}

QDateTime lerDataHoraDFe(const QString &s)
{
    QString texto = aparar(s.toUpper());
    // Every 'Z' is removed; the upper-casing above also catches a lower-case 'z' and 't'.
    texto.remove(QLatin1Char('Z'));
    if (texto.isEmpty())
        return QDateTime();

    qsizetype corte = texto.indexOf(QLatin1Char('T'));
    if (corte < 0)
        corte = texto.indexOf(QLatin1Char(' '));
    QString data = corte >= 0 ? texto.left(corte) : texto;
    data = data.left(10).replace(QLatin1Char('-'), QLatin1Char('/'));

    QString hora;
    if (corte >= 0) {
        hora = texto.mid(corte + 1);
        qsizetype fim = hora.size();
        // The time ends at the first '-', '+' or blank, which drops any zone offset:
        // "10:20:30-03:00" keeps "10:20:30". The date's own hyphens lie before the cut and are
        // unaffected.
        for (QChar c : {QLatin1Char('-'), QLatin1Char('+'), QLatin1Char(' ')}) {
            const qsizetype p = hora.indexOf(c);
            if (p >= 0 && p < fim)
                fim = p;
        }
        hora = hora.left(fim);
    }

    switch (data.size()) {
    case 6: // yyyymm
        data = data.left(4) + QLatin1Char('/') + data.mid(4, 2) + QStringLiteral("/01");
        break;
    case 7: // mm/yyyy
        // "03/2024", or "03-2024" after the hyphens became slashes, turns into "2024/03/01"; the
        // layouts with only a month take day 1.
        data = data.mid(3, 4) + QLatin1Char('/') + data.left(2) + QStringLiteral("/01");
        break;
    case 8: // yyyymmdd
        data = data.left(4) + QLatin1Char('/') + data.mid(4, 2) + QLatin1Char('/') + data.mid(6, 2);
        break;
    default:
        break;
    }
    if (data.startsWith(QLatin1StringView("0000")))
        return QDateTime();
    return lerDataHoraFormato(hora.isEmpty() ? data : data + QLatin1Char(' ') + hora,
                              QStringLiteral("YYYY/MM/DD"));
}

} // namespace kv
