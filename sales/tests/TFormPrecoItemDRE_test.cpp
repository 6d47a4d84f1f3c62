// The income-statement pricing dialog: prices, margins and markups of the
// ideal and current prices, IRPJ/CSLL by tax regime, IBS/CBS, the pairs over
// their own bases and the purchase-value rule, the locks, the refusal of a
// price that cannot exist, and the result flag.

#include "sales/pricing/TFormPrecoItemDRE.h"

#include "core/tests/ApoioSessao.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

// Moves focus into the edit, sets the text and moves focus out, so the edit's enter and exit
// handlers run around the new value. A bare SetText does not go through these handlers, so the
// fixtures follow it with an explicit Calcular.
void digita(TEdit *e, const char *texto)
{
    e->DoEnter();
    e->SetText(QString::fromUtf8(texto));
    e->DoExit();
}

// Any style sheet that contains the word "red" counts as highlighted, so the check depends on the
// colour name being written into the style sheet.
bool vermelho(const TEdit *e)
{
    return e->styleSheet().contains(QStringLiteral("red"));
}

// Purchase value 10 with no credits (accounting cost 10), ICMS 18 % and
// commission 2 % (deductions 20 %), ideal margin 30 %: ideal price 20.
struct FormPrecoItemDRE : kv::test::SessaoTest {
    // Party 10 gets a company row whose tax regime starts null; the regime test rewrites this same
    // row before it builds each form.
    FormPrecoItemDRE()
    {
        tdb.exec("insert into par (parcod, pardes) values (10, 'MATRIZ')");
        tdb.exec("insert into emp (empparcod, empregtribcod) values (10, null)");
    }
    // Sets every field with SetText, which runs no per-edit handlers, and then recomputes
    // everything with a single Calcular. Deductions are ICMS 18 plus commission 2, which is 20 %.
    // With the 30 % margin the divisor is 1 - 0.5, so the ideal price is 10 / 0.5 = 20.
    void preenche(TFormPrecoItemDRE &f, const char *compra = "10,0000", const char *atual = "25,0000")
    {
        f.EditProcod->SetText(QStringLiteral("1"));
        f.EditVlCompra->SetText(QString::fromUtf8(compra));
        f.EditPercICMS->SetText(QStringLiteral("18,00"));
        f.EditPercComissao->SetText(QStringLiteral("2,00"));
        f.EditPercMargemIdeal->SetText(QStringLiteral("30,00"));
        f.EditVlPrecoAtual->SetText(QString::fromUtf8(atual));
        f.EditPercIRPJ->SetText(QStringLiteral("15,00"));
        f.EditPercCSLL->SetText(QStringLiteral("9,00"));
        f.EditPercIRPJAtual->SetText(QStringLiteral("15,00"));
        f.EditPercCSLLAtual->SetText(QStringLiteral("9,00"));
        // With the PIS/COFINS credit off, nothing is subtracted from the purchase value, so the
        // accounting cost stays at exactly 10.
        f.cbAproveitaCredPisCofins->SetChecked(false);
        f.Calcular();
    }
};

TEST_F(FormPrecoItemDRE, IdealAndCurrentPriceWithTheirMarginsAndMarkups)
{
    const struct {
        const char *compra, *atual;
        const char *ideal, *markup, *vlMarkup, *margemAtual, *vlMargemAtual, *markupAtual, *vlMarkupAtual;
    } casos[] = {
        // 10 / (1 - 50 %); at 25 the margin is 100 - (20 + 40).
        {"10,0000", "25,0000", "20,0000", "100,00", "20,0000", "40,00", "10,0000", "150,00", "37,5000"},
        // No purchase cost: no price to mark up from.
        {"0", "25,0000", "0,0000", "0,00", "0,0000", "80,00", "20,0000", "0,00", "0,0000"},
        // No current price: no current margin; its markup still follows the cost.
        {"10,0000", "0", "20,0000", "100,00", "20,0000", "0,00", "0,0000", "-100,00", "0,0000"},
    };
    // Each case builds a fresh form, so no value carries over from the previous case. A markup
    // amount is the price times its markup: 20 × 100 % = 20 and 25 × 150 % = 37.5. At a current
    // price of 0, the markup is (0 - 10) / 10 = -100 % and its amount is 0 × -100 % = 0.
    for (const auto &c : casos) {
        TFormPrecoItemDRE f;
        preenche(f, c.compra, c.atual);
        SCOPED_TRACE(std::string(c.compra) + " / " + c.atual);
        EXPECT_EQ(f.EditPIVl->Text(), c.ideal);
        // The deduction percentage is 18 + 2 in every case, because it does not depend on the cost
        // or on either price.
        EXPECT_EQ(f.EditPercSTP->Text(), "20,00");
        EXPECT_EQ(f.EditPercMarkupIdeal->Text(), c.markup);
        EXPECT_EQ(f.EditVlMarkupIdeal->Text(), c.vlMarkup);
        EXPECT_EQ(f.EditPAPercMargem->Text(), c.margemAtual);
        EXPECT_EQ(f.EditPAVlMargem->Text(), c.vlMargemAtual);
        EXPECT_EQ(f.EditPAPercMark->Text(), c.markupAtual);
        EXPECT_EQ(f.EditPAVlMark->Text(), c.vlMarkupAtual);
    }

    TFormPrecoItemDRE f;
    preenche(f);
    EXPECT_EQ(f.EditPIPMZ->Text(), "14,0000");  // 10 + 20 % of 20
    // The accounting cost as a share of the ideal price: 10 over 20.
    EXPECT_EQ(f.EditPIPercCustoContabil->Text(), "50,0000");
    // The current margin (40 %) is above the ideal one (30 %); the markup
    // (150 %) too; only a current price below the ideal turns red, and the
    // margin amount with its percentage.
    EXPECT_FALSE(vermelho(f.EditPAPercMargem));
    EXPECT_FALSE(vermelho(f.EditPAVlMargem));
    // With a 45 % margin the divisor becomes 1 - 0.65, so the ideal price is 10 / 0.35 = 28.5714.
    // The current price of 25 now falls below it, and its 40 % margin falls below 45 %.
    f.EditPercMargemIdeal->SetText(QStringLiteral("45,00"));
    f.Calcular();
    EXPECT_EQ(f.EditPIVl->Text(), "28,5714");
    EXPECT_TRUE(vermelho(f.EditPAPercMargem));
    EXPECT_TRUE(vermelho(f.EditPAVlMargem));
    EXPECT_TRUE(vermelho(f.EditVlPrecoAtual));
}

TEST_F(FormPrecoItemDRE, IncomeTaxesOnTheMarginsUnderRegimeOneOrNoneAndOnThePricesOtherwise)
{
    const struct {
        const char *regime;
        const char *irpj, *csll, *irpjAtual, *csllAtual, *lucro, *lucroPerc;
    } casos[] = {
        // The margins: 30 % of 20 and 40 % of 25.
        {"null", "0,9000", "0,5400", "1,5000", "0,9000", "4,5600", "24,57"},
        {"1", "0,9000", "0,5400", "1,5000", "0,9000", "4,5600", "24,57"},
        // The prices: 20 and 25.
        {"2", "3,0000", "1,8000", "3,7500", "2,2500", "1,2000", "7,89"},
    };
    for (const auto &c : casos) {
        // The regime must be in the company row before the form is built and filled. The literal
        // null is pasted into the SQL as is.
        tdb.exec(QStringLiteral("update emp set empregtribcod = %1 where empparcod = 10").arg(c.regime));
        TFormPrecoItemDRE f;
        preenche(f);
        SCOPED_TRACE(c.regime);
        // Under regime null or 1, the taxes fall on the margins: IRPJ 15 % of 6 = 0.90, CSLL 9 %
        // of 6 = 0.54, and on the current margin of 10 they are 1.50 and 0.90. Under regime 2 they
        // fall on the prices: 15 % of 20 = 3.00 and 9 % of 25 = 2.25.
        EXPECT_EQ(f.EditVlIRPJ->Text(), c.irpj);
        EXPECT_EQ(f.EditVlCSLL->Text(), c.csll);
        EXPECT_EQ(f.EditVlIRPJAtual->Text(), c.irpjAtual);
        EXPECT_EQ(f.EditVlCSLLAtual->Text(), c.csllAtual);
        // The final profit is the ideal margin less both taxes: 6 - 0.9 - 0.54 = 4.56. Its
        // percentage is taken over the price net of those taxes: 4.56 / 18.56 = 24.57 %, and under
        // regime 2 it is 1.2 / 15.2 = 7.89 %.
        EXPECT_EQ(f.EditVlMargemFinalIdeal->Text(), c.lucro);
        EXPECT_EQ(f.EditPercMargemFinalIdeal->Text(), c.lucroPerc);
    }
}

TEST_F(FormPrecoItemDRE, IbsAndCbsJoinTheFinalPricesOnlyWhileAsked)
{
    TFormPrecoItemDRE f;
    // The IBS, CBS and IPI rates are loaded before preenche, so its single Calcular already sees
    // them.
    f.EditPercIBSMun->SetText(QStringLiteral("10,00"));
    f.EditPercIBSUF->SetText(QStringLiteral("5,00"));
    f.EditPercCBS->SetText(QStringLiteral("8,00"));
    f.EditPercCredCBS->SetText(QStringLiteral("50,00"));
    f.EditPIPercIPIVenda->SetText(QStringLiteral("10,00"));
    preenche(f);
    EXPECT_FALSE(f.cbCalcIBS->Checked());
    EXPECT_EQ(f.EditPIVlPrecoFinal->Text(), "22,0000");  // with 10 % IPI only
    // Toggling the check box recalculates on its own, with no Calcular call. The ideal final price
    // becomes 20 + 2 IPI + 2 municipal IBS + 1 state IBS = 25. The current final price becomes 25
    // + 2.5 + 2.5 + 1.25 = 31.25.
    f.cbCalcIBS->SetChecked(true);
    EXPECT_EQ(f.EditPIVlPrecoFinal->Text(), "25,0000");
    EXPECT_EQ(f.EditPAVlPrecoFinal->Text(), "31,2500");
    EXPECT_EQ(f.EditPIPercIBSMun->Text(), "10,00");
    EXPECT_EQ(f.EditPAVlIBSUF->Text(), "1,2500");
    EXPECT_EQ(f.EditVlIBSMun->Text(), "2,0000");
    f.cbCalcCBS->SetChecked(true);  // 8 % lessened by half its credit
    // 20 at an effective CBS of 4 % adds 0.80 to 25.
    EXPECT_EQ(f.EditPIVlPrecoFinal->Text(), "25,8000");
    EXPECT_EQ(f.EditVlCredCBS->Text(), "5,0000");  // the credit on the purchase value

    // Showing the shares on the current price moves the shares, not the
    // price columns.
    f.rgAprValores->SetItemIndex(1);
    // The commission is 2 % of 25 and the municipal IBS is 10 % of 25. The ideal-price columns
    // keep their values on 20.
    EXPECT_EQ(f.EditVlComissao->Text(), "0,5000");
    EXPECT_EQ(f.EditVlIBSMun->Text(), "2,5000");
    EXPECT_EQ(f.EditPIVlIBSMun->Text(), "2,0000");
    EXPECT_EQ(f.EditPIVlIPIVenda->Text(), "2,0000");

    f.cbCalcIBS->SetChecked(false);
    f.cbCalcCBS->SetChecked(false);
    // With both switches off, the final prices drop back to the price plus 10 % IPI: 22 and 27.5.
    // All IBS and CBS amounts and credits read zero, and the ideal-price IBS rate field is
    // disabled.
    EXPECT_EQ(f.EditPIVlPrecoFinal->Text(), "22,0000");
    EXPECT_EQ(f.EditPAVlPrecoFinal->Text(), "27,5000");
    for (const TEdit *e : {f.EditVlIBSMun, f.EditVlCredIBSMun, f.EditPIVlIBSMun, f.EditPAVlIBSUF, f.EditVlCredCBS})
        EXPECT_EQ(e->Text(), "0,0000") << e->objectName().toStdString();
    EXPECT_EQ(f.EditPAPercIBSMun->Text(), "0,00");
    EXPECT_FALSE(f.EditPIPercIBSMun->isEnabled());
}

TEST_F(FormPrecoItemDRE, EntryPairsOnTheCustomsValueAndTheRuleOfAChangedPurchaseValue)
{
    TFormPrecoItemDRE f;
    preenche(f, "100,0000");
    // Typing through the focus handlers fills the opposite field: 5 on a purchase of 100 is 5 %.
    // The customs value is the purchase plus the freight.
    digita(f.EditVlFreteNFEntrada, "5");
    EXPECT_EQ(f.EditPercFreteNFEntrada->Text(), "5,00");
    EXPECT_EQ(f.EditVlAduaneiro->Text(), "105,0000");
    digita(f.EditPercST, "10");
    EXPECT_EQ(f.EditVlST->Text(), "10,5000");  // on the customs value
    // After the purchase value changes, the freight is rebuilt from its 5 % (10 of 200). The ST is
    // rebuilt from its 10 % over the purchase value alone (20), not over the customs value of 210.
    // The purchase cost is 200 + 10 + 20 = 230.
    digita(f.EditVlCompra, "200,0000");
    EXPECT_EQ(f.EditVlST->Text(), "20,0000");  // on the purchase value
    EXPECT_EQ(f.EditVlFreteNFEntrada->Text(), "10,0000");
    EXPECT_EQ(f.EditVlAduaneiro->Text(), "210,0000");
    EXPECT_EQ(f.EditCustoCompra->Text(), "230,0000");

    // The caller's sequence: loaded amounts give their percentages, loaded
    // percentages their amounts, import charges included.
    TFormPrecoItemDRE g;
    // This form is never filled by preenche or Calcular. Only the amounts and rates are set here,
    // and EditPercICMS stays empty, so the ICMS rate enters the ICMS base but not the deductions.
    g.EditVlCompra->SetText(QStringLiteral("100,0000"));
    g.EditVlFreteNFEntrada->SetText(QStringLiteral("5,0000"));
    g.EditVlSiscomex->SetText(QStringLiteral("2,1000"));
    g.EditVlII->SetText(QStringLiteral("10,0000"));
    g.EditAliqICMS->SetText(QStringLiteral("18,0000"));
    g.EditPercComissao->SetText(QStringLiteral("2,00"));
    g.EditPercMargemIdeal->SetText(QStringLiteral("30,00"));
    // The Siscomex percentage is 2.1 over the customs value of 105, which is 2 %. The II
    // percentage is 10 / 105 = 9.52 %. The IPI base is 105 + 10 of II, without the Siscomex. The
    // purchase cost is 100 + 5 + 2.1 + 10 = 117.1.
    g.SincronizarPercentuaisValores();
    EXPECT_EQ(g.EditPercFreteNFEntrada->Text(), "5,00");
    EXPECT_EQ(g.EditPercSiscomex->Text(), "2,00");
    EXPECT_EQ(g.EditPercII->Text(), "9,52");
    EXPECT_EQ(g.EditBCIPI->Text(), "115,0000");
    EXPECT_EQ(g.EditBCICMS->Text(), "142,80");  // (105 + 2.1 + 10) / 0.82
    EXPECT_EQ(g.EditCustoCompra->Text(), "117,1000");
    // The divisor 0.68 is 1 - (2 commission + 30 margin): 117.1 / 0.68 = 172.21, and 2 % of that
    // is 3.4441.
    EXPECT_EQ(g.EditVlComissao->Text(), "3,4441");  // 2 % of 117.1 / 0.68
}

TEST_F(FormPrecoItemDRE, CreditLocksAndAPriceThatCannotExist)
{
    TFormPrecoItemDRE f;
    preenche(f);
    EXPECT_TRUE(f.EditPercCredICMS->isEnabled());
    // Entering an ICMS benefit turns on the credit check box and locks both fields of the credit
    // pair.
    f.EditPercBenefICMS->SetText(QStringLiteral("3,00"));
    f.Calcular();
    EXPECT_TRUE(f.cbAproveitaCred->Checked());
    EXPECT_FALSE(f.EditPercCredICMS->isEnabled());
    EXPECT_FALSE(f.EditVlCredICMS->isEnabled());

    // Deductions and margin of 100 %: the division is refused and nothing
    // moves.
    f.EditPercMargemIdeal->SetText(QStringLiteral("80,00"));
    // The answer must be queued before Calcular, because the error box is modal and would
    // otherwise block the call.
    kv::ModalScript script;
    script.press("OK");
    f.Calcular();
    EXPECT_EQ(corpo(script.last()), "Floating point division by zero");
    // The previous result stays in place: the ideal price of 20 and its margin of 30 % of 20.
    EXPECT_EQ(f.EditPIVl->Text(), "20,0000");
    EXPECT_EQ(f.EditVlMargemIdeal->Text(), "6,0000");
}

TEST_F(FormPrecoItemDRE, AnyKeyButEscConfirmsAndEscAsksOnlyInASimulationTyped)
{
    // The key is handled directly on the form with no shift state, as the form's own key handler
    // would receive it.
    const auto tecla = [](TFormPrecoItemDRE &f, quint16 k) { f.OnKeyDown(&f, k, TShiftState{}); };
    TFormPrecoItemDRE f;
    EXPECT_FALSE(f.Confirmado());
    // Any key other than Esc marks the result as confirmed, even without a simulation.
    tecla(f, 'A');
    EXPECT_TRUE(f.Confirmado());
    tecla(f, VK_ESCAPE);
    EXPECT_FALSE(f.Confirmado());

    TFormPrecoItemDRE g;
    g.DefineSimulacao(true);
    EXPECT_EQ(g.lbSimulacao->Caption(), "**** MODO DE SIMULAÇÃO ****");
    // In a simulation, a key typed before Esc is what makes Esc ask. Answering "&Não" keeps the
    // confirmation and "&Sim" withdraws it.
    tecla(g, '1');
    kv::ModalScript script;
    script.press("&Não");
    tecla(g, VK_ESCAPE);
    EXPECT_EQ(corpo(script.last()), "Deseja realmente desistir da operação?");
    EXPECT_TRUE(g.Confirmado());
    script.press("&Sim");
    tecla(g, VK_ESCAPE);
    EXPECT_FALSE(g.Confirmado());
}

TEST_F(FormPrecoItemDRE, OriginOfTheExpensesOfTheLastEntry)
{
    tdb.exec("insert into pro (procod, prodes) values (1, 'ARROZ')");
    // Only three of the ten expense columns get values; the seven columns left unset show 0,00 in
    // the text.
    tdb.exec("insert into est (estempparcod, estprocod, estvlfreteportoultentr, estvlseguroultentr, "
             "estvltaxanimmbmenultentr) values (10, 1, 1234.5, 0.456, 12)");
    TFormPrecoItemDRE f;
    f.EditProcod->SetText(QStringLiteral("1"));
    // The text is split on CR LF. It has one title line followed by ten numbered expenses. Amounts
    // are shown with a dot for thousands and a comma and two decimals, so 0.456 rounds to 0,46.
    const QStringList linhas = f.OrigemDespesas().split(QStringLiteral("\r\n"));
    ASSERT_EQ(linhas.size(), 11);
    EXPECT_EQ(linhas[0], ".: ORIGEM DAS DESPESAS :.");
    EXPECT_EQ(linhas[1], "1) Frete Porto: 1.234,50");
    EXPECT_EQ(linhas[2], "2) Frete Cliente: 0,00");
    EXPECT_EQ(linhas[3], "3) Seguro Internacional: 0,46");
    EXPECT_EQ(linhas[10], "10) Tx. Transação: 12,00");
}

} // namespace
