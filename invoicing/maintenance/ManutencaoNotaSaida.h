#pragma once
// The rules of the correction of an outgoing invoice: the checks of a
// changed header against the dates, its items and its linked documents,
// the freight spread over the items, and the origin letter of the CFOPs an
// item may take.

#include "platform/db/Decimal.h"

#include <QString>

class TDataSet;

namespace kv {

// Runs the header's checks in order on the invoice being edited (`nf`),
// with its items and linked documents. A refusal of the operation, a
// duplicate number, or a date raises its message; a question answered No
// or a total that does not match (after its own warning) answers false, and
// the save stops silently. On true the header carries the model's two
// digits, the supervisor of a 'DC' operation, the user and time of the
// change. `numeroMudou` says whether the number or the series changed.
bool VerificaNotaSaida(TDataSet *nf, TDataSet *nfi, TDataSet *nfod, const QString &tipoOperacao,
                       const QString &modelo, bool numeroMudou);

// The freight typed on the header: the invoice's total becomes freight +
// products + ST + insurance + IPI, and each item takes its share of the
// freight by its value (none when the products total 0), to 2 decimals.
void RateiaFreteNotaSaida(TDataSet *nf, TDataSet *nfi, const Decimal &st, const Decimal &seguro, const Decimal &ipi);

// "E" when the partner is in the company's state, "F" when abroad or
// without a state, "I" otherwise.
QString LetraOrigemCFOP(int parceiro, int empresa);

} // namespace kv
