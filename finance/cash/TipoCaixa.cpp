/*
 * Reads a register's stored kind text case-insensitively, with unmatched text falling to a plain
 * cash box.
 */
#include "finance/cash/TipoCaixa.h"

TTipoCaixa TipoCaixaDeTexto(const QString &texto)
{
    if (texto.compare(QLatin1String("TEMPORARIO"), Qt::CaseInsensitive) == 0)
        return TTipoCaixa::tcTemporario;
    if (texto.compare(QLatin1String("BANCO"), Qt::CaseInsensitive) == 0)
        return TTipoCaixa::tcBanco;
    return TTipoCaixa::tcCaixa;
}
