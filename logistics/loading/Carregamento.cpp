/*
 * NumeraCarregamento writes the company's next loading number onto the loading row matched by code
 * and company, and returns that number. The totals operators add, subtract and negate all five
 * fields together.
 */
#include "logistics/loading/Carregamento.h"

#include "core/SqlHelpers.h"

namespace kv {

int NumeraCarregamento(int carregamento, int empresa)
{
    const int numero = ProximoNumeroCarregamento(empresa);
    ExecutaSQL(QStringLiteral("update car set carnum = :0 where carcod = :1 and carempparcod = :2"),
               QVariantList{numero, carregamento, empresa});
    return numero;
}

TotaisCarregamento &TotaisCarregamento::operator+=(const TotaisCarregamento &o)
{
    pedidos += o.pedidos;
    valor += o.valor;
    peso += o.peso;
    volume += o.volume;
    entregas += o.entregas;
    return *this;
}

TotaisCarregamento &TotaisCarregamento::operator-=(const TotaisCarregamento &o)
{
    // Subtraction is addition of the negation, so both operators treat the five fields alike.
    return *this += -o;
}

TotaisCarregamento TotaisCarregamento::operator-() const
{
    return TotaisCarregamento{-pedidos, -valor, -peso, -volume, -entregas};
}

} // namespace kv
