// Price formation of one product.

#include "sales/pricing/TPoliticaPreco.h"

#include "platform/util/BaseException.h"
#include "sales/tests/ApoioPreco.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Accounting cost 100, deductions 20 (PIS 1.65, COFINS 7.6, commission 3,
// freight 2, commercial 1, ICMS 4, fixed 0.75), margin 10.
TPoliticaPreco exemplo()
{
    // The deductions are 1.65 + 7.6 + 3 + 2 + 1 + 4 + 0.75 = 20; with margin 10 the price is 100 /
    // (1 − 0.30) = 142.857142…, rounded to 142.8571.
    TPoliticaPreco p;
    p.CustoContabil = 100;
    p.Impostos.PercPis = d("1.65");
    p.Impostos.PercCofins = d("7.6");
    p.DespesasVenda.PercComissao = 3;
    p.DespesasVenda.PercFreteSaida = 2;
    p.DespesasVenda.PercComercial = 1;
    p.Impostos.PercICMS = 4;
    p.Previsao.PercDespFixa = d("0.75");
    p.MargemIdeal = 10;
    return p;
}

TEST(PoliticaPreco, NewPolicyGivesZeroEverywhere)
{
    TPoliticaPreco p;
    for (const kv::Decimal &v :
         {p.PercentualDeducoes(), p.PrecoSugerido(), p.CustoTotalPrecoSugerido(), p.PrecoFinalSugerido(),
          p.PrecoFinalAtual(), p.MargemPrecoFuturo(), p.MargemPrecoAtual(), p.MarkupPrecoSugerido(),
          p.MarkupPrecoAtual(), p.PercentualCustoContabilPrecoSugerido()})
        EXPECT_TRUE(v.isZero());
}

TEST(PoliticaPreco, SuggestedPriceCostsAndMarginsOfTheWorkedExample)
{
    TPoliticaPreco p = exemplo();
    p.PrecoAtual = 150;
    comoEscrito(p.PercentualDeducoes(), "20");
    // The commercialisation percentage is the deductions without the fixed expense: 20 − 0.75 =
    // 19.25.
    comoEscrito(p.PercentualCustoComercializacao(), "19.25");
    EXPECT_EQ(p.PrecoSugerido(), d("142.8571"));
    // The total cost is the rounded price's deductions plus the cost: 142.8571 × 20 % + 100 =
    // 128.57142.
    comoEscrito(p.CustoTotalPrecoSugerido(), "128.57142");
    comoEscrito(p.CustoComercialPrecoSugerido(), "127.4999918");  // 142.8571 x 19.25 % + 100
    EXPECT_EQ(p.ValorComercializacaoPrecoSugerido(), p.CustoComercialPrecoSugerido());
    // At the current price 150 the total cost is 150 × 20 % + 100 = 130, leaving 20, i.e. 20 / 150
    // = 13.3333 %.
    comoEscrito(p.CustoTotalPrecoAtual(), "130");
    comoEscrito(p.MargemPrecoAtual(), "13.3333");
    comoEscrito(p.ValorMargemPrecoAtual(), "20.0");
    // The IPI is taken on the rounded price, added to the unrounded one.
    p.Impostos.PercIPIVenda = 10;
    // 10 % of 142.8571 is 14.28571, added to 142.857142857… to give 157.142852857.
    comoEscrito(p.PrecoSugeridoComIPI(), "157.142852857");
    comoEscrito(p.PercentualCustoContabilPrecoSugerido(), "70.000021");  // 100 / 142.8571
    EXPECT_EQ(p.PercentualCustoContabil(), p.PercentualCustoContabilPrecoSugerido());
    // IRPJ and CSLL are carried, never deducted.
    const kv::Decimal antes = p.PrecoSugerido();
    p.Previsao.PercIRPJ = d("1.2");
    p.Previsao.PercCSLL = d("1.08");
    EXPECT_EQ(p.PrecoSugerido(), antes);
}

TEST(PoliticaPreco, SuggestedPriceRoundsHalvesToTheEvenFourthDecimal)
{
    // With deductions plus margin of 50 the price is twice the cost, so these
    // costs put it exactly half-way at the fifth decimal.
    const struct {
        const char *custo, *preco;
    } casos[] = {{"1.000025", "2.0000"}, {"1.000075", "2.0002"}, {"-1.000025", "-2.0000"}};
    for (const auto &c : casos) {
        TPoliticaPreco p;
        p.CustoContabil = d(c.custo);
        p.Impostos.PercICMS = 40;
        p.MargemIdeal = 10;
        EXPECT_EQ(p.PrecoSugerido(), d(c.preco)) << c.custo;
    }
}

TEST(PoliticaPreco, DeductionsAndMarginOfOneHundredRaiseInsteadOfAPrice)
{
    TPoliticaPreco p = exemplo();
    // Deductions 20 plus margin 80 make 100, so the price divides by zero, and the final price,
    // which builds on it, raises the same.
    p.MargemIdeal = 80;
    EXPECT_THROW(p.PrecoSugerido(), kv::EZeroDivide);
    EXPECT_THROW(p.PrecoFinalSugerido(), kv::EZeroDivide);
    p.CustoContabil = 0;
    EXPECT_THROW(p.PrecoSugerido(), kv::EInvalidOp);
    try {
        TPoliticaPreco q = exemplo();
        q.MargemIdeal = 80;
        q.PrecoSugerido();
        ADD_FAILURE();
    } catch (const kv::EZeroDivide &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Floating point division by zero"));
    }
    // Above 100 the price is negative and returned as such.
    p = exemplo();
    p.MargemIdeal = 100;
    // Deductions 20 plus margin 100 make 120: 100 / (1 − 1.2) = −500.
    EXPECT_EQ(p.PrecoSugerido(), d("-500"));
}

TEST(PoliticaPreco, MarginsAndMarkupsAreZeroWithoutAPositiveBase)
{
    TPoliticaPreco p = exemplo();
    p.PrecoFuturo = 0;
    p.PrecoAtual = -5;
    EXPECT_TRUE(p.MargemPrecoFuturo().isZero());
    EXPECT_TRUE(p.MargemPrecoAtual().isZero());
    // A zero or negative purchase cost leaves every markup and markup value at zero, whatever the
    // prices.
    for (const char *custo : {"0", "-3"}) {
        p.CustoCompra = d(custo);
        p.PrecoAtual = 150;
        p.PrecoFuturo = 140;
        for (const kv::Decimal &v : {p.MarkupPrecoSugerido(), p.ValorMarkupPrecoSugerido(), p.MarkupPrecoFuturo(),
                                     p.ValorMarkupPrecoFuturo(), p.MarkupPrecoAtual(), p.ValorMarkupPrecoAtual()})
            EXPECT_TRUE(v.isZero()) << custo;
    }
    p.CustoCompra = 80;
    // (150 − 80) / 80 = 87.5 %, and its value is 87.5 % of 150 = 131.25; the suggested markup is
    // (142.8571 − 80) / 80 = 78.571375 %.
    comoEscrito(p.MarkupPrecoAtual(), "87.5");
    comoEscrito(p.ValorMarkupPrecoAtual(), "131.25");
    comoEscrito(p.MarkupPrecoSugerido(), "78.571375");
}

TEST(PoliticaPreco, ConsumptionTaxesAreLessenedOnlyByAPositiveReduction)
{
    // IBS municipal 10 % on a current price of 200 with no IPI.
    const struct {
        const char *reducao, *precoFinal;
    } casos[] = {{"-5", "220"}, {"0", "220"}, {"40", "212"}, {"100", "200"}};
    for (const auto &c : casos) {
        TPoliticaPreco p;
        p.PrecoAtual = 200;
        p.Impostos.PercIBSMun = 10;
        p.Impostos.PercCredIBSMun = d(c.reducao);
        comoEscrito(p.PrecoFinalAtual(), c.precoFinal);
    }
    // All three together, on top of the IPI.
    TPoliticaPreco p;
    p.PrecoAtual = 100;
    p.Impostos.PercIPIVenda = 5;
    p.Impostos.PercIBSMun = 1;
    p.Impostos.PercIBSUF = 2;
    p.Impostos.PercCredIBSUF = 50;
    p.Impostos.PercCBS = 9;
    p.Impostos.PercCredCBS = 60;
    // The reduced rates are taken on the price without IPI: IBS UF 2 halved to 1 and CBS 9 × 0.4 =
    // 3.6, both of 100.
    comoEscrito(p.PrecoFinalAtual(), "110.6");  // 105 + 1 + 1 + 3.6
}

TEST(PoliticaPreco, FreeRoutineLeavesIpiOutOfTheFinalPrice)
{
    kv::Decimal pisCofins, custoTotal, sugerido, margemFuturo, margemAtual, finalSugerido;
    // The arguments are positional; the outputs come first and are filled by reference.
    CalculaPoliticaPreco(pisCofins, custoTotal, sugerido, margemFuturo, margemAtual, finalSugerido, d("1.65"),
                         d("7.6"), 100, 3, 1, 2, 4, d("0.75"), 10, 0, 150, d("1.2"), d("1.08"), 0, 0, 0, 0,
                         10, 0);
    // PIS 1.65 plus COFINS 7.6.
    comoEscrito(pisCofins, "9.25");
    EXPECT_EQ(sugerido, d("142.8571"));
    comoEscrito(custoTotal, "128.57142");
    EXPECT_TRUE(margemFuturo.isZero());
    // The same 13.3333 as the class gives for a current price of 150 over these deductions.
    comoEscrito(margemAtual, "13.3333");
    // The unrounded price plus 10 % CBS on the rounded one.
    comoEscrito(finalSugerido, "157.142852857");
}

} // namespace
