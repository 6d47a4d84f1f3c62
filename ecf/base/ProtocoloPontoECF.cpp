/*
 * Builds the ESC "." frames and cuts the printer's answers by position. Positions count from 1,
 * and a position past the end gives an empty text or a blank instead of raising.
 */
#include "ecf/base/ProtocoloPontoECF.h"

namespace kv {

QString FramePontoECF(const QString &cmd)
{
    return QString(QChar(0x1B)) + u'.' + cmd + u'}';
}

const QString ListaVerifiquePontoECF = QStringLiteral("\r\nVerifique:\r\n- A impressora está ligada ? \r\n"
                                                      "- A tampa está aberta ?\r\n- Os cabos estão conectados ?");

QString TrechoECF(const QString &texto, int de, int ate)
{
    // For "ABCDEF", de 2 and ate 4 give mid(1, 3), which is "BCD". A de of 0, or an ate before de,
    // gives an empty text.
    if (de < 1 || ate < de || de > texto.size())
        return QString();
    return texto.mid(de - 1, ate - de + 1);
}

QChar CaractereECF(const QString &texto, int n)
{
    return n >= 1 && n <= texto.size() ? texto.at(n - 1) : QChar(u' ');
}

QStringList LinhasRelatorioPontoECF(QString texto)
{
    QStringList linhas;
    texto.remove(QStringLiteral(".]}"));
    while (!texto.isEmpty()) {
        // Positions from 1: E the first "}" (the length without one), S the
        // first ".+" when it lies before E.
        qsizetype fim = texto.indexOf(u'}') + 1;
        if (fim <= 0)
            fim = texto.size();
        qsizetype inicio = texto.indexOf(QStringLiteral(".+")) + 1;
        if (inicio <= 0 || inicio > fim)
            inicio = -5;
        // For "ab.+0001LINE}x", E is 13 and S is 3, so mid(8, 4) gives "LINE". With no ".+", S
        // becomes -5 and the call is mid(0, E - 1), the block before its "}". Cutting texto from E
        // then drops the block; with no "}" it empties texto and ends the loop.
        linhas << texto.mid(inicio + 5, fim - inicio - 6);
        texto = texto.mid(fim);
    }
    return linhas;
}

} // namespace kv
