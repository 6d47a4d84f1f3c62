#pragma once
// The cash flow's rules, without a window: the two pivot statements (the
// days of the current month, the months of the current year) over the
// cash-flow lines of the database, the captions and column titles that mark
// today, how each kind of row is painted, and the export's file name.
//
// Row kinds in display order: the opening balance, each inflow line, their
// total, each outflow line, their total, the operating balance (inflows
// minus outflows of the period), the running balance, the overdue inflows
// and their running sum. Overdue inflows never enter the balances.

#include "platform/ui/Graphics.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kv {

enum class PeriodoFluxo { Diario, Mensal };

// One statement, no parameters: today is the server's. Columns ordem,
// tipo, descricao, vl_01 ... vl_31 (daily) or vl_01 ... vl_12 (monthly).
QString SqlFluxoCaixa(PeriodoFluxo periodo);

// "Diário - Mês de marco de 2026", "Mensal - Ano de 2026".
QString TituloAbaFluxo(PeriodoFluxo periodo, const QDate &hoje);
// The value columns' titles: "1" ... "31" with today's day as "15 (hoje)";
// "Janeiro" ... "Dezembro" (no accents) with this month as "marco(hoje)".
QStringList TitulosColunasFluxo(PeriodoFluxo periodo, const QDate &hoje);

struct EstiloFluxo {
    TColor fundo;
    TColor fonte;
    bool negrito;
};
// The painting of a row of the kind `tipo`; a line row in today's value
// column (`hoje`) on light blue.
EstiloFluxo EstiloLinhaFluxo(PeriodoFluxo periodo, const QString &tipo, bool hoje);

// The desktop folder, "Fluxo de Caixa Diário " or "Fluxo de Caixa Mensal "
// and the moment as "dd-MM-yyyy hhmmss".
QString ArquivoExportacaoFluxo(PeriodoFluxo periodo, const QDateTime &momento);

} // namespace kv
