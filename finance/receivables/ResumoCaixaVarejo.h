#pragma once
// The retail cash desk's summary for a period: the documents settled
// against counter-sale receivables, the instalments still pending, the
// settled total per collection type and the totals. Every company's
// counter sales are summarised; the filters are bound values.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>

namespace kv {

struct FiltroResumoVarejo {
    QDate de, ate;
    std::optional<int> vendedor, caixa, funcionario;
};

// The settled documents, once each, by launch time.
QString SqlEfetivadasVarejo(const FiltroResumoVarejo &f, QVariantList &parametros);
// The pending instalments, by the receivable's launch time.
QString SqlNaoEfetivadasVarejo(const FiltroResumoVarejo &f, QVariantList &parametros);
// The settled documents' face values per collection type.
QString SqlResumoVarejo(const FiltroResumoVarejo &f, QVariantList &parametros);

struct TotaisResumoVarejo {
    Decimal efetivado, naoEfetivado;
    Decimal Total() const { return efetivado + naoEfetivado; }
};
// Settled: each document's amount received once; pending: each pending
// instalment once.
TotaisResumoVarejo CalculaTotaisResumoVarejo(const FiltroResumoVarejo &f);

} // namespace kv
