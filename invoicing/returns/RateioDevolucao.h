#pragma once
// The values of a returned (or delivered) item taken from the sale item it
// comes from, in proportion to the quantity: q of the sale's Q units carry
// q × value ÷ Q of each amount, computed exactly and rounded to cents, half
// to even. Rates and the whole-valued fields are copied; freight and
// discount are not touched here (they come with the item whole).

#include "platform/db/Decimal.h"

#include <QMap>
#include <QString>

#include <functional>

namespace kv {

// q × valor ÷ Q to cents, half to even. A sale quantity of zero gives zero:
// nothing of such a line can be returned.
Decimal Proporcional(const Decimal &valor, const Decimal &q, const Decimal &Q);

// The item fields of a return of q units of the sale item read by `venda`
// (a column of the sale item; a missing value reads as zero), whose
// quantity is `nfiqtde`. `distritoFederal`: the customer is in 'DF', where
// a return carries no ICMS-ST and the sale's ICMS-ST comes back as other
// expenses.
QMap<QString, Decimal> ValoresItemDevolucao(const std::function<Decimal(const QString &campo)> &venda,
                                            const Decimal &q, bool distritoFederal);

} // namespace kv
