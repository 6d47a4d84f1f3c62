#include "core/MesmoDiaDoMes.h"

#include "core/RotinasData.h"

#include <algorithm>

namespace kv {

QDate MesmoDiaDoMes(const QDate &primeiro, int meses)
{
    if (!primeiro.isValid())
        return QDate();
    const int indice = primeiro.year() * 12 + (primeiro.month() - 1) + meses;
    const int ano = indice / 12;
    const int mes = indice % 12 + 1;
    return QDate(ano, mes, std::min(primeiro.day(), DiasDoMes(mes, ano)));
}

} // namespace kv
