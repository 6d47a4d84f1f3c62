#pragma once
// "Resumo de Títulos": the receivable documents of a period, what is still
// open by due date against what was received by write-off date, grouped by
// collection type, day, month or year; the two totals for the chart; and
// the line of totals under the grid. Documents of every company count. The
// partner, collection type and dates reach the server as bound parameters.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariantList>

class TDataSet;

namespace kv {

enum class AgrupamentoResumo { TipoCobranca, Dia, Mes, Ano };

struct FiltroResumo {
    int Parceiro = 0; // 0: any
    int Cobranca = 0; // 0: any
    QDate De, Ate;
    AgrupamentoResumo Agrupar = AgrupamentoResumo::TipoCobranca;
    // The payable kinds ('CPF','CPO','CPV') instead of the receivable ones.
    bool Pagar = false;
};

// The summary statement: one row per key, `valor_aberto` and
// `valor_recebido` as numeric(14,4), 0 for none.
QString SqlResumoTitulos(const FiltroResumo &filtro, QVariantList &parametros);
// The chart's statement: `docsta` "ABERTOS" or "QUITADOS" and its `total`.
QString SqlGraficoResumo(const FiltroResumo &filtro, QVariantList &parametros);

// The open and received totals read from the chart's rows as the screen
// reads them.
struct TotaisResumo {
    Decimal Aberto;
    Decimal Pago;
};
TotaisResumo TotaisGrafico(TDataSet *grafico);
// "Total de Resgistros: " ... "Total em Aberto: " ... "Total Pago: " ...
QString LinhaTotaisResumo(int registros, const TotaisResumo &totais);

} // namespace kv
