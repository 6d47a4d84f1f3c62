#include "purchasing/entry/TPoliticaCustoMedio.h"

TPoliticaCustoMedio::TPoliticaCustoMedio(const kv::Decimal &QtdeEstoque, const kv::Decimal &CustoAtual)
    : QtdeEstoque(QtdeEstoque), CustoAtual(CustoAtual)
{
}

kv::Decimal TPoliticaCustoMedio::CustoMedio(const kv::Decimal &QtdeEntrada, const kv::Decimal &CustoEntrada) const
{
    kv::Decimal divisor = QtdeEstoque + QtdeEntrada;
    if (divisor.isZero())
        divisor = 1;
    // One rounding, of the exact quotient: rounding it to ten decimals first
    // could turn a value just below a half into a half.
    return (QtdeEstoque * CustoAtual + QtdeEntrada * CustoEntrada).divide(divisor, 4, kv::Rounding::HalfEven);
}
