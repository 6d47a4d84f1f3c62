#include "core/MesmoDiaDoMes.h"

#include <algorithm>

namespace kv {

QDate MesmoDiaDoMes(const QDate &primeiro, int meses)
{
    if (!primeiro.isValid())
        return {};
    const int indice = primeiro.month() - 1 + meses;
    const int ano = primeiro.year() + (indice >= 0 ? indice / 12 : (indice - 11) / 12);
    const int mes = ((indice % 12) + 12) % 12 + 1;
    // The calendar's own month length: the 29th of February only in leap years.
    const int ultimo = QDate(ano, mes, 1).daysInMonth();
    return QDate(ano, mes, std::min(primeiro.day(), ultimo));
}

} // namespace kv
