/*
 * Month number to Portuguese name through a twelve-entry table.
 */
#include "core/TMesUtil.h"

QString TMesUtil::NomeMes(int mes)
{
    static const char *const nomes[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                        "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    // Month 3 reads nomes[2]; UTF-8 decoding keeps Março's ç.
    return mes >= 1 && mes <= 12 ? QString::fromUtf8(nomes[mes - 1]) : QString();
}
