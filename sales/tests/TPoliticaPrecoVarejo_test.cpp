// Price formation of the retail pricing screens.

#include "sales/pricing/TPoliticaPrecoVarejo.h"

#include "platform/util/BaseException.h"
#include "sales/pricing/TPoliticaPreco.h"
#include "sales/tests/ApoioPreco.h"

#include <gtest/gtest.h>

namespace {

// Purchase cost 80, accounting cost 70 and the full deduction list adding
// up to 30.
TPoliticaPrecoVarejo exemplo()
{
    // Deductions add up as 1.65 + 7.6 + 3 + 2 + 12 + 1.2 + 1.08 + 1.47 = 30, so the zero-margin
    // price is 70 / (1 − 0.30) = 100.
    TPoliticaPrecoVarejo p;
    p.CustoCompra = 80;
    p.CustoContabil = 70;
    p.Impostos.PercPis = d("1.65");
    p.Impostos.PercCofins = d("7.6");
    p.DespesasVenda.PercComissao = 3;
    p.DespesasVenda.PercFreteSaida = 2;
    p.Impostos.PercICMS = 12;
    p.Previsao.PercIRPJ = d("1.2");
    p.Previsao.PercCSLL = d("1.08");
    p.Previsao.PercDespFixa = d("1.47");
    return p;
}

TEST(PoliticaPrecoVarejo, MarkupDrivenIdealMarginGivesBackTheMarkedUpPrice)
{
    TPoliticaPrecoVarejo p = exemplo();
    comoEscrito(p.PercentualDeducoes(), "30");
    comoEscrito(p.PrecoMargemZero(), "100");
    // A markup of 50 on the purchase cost 80 gives 120; the margin solving 70 / (1 − (30 + m) /
    // 100) = 120 is 11.6667, and the markup value is 50 % of 120 = 60.
    p.DefinirMarkupIdeal(50);
    comoEscrito(p.MargemIdeal, "11.6667");
    comoEscrito(p.PrecoSugerido(), "120.0");
    comoEscrito(p.MarkupPrecoSugerido(), "50");
    comoEscrito(p.ValorMarkupPrecoSugerido(), "60");
    // Not rounded to four decimals, unlike the other policy's price.
    EXPECT_GT(p.PrecoSugerido().decimals(), 4);
}

TEST(PoliticaPrecoVarejo, DeductionsIncludeIncomeTaxesUnlikeThePricePolicy)
{
    const TPoliticaPrecoVarejo v = exemplo();
    TPoliticaPreco p;
    p.Impostos.PercPis = v.Impostos.PercPis;
    p.Impostos.PercCofins = v.Impostos.PercCofins;
    p.DespesasVenda.PercComissao = v.DespesasVenda.PercComissao;
    p.DespesasVenda.PercFreteSaida = v.DespesasVenda.PercFreteSaida;
    p.Impostos.PercICMS = v.Impostos.PercICMS;
    p.Previsao.PercIRPJ = v.Previsao.PercIRPJ;
    p.Previsao.PercCSLL = v.Previsao.PercCSLL;
    p.Previsao.PercDespFixa = v.Previsao.PercDespFixa;
    // The difference 2.28 is IRPJ 1.2 plus CSLL 1.08, which this policy counts among the
    // deductions.
    EXPECT_EQ(v.PercentualDeducoes() - p.PercentualDeducoes(), d("2.28"));
}

TEST(PoliticaPrecoVarejo, MarkupWithoutAPositivePriceKeepsTheMargin)
{
    const struct {
        const char *custoCompra, *markup;
    } casos[] = {{"0", "50"}, {"80", "-100"}, {"80", "-150"}};
    for (const auto &c : casos) {
        TPoliticaPrecoVarejo p = exemplo();
        p.CustoCompra = d(c.custoCompra);
        p.MargemIdeal = 7;
        p.DefinirMarkupIdeal(d(c.markup));
        EXPECT_EQ(p.MargemIdeal, d("7")) << c.custoCompra << ' ' << c.markup;
    }
}

TEST(PoliticaPrecoVarejo, ZeroPricesMarginsAndTaxReductions)
{
    TPoliticaPrecoVarejo nova;
    EXPECT_TRUE(nova.PrecoSugerido().isZero());
    EXPECT_TRUE(nova.PrecoMargemZero().isZero());
    EXPECT_TRUE(nova.PrecoFinalSugerido().isZero());
    EXPECT_TRUE(nova.MarkupPrecoFuturo().isZero());

    TPoliticaPrecoVarejo p = exemplo();
    p.PrecoFuturo = 0;
    EXPECT_TRUE(p.MargemPrecoFuturo().isZero());
    // A future price of 0 leaves the margin at zero, but the markup is still taken on the purchase
    // cost: (0 − 80) / 80 = −100 %.
    comoEscrito(p.MarkupPrecoFuturo(), "-100");

    // CBS 10 % on an ideal price of 100 (margin 0).
    const struct {
        const char *reducao, *precoFinal;
    } casos[] = {{"-1", "110"}, {"0", "110"}, {"25", "107.5"}, {"100", "100"}};
    for (const auto &c : casos) {
        p.Impostos.PercCBS = 10;
        p.Impostos.PercCredCBS = d(c.reducao);
        comoEscrito(p.PrecoFinalSugerido(), c.precoFinal);
    }
}

TEST(PoliticaPrecoVarejo, DeductionsOfOneHundredRaise)
{
    TPoliticaPrecoVarejo p = exemplo();
    // Raising the fixed expense by 70 brings the deductions to 100, so the zero-margin price
    // divides by zero.
    p.Previsao.PercDespFixa = d("71.47");
    EXPECT_THROW(p.PrecoMargemZero(), kv::EZeroDivide);
    p.Previsao.PercDespFixa = d("1.47");
    // Deductions 30 plus margin 70 make 100 and divide by zero; with a zero cost as well the
    // division is 0 / 0, which raises EInvalidOp instead.
    p.MargemIdeal = 70;
    EXPECT_THROW(p.PrecoSugerido(), kv::EZeroDivide);
    p.CustoContabil = 0;
    EXPECT_THROW(p.PrecoSugerido(), kv::EInvalidOp);
}

} // namespace
