// The earlier item pricing dialog: the ideal, future and current prices with
// their margins and markups, the shares on the price chosen, the stacked
// bar, and the entry amounts over a changed purchase value.

#include "sales/pricing/TFormPrecoItemold.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/QtPrinters.h"

#include <numeric>

#include <gtest/gtest.h>

namespace {

// Purchase value 10 (accounting cost 10), ICMS 18 % and commission 2 %
// (deductions 20 %), ideal margin 30 %: ideal price 20.
void preenche(TFormPrecoItemold &f, const char *futuro, const char *atual)
{
    // Only SetText is used, and Calcular runs once at the end. The 10 % output IPI and the 15 %
    // IRPJ feed the share amounts. The PIS/COFINS credit is off, so the accounting cost is the
    // purchase value.
    f.EditVlCompra->SetText(QStringLiteral("10,0000"));
    f.EditPercICMS->SetText(QStringLiteral("18,00"));
    f.EditPercComissao->SetText(QStringLiteral("2,00"));
    f.EditPercMargemIdeal->SetText(QStringLiteral("30,00"));
    f.EditPercIPISaida->SetText(QStringLiteral("10,00"));
    f.EditPercIRPJ->SetText(QStringLiteral("15,00"));
    f.EditVlPrecoFuturo->SetText(QString::fromUtf8(futuro));
    f.EditVlPrecoAtual->SetText(QString::fromUtf8(atual));
    f.cbAproveitaCredPisCofins->SetChecked(false);
    f.Calcular();
}

TEST(FormPrecoItemold, FutureAndCurrentMarginsAndMarkupsBesideTheIdealPrice)
{
    const struct {
        const char *futuro, *margem, *vlMargem, *markup, *vlMarkup;
        bool vermelho;
    } casos[] = {
        // No future price: no margin, but the markup still follows the cost.
        {"0", "0,00", "0,0000", "-100,00", "0,0000", true},
        {"25,0000", "40,00", "10,0000", "150,00", "37,5000", false},
        {"16,0000", "17,50", "2,8000", "60,00", "9,6000", true},
    };
    // The ideal price 20, its break-even 14 and its 100 % markup are the same in every case. Only
    // the future-price figures change.
    for (const auto &c : casos) {
        TFormPrecoItemold f;
        preenche(f, c.futuro, "20,0000");
        SCOPED_TRACE(c.futuro);
        EXPECT_EQ(f.EditVlPrecoIdealMG->Text(), "20,0000");
        EXPECT_EQ(f.EditVlPMZ->Text(), "14,0000");
        EXPECT_EQ(f.EditPercMarkupIdeal->Text(), "100,00");
        // At a future price of 16, the cost takes 62.5 %, so the margin is 100 - 20 - 62.5 = 17.5
        // %, which is 2.80 of 16. The markup is (16 - 10) / 10 = 60 % and its amount is 16 × 60 %
        // = 9.60. Prices below 20, including 0, show in red.
        EXPECT_EQ(f.EditPercMargemFuturo->Text(), c.margem);
        EXPECT_EQ(f.EditVlMargemFuturo->Text(), c.vlMargem);
        EXPECT_EQ(f.EditPercMarkupFuturo->Text(), c.markup);
        EXPECT_EQ(f.EditVlMarkupFuturo->Text(), c.vlMarkup);
        EXPECT_EQ(f.EditVlPrecoFuturo->styleSheet().contains("red"), c.vermelho);
        EXPECT_EQ(f.EditPercMargemFuturo->styleSheet().contains("red"), c.vermelho);
        // The current price equals the ideal one: nothing of it is red.
        EXPECT_FALSE(f.EditVlPrecoAtual->styleSheet().contains("red"));
        // The current price of 20 equals the ideal price, so its margin is the ideal 30 %.
        EXPECT_EQ(f.EditPercMargemAtual->Text(), "30,00");
    }
}

TEST(FormPrecoItemold, SharesIrpjAndCsllIncludedOnThePriceChosen)
{
    const struct {
        int indice;
        const char *irpj, *ipi, *comissao, *margem;
    } casos[] = {
        {0, "3,0000", "2,0000", "0,4000", "6,0000"},   // ideal 20
        {1, "3,7500", "2,5000", "0,5000", "7,5000"},   // future 25
        {2, "4,5000", "3,0000", "0,6000", "9,0000"},   // current 30
    };
    // The index picks the base of the shares: 0 is the ideal price 20, 1 is the future 25 and 2 is
    // the current 30. Each share is a fixed rate of that base: IRPJ 15, IPI 10, commission 2 and
    // margin 30.
    for (const auto &c : casos) {
        TFormPrecoItemold f;
        preenche(f, "25,0000", "30,0000");
        f.rgAprValores->SetItemIndex(c.indice);
        EXPECT_EQ(f.EditVlIRPJ->Text(), c.irpj) << c.indice;
        EXPECT_EQ(f.EditVlIPISaida->Text(), c.ipi) << c.indice;
        EXPECT_EQ(f.EditVlComissao->Text(), c.comissao) << c.indice;
        EXPECT_EQ(f.EditVlMargemIdeal->Text(), c.margem) << c.indice;
    }
}

TEST(FormPrecoItemold, TheStackedBarAddsUpToOneHundred)
{
    const struct {
        const char *margem, *despFixa;
        QList<double> barras;  // cost, deductions, margin
    } casos[] = {
        {"30,00", "0", {50, 20, 30}},
        {"0", "5,00", {75, 25, 0}},
        {"-5,00", "12,50", {72.5, 32.5, -5}},
    };
    // The fixed expense joins the deductions. At margin 0 with a fixed 5, the deductions are 25
    // and the cost takes 75. At margin -5 with a fixed 12.5, the deductions are 32.5 and the cost
    // takes 100 - 32.5 + 5 = 72.5.
    for (const auto &c : casos) {
        TFormPrecoItemold f;
        preenche(f, "25,0000", "20,0000");
        f.EditPercDespFixa->SetText(QString::fromUtf8(c.despFixa));
        f.EditPercMargemIdeal->SetText(QString::fromUtf8(c.margem));
        f.Calcular();
        EXPECT_EQ(f.Barras(), c.barras) << c.margem;
        const QList<double> b = f.Barras();
        // The bars must add up to exactly 100, even when the margin bar is negative.
        EXPECT_DOUBLE_EQ(std::accumulate(b.begin(), b.end(), 0.0), 100.0) << c.margem;
    }
}

TEST(FormPrecoItemold, AChangedPurchaseValueRecomputesTheEntryAmountsFromTheirPercentages)
{
    TFormPrecoItemold f;
    preenche(f, "25,0000", "20,0000");
    TEdit *const valores[] = {f.EditVlFreteNFEntrada, f.EditVlIPIEntrada, f.EditVlST, f.EditVlOutrasDespEntrada,
                              f.EditVlOutrasDespCompra, f.EditVlNFDesc};
    for (TEdit *v : valores)
        v->SetText(QStringLiteral("1,0000"));
    // Syncing turns each amount of 1 into 10 % of the purchase value of 10. The cost adds the five
    // costs and subtracts the discount.
    f.SincronizarPercentuaisValores();
    EXPECT_EQ(f.EditPercST->Text(), "10,00");
    EXPECT_EQ(f.EditCustoCompra->Text(), "14,0000");  // 10 + 5 costs - 1 discount
    // After each change of the purchase value, every amount is rebuilt from its 10 %: 2 on 20 and
    // 0 on 0.
    for (const char *compra : {"20,0000", "0"}) {
        f.EditVlCompra->DoEnter();
        f.EditVlCompra->SetText(QString::fromLatin1(compra));
        f.EditVlCompra->DoExit();
        for (TEdit *v : valores)
            EXPECT_EQ(v->Text(), compra == QLatin1String("0") ? "0,0000" : "2,0000")
                << compra << v->objectName().toStdString();
    }

    // Deductions and margin of 100 %: refused, nothing moves.
    TFormPrecoItemold g;
    preenche(g, "25,0000", "20,0000");
    // 18 + 2 of deductions plus an 80 % margin leaves a divisor of zero. The queued OK closes the
    // error box, and the ideal price and its margin of 6 stay as they were.
    g.EditPercMargemIdeal->SetText(QStringLiteral("80,00"));
    kv::ModalScript script;
    script.press("OK");
    g.Calcular();
    EXPECT_EQ(script.last().text.section('\n', 1), "Floating point division by zero");
    EXPECT_EQ(g.EditVlPrecoIdealMG->Text(), "20,0000");
    EXPECT_EQ(g.EditVlMargemIdeal->Text(), "6,0000");
}

} // namespace
