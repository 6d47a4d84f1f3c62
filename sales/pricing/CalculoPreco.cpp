/*
 * Implements the shared pricing formulas on Decimal. Every product and quotient goes through two
 * helpers that round halves to even at Decimal::Scale, unless a division is asked for fewer
 * decimals.
 */
#include "sales/pricing/CalculoPreco.h"

#include "platform/util/BaseException.h"

namespace kv {

namespace {

const Decimal cem(100);

Decimal divide(const Decimal &a, const Decimal &b, int decimals = Decimal::Scale)
{
    return a.divide(b, decimals, Rounding::HalfEven);
}

Decimal vezes(const Decimal &a, const Decimal &b)
{
    return a.multiply(b, Decimal::Scale, Rounding::HalfEven);
}

} // namespace

Decimal PrecoPorDeducoes(const Decimal &custo, const Decimal &percentual, int decimals)
{
    // custo x 100 / (100 - percentual) is the same quotient with one rounding
    // instead of two, so a tie at the last decimal is decided on the exact value.
    const Decimal divisor = cem - percentual;
    // A 100 % percentage leaves nothing to divide by, so it is refused before dividing: 0/0 is an
    // invalid operation, anything else over 0 is a division by zero.
    if (divisor.isZero()) {
        if (custo.isZero())
            throw EInvalidOp();
        throw EZeroDivide();
    }
    // Cost 50 at 20 %: 50 x 100 = 5000, divided by 80 gives 62.5.
    return divide(vezes(custo, cem), divisor, decimals);
}

Decimal PercentualDe(const Decimal &percentual, const Decimal &valor)
{
    return divide(vezes(percentual, valor), cem);
}

Decimal MargemLiquida(const Decimal &deducoes, const Decimal &custo, const Decimal &preco)
{
    // A zero or negative price has no margin, so 0 is returned rather than dividing by it.
    if (preco.sign() <= 0)
        return Decimal();
    return cem - (deducoes + divide(vezes(custo, cem), preco));
}

Decimal Markup(const Decimal &preco, const Decimal &custo)
{
    if (custo.sign() <= 0)
        return Decimal();
    // Price 150 on cost 100: 50 x 100 / 100 = 50.
    return divide(vezes(preco - custo, cem), custo);
}

Decimal TributoComReducao(const Decimal &preco, const Decimal &aliquota, const Decimal &reducao)
{
    const Decimal valor = PercentualDe(aliquota, preco);
    // Rate 10 on price 100 with reduction 40: 10, less 40 % of it, gives 6.
    if (reducao.sign() <= 0)
        return valor;
    return valor - PercentualDe(reducao, valor);
}

Decimal TributosNovos(const Decimal &preco, const Decimal &ibsMun, const Decimal &credIbsMun,
                      const Decimal &ibsUF, const Decimal &credIbsUF, const Decimal &cbs, const Decimal &credCbs)
{
    return TributoComReducao(preco, ibsMun, credIbsMun) + TributoComReducao(preco, ibsUF, credIbsUF) +
           TributoComReducao(preco, cbs, credCbs);
}

} // namespace kv
