#pragma once
// The quantity a batch row of an invoice line records. A batch gives base
// units; the row keeps them in the line's packaging when they make an exact
// number of it, and in units (multiplier 1) otherwise, so that the row's
// quantity times its multiplier is always the units the batch gave. Divided
// and rounded, 3 units in bundles of 7 became 0.4286 bundles, and 3.0002
// units left a batch that held 3.

#include "platform/db/Decimal.h"

namespace kv {

struct QuantidadeLote {
    Decimal qtde;          // in the packaging of `multiplicador`
    Decimal multiplicador; // the line's, or 1
};

inline QuantidadeLote QuantidadeLoteNaEmbalagem(const Decimal &unidades, const Decimal &multiplicador)
{
    if (!multiplicador.isZero()) {
        const Decimal qtde = unidades.divide(multiplicador);
        if (qtde.multiply(multiplicador) == unidades)
            return {qtde, multiplicador};
    }
    return {unidades, Decimal(1)};
}

} // namespace kv
