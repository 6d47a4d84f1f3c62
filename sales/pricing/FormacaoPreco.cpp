/*
 * Computes the margins and markups of a price at the suggested, future and current prices, plus
 * the value of each. The deductions and the suggested price come from the derived policy's
 * overrides. Margins go through MargemLiquida with the accounting cost, and markups through Markup
 * with the purchase cost. Each Valor method passes its percentage and the same price to
 * PercentualDe.
 */
#include "sales/pricing/FormacaoPreco.h"

#include "sales/pricing/CalculoPreco.h"

namespace kv {

Decimal FormacaoPreco::MarkupPrecoSugerido() const
{
    // Without a purchase cost the suggested price is not needed, so an
    // impossible one does not raise here.
    if (CustoCompra.sign() <= 0)
        return Decimal();
    return Markup(PrecoSugerido(), CustoCompra);
}

Decimal FormacaoPreco::ValorMarkupPrecoSugerido() const
{
    // The guard is repeated so that a purchase cost of zero or below never reaches PrecoSugerido.
    if (CustoCompra.sign() <= 0)
        return Decimal();
    // PrecoSugerido is evaluated twice here: once inside MarkupPrecoSugerido and once as the base
    // of the value.
    return PercentualDe(MarkupPrecoSugerido(), PrecoSugerido());
}

Decimal FormacaoPreco::MargemPrecoFuturo() const
{
    return MargemLiquida(PercentualDeducoes(), CustoContabil, PrecoFuturo);
}

Decimal FormacaoPreco::ValorMargemPrecoFuturo() const
{
    return PercentualDe(MargemPrecoFuturo(), PrecoFuturo);
}

Decimal FormacaoPreco::MargemPrecoAtual() const
{
    return MargemLiquida(PercentualDeducoes(), CustoContabil, PrecoAtual);
}

Decimal FormacaoPreco::ValorMargemPrecoAtual() const
{
    return PercentualDe(MargemPrecoAtual(), PrecoAtual);
}

Decimal FormacaoPreco::MarkupPrecoFuturo() const
{
    return Markup(PrecoFuturo, CustoCompra);
}

Decimal FormacaoPreco::ValorMarkupPrecoFuturo() const
{
    return PercentualDe(MarkupPrecoFuturo(), PrecoFuturo);
}

Decimal FormacaoPreco::MarkupPrecoAtual() const
{
    return Markup(PrecoAtual, CustoCompra);
}

Decimal FormacaoPreco::ValorMarkupPrecoAtual() const
{
    return PercentualDe(MarkupPrecoAtual(), PrecoAtual);
}

} // namespace kv
