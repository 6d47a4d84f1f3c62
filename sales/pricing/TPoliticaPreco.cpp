/*
 * Computes the policy's figures on demand from its expense, tax and forecast percentages, its
 * accounting cost and its margin, through the pricing helpers PrecoPorDeducoes, PercentualDe and
 * TributosNovos. The deductions split into the commercialization share (PIS + COFINS, sales
 * expenses and ICMS) plus the fixed expenses. The cost figures add to the accounting cost the
 * deducted share of a price, either the suggested price or the stored current price. The final
 * prices add IPI and the consumption taxes on top. CalculaPoliticaPreco fills a policy from loose
 * values and reads six results back.
 */
#include "sales/pricing/TPoliticaPreco.h"

#include "sales/pricing/CalculoPreco.h"
#include "platform/util/BaseException.h"

using kv::Decimal;

Decimal TPoliticaPreco::PercentualCustoComercializacao() const
{
    // ICMS counts here alongside the sales expenses. IPI and the consumption taxes stay out, since
    // they are added on top of the price.
    return Impostos.PercentualPisCofins() +
           (DespesasVenda.PercComissao + DespesasVenda.PercFreteSaida + DespesasVenda.PercComercial +
            DespesasVenda.PercOutrasDespVenda + Impostos.PercICMS);
}

Decimal TPoliticaPreco::PercentualDeducoes() const
{
    return PercentualCustoComercializacao() + Previsao.PercDespFixa;
}

Decimal TPoliticaPreco::PrecoSugerido() const
{
    // The trailing 4 is the argument that the first call in PrecoSugeridoComIPI leaves out.
    return kv::PrecoPorDeducoes(CustoContabil, PercentualDeducoes() + MargemIdeal, 4);
}

Decimal TPoliticaPreco::CustoComercialPrecoSugerido() const
{
    return kv::PercentualDe(PercentualCustoComercializacao(), PrecoSugerido()) + CustoContabil;
}

Decimal TPoliticaPreco::CustoComercialPrecoAtual() const
{
    // The current-price variants take the stored PrecoAtual and do not go through PrecoSugerido
    // and its division.
    return kv::PercentualDe(PercentualCustoComercializacao(), PrecoAtual) + CustoContabil;
}

Decimal TPoliticaPreco::CustoTotalPrecoSugerido() const
{
    // Differs from the commercial cost only by the fixed expenses included in PercentualDeducoes.
    return kv::PercentualDe(PercentualDeducoes(), PrecoSugerido()) + CustoContabil;
}

Decimal TPoliticaPreco::CustoTotalPrecoAtual() const
{
    return kv::PercentualDe(PercentualDeducoes(), PrecoAtual) + CustoContabil;
}

Decimal TPoliticaPreco::PrecoSugeridoComIPI() const
{
    // The price itself enters unrounded here; only the IPI is taken on the
    // rounded suggested price.
    return kv::PrecoPorDeducoes(CustoContabil, PercentualDeducoes() + MargemIdeal) +
           kv::PercentualDe(Impostos.PercIPIVenda, PrecoSugerido());
}

Decimal TPoliticaPreco::PrecoAtualComIPI() const
{
    return PrecoAtual + kv::PercentualDe(Impostos.PercIPIVenda, PrecoAtual);
}

Decimal TPoliticaPreco::tributosNovos(const Decimal &preco) const
{
    return kv::TributosNovos(preco, Impostos.PercIBSMun, Impostos.PercCredIBSMun, Impostos.PercIBSUF,
                             Impostos.PercCredIBSUF, Impostos.PercCBS, Impostos.PercCredCBS);
}

Decimal TPoliticaPreco::PrecoFinalSugerido() const
{
    // The consumption taxes are taken on the rounded suggested price, while the IPI sum holds the
    // unrounded price. So this can differ in the last decimals from PrecoSugerido plus its taxes.
    return PrecoSugeridoComIPI() + tributosNovos(PrecoSugerido());
}

Decimal TPoliticaPreco::PrecoFinalAtual() const
{
    return PrecoAtualComIPI() + tributosNovos(PrecoAtual);
}

Decimal TPoliticaPreco::PercentualCustoContabilPrecoSugerido() const
{
    // Returning first for a cost of 0 or less also keeps out the error PrecoSugerido raises with
    // no accounting cost.
    if (CustoContabil.sign() <= 0)
        return Decimal();
    const Decimal ps = PrecoSugerido();
    // A cost so small that its price rounds to 0 has no share to show.
    if (ps.isZero())
        throw kv::EZeroDivide();
    // Example: cost 60 over a suggested price of 80 gives 60 × 100 / 80 = 75.
    return CustoContabil.multiply(Decimal(100), Decimal::Scale, kv::Rounding::HalfEven)
        .divide(ps, Decimal::Scale, kv::Rounding::HalfEven);
}

void CalculaPoliticaPreco(Decimal &percPisCofins, Decimal &custoTotalPrecoSugerido, Decimal &precoSugerido,
                          Decimal &margemPrecoFuturo, Decimal &margemPrecoAtual, Decimal &precoFinalSugerido,
                          const Decimal &percPis, const Decimal &percCofins, const Decimal &custoContabil,
                          const Decimal &percComissao, const Decimal &percComercial,
                          const Decimal &percFreteSaida, const Decimal &percICMS, const Decimal &percDespFixa,
                          const Decimal &margemIdeal, const Decimal &precoFuturo, const Decimal &precoAtual,
                          const Decimal &percIRPJ, const Decimal &percCSLL, const Decimal &percIBSMun,
                          const Decimal &percCredIBSMun, const Decimal &percIBSUF, const Decimal &percCredIBSUF,
                          const Decimal &percCBS, const Decimal &percCredCBS)
{
    TPoliticaPreco p;
    p.Impostos.PercPis = percPis;
    p.Impostos.PercCofins = percCofins;
    p.CustoContabil = custoContabil;
    p.DespesasVenda.PercComissao = percComissao;
    p.DespesasVenda.PercComercial = percComercial;
    p.DespesasVenda.PercFreteSaida = percFreteSaida;
    p.Impostos.PercICMS = percICMS;
    p.Previsao.PercDespFixa = percDespFixa;
    p.MargemIdeal = margemIdeal;
    p.PrecoFuturo = precoFuturo;
    p.PrecoAtual = precoAtual;
    p.Previsao.PercIRPJ = percIRPJ;
    p.Previsao.PercCSLL = percCSLL;
    p.Impostos.PercIBSMun = percIBSMun;
    p.Impostos.PercCredIBSMun = percCredIBSMun;
    p.Impostos.PercIBSUF = percIBSUF;
    p.Impostos.PercCredIBSUF = percCredIBSUF;
    p.Impostos.PercCBS = percCBS;
    p.Impostos.PercCredCBS = percCredCBS;

    // Each read recomputes from the same policy. If deductions plus margin reach 100, the
    // exception comes from the second read onward, after percPisCofins has already been written.
    percPisCofins = p.Impostos.PercentualPisCofins();
    custoTotalPrecoSugerido = p.CustoTotalPrecoSugerido();
    precoSugerido = p.PrecoSugerido();
    margemPrecoFuturo = p.MargemPrecoFuturo();
    margemPrecoAtual = p.MargemPrecoAtual();
    precoFinalSugerido = p.PrecoFinalSugerido();
}
