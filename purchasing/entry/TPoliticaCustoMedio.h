#pragma once
// The weighted average unit cost of a product after an entry: the stock
// before it at its cost, and the entry at its own, over the quantity they
// make together. The entry update and the production entry share it.

#include "platform/db/Decimal.h"

class TPoliticaCustoMedio
{
public:
    // The stock before the entry, in base units, and its unit cost. A
    // negative stock is taken as it is.
    TPoliticaCustoMedio(const kv::Decimal &QtdeEstoque, const kv::Decimal &CustoAtual);

    kv::Decimal QtdeEstoque;
    kv::Decimal CustoAtual;

    // `CustoEntrada` is a unit cost in base units. Four decimals, halves to
    // even; when stock and entry add up to nothing the sum of the values is
    // taken as it is (divided by 1).
    kv::Decimal CustoMedio(const kv::Decimal &QtdeEntrada, const kv::Decimal &CustoEntrada) const;
};
