#pragma once
// The "Resumo de Títulos" page as both title screens show it (receivables
// on a tab of their screen, payables in a frame): the summary opened in the
// grid's query with its columns labelled, and the bar chart of the open and
// paid totals.

#include "finance/receivables/ResumoTitulos.h"

class QChartView;
class TQuery;

namespace kv {

// Opens the summary of `filtro` in `resumo`, labelling, sizing and
// formatting the columns it has.
void AbreResumoTitulos(const FiltroResumo &filtro, TQuery &resumo);
// Opens the chart's statement of `filtro` in `grafico` and redraws `vista`
// with one bar per status under the axis "Total do Resumo"; returns the
// totals the line under the grid shows.
TotaisResumo DesenhaGraficoResumo(const FiltroResumo &filtro, TQuery &grafico, QChartView *vista);

} // namespace kv
