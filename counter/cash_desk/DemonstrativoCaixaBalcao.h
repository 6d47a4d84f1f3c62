#pragma once
// The settlement report of the counter cash desk ("CAIXA_BALCAO"): the
// documents the cash desk settled on a day in a company, printed from the
// report file of that name.

#include <QString>

namespace kv {

// Prints the report for the print manager's parameter text
// "P_DT=<dd/mm/yyyy>&P_EMP=<company>". A text without a valid day or
// company is refused with its message; a day without documents says there
// is nothing to print. The print manager's layout may name another report
// file of the folder "RAV"; empty is the shipped one.
void ImprimeDemonstrativoCaixaBalcao(const QString &parametros, const QString &arquivo = QString());

} // namespace kv
