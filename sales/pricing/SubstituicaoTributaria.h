#pragma once
// The ICMS-ST of a sale value, as the server computes it for a company, a
// price book and a product.

#include "platform/db/Decimal.h"

namespace kv {

struct ValorST {
    Decimal base;
    Decimal valor;
    Decimal aliquota;
};

// The value and quantity are bound as parameters, never written into the
// statement.
ValorST RetornaST(int empresa, int livro, int produto, const Decimal &valor, const Decimal &qtde);

} // namespace kv
