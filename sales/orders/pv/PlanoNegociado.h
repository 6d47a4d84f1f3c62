#pragma once
// The instalments of an order under a negotiated payment plan: a plan that
// has no instalments of its own, whose orders each carry theirs (collection
// type, due date and value) and must add up to the order's total. The split
// of a total, the redistribution after one instalment was changed, and the
// checks of the save. Window-less; the order screen's page holds the rows.

#include "core/RotinasDominio.h"
#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>

#include <vector>

namespace kv {

// `quantidade` instalments of the total, the first due on `primeiro` and
// each next one `intervalo` days later; every value is the total divided and
// cut to cents, the first one also taking what the cut left. None for a
// count not above 0.
std::vector<Parcela> GeraParcelasNegociadas(int quantidade, int intervalo, const QDate &primeiro, const Decimal &total);

// After instalment `editada` (1-based) of `valores` was changed: when the
// first `editada` values leave part of the total, that part is split over
// the instalments after it; otherwise nothing changes (the difference shows
// negative). Returns the values.
std::vector<Decimal> RedistribuiParcelas(std::vector<Decimal> valores, int editada, const Decimal &total);

// Why the order's instalments do not fit its plan: a plan that is not
// negotiated with values entered, a negotiated one without instalments or
// whose instalments do not add up to the total. Empty when they fit.
QString RecusaPlanoNegociado(bool negociado, int parcelas, const Decimal &lancado, const Decimal &total);
// Whether the order's plan is negotiated.
bool PlanoNegociado(int plano);

// The check of one instalment; `campo` is the column the refusal is about.
struct RecusaParcela {
    QString mensagem; // empty when the instalment is fine
    QString campo;
};
// `documento` is the collection type's document kind (tctdoc); `hoje` the
// server's date.
RecusaParcela VerificaParcelaNegociada(int cobranca, const QDate &vencimento, const Decimal &valor, bool valorNulo,
                                       const QString &documento, const QDate &hoje);
// The document kind of a collection type.
QString DocumentoCobranca(int cobranca);

} // namespace kv
