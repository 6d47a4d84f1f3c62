/*
 * Retail variant of the policy. Its deductions also include IRPJ and CSLL, and its suggested price
 * calls PrecoPorDeducoes without the four-decimal argument. Its final price adds only the
 * consumption taxes, with no IPI.
 */
#include "sales/pricing/TPoliticaPrecoVarejo.h"

#include "sales/pricing/CalculoPreco.h"

using kv::Decimal;

Decimal TPoliticaPrecoVarejo::PercentualDeducoes() const
{
    return Impostos.PercentualPisCofins() +
           (DespesasVenda.PercComissao + DespesasVenda.PercFreteSaida + DespesasVenda.PercComercial +
            DespesasVenda.PercOutrasDespVenda + Impostos.PercICMS) +
           Previsao.PercIRPJ + Previsao.PercCSLL + Previsao.PercDespFixa;
}

Decimal TPoliticaPrecoVarejo::PrecoMargemZero() const
{
    return kv::PrecoPorDeducoes(CustoContabil, PercentualDeducoes());
}

Decimal TPoliticaPrecoVarejo::PrecoSugerido() const
{
    return kv::PrecoPorDeducoes(CustoContabil, PercentualDeducoes() + MargemIdeal);
}

Decimal TPoliticaPrecoVarejo::PrecoFinalSugerido() const
{
    const Decimal ps = PrecoSugerido();
    return ps + kv::TributosNovos(ps, Impostos.PercIBSMun, Impostos.PercCredIBSMun, Impostos.PercIBSUF,
                                  Impostos.PercCredIBSUF, Impostos.PercCBS, Impostos.PercCredCBS);
}

void TPoliticaPrecoVarejo::DefinirMarkupIdeal(const Decimal &markup)
{
    // The markup is taken over the purchase cost, while the margin is derived against the
    // accounting cost. A price of 0 or less leaves MargemIdeal unchanged.
    const Decimal preco = CustoCompra + kv::PercentualDe(markup, CustoCompra);
    if (preco.sign() > 0)
        MargemIdeal = kv::MargemLiquida(PercentualDeducoes(), CustoContabil, preco);
}
