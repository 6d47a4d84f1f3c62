// The item pricing dialog: price policy, ICMS-ST on the sale and income
// taxes by tax regime.

#include "sales/pricing/TFormPrecoItem.h"

#include "core/tests/ApoioSessao.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "sales/tests/ApoioPreco.h"
#include "sales/tests/ApoioST.h"

#include <QBarSet>

#include <gtest/gtest.h>

namespace {

class FormPrecoItem : public kv::test::SessaoTest
{
protected:
    // The tax-substitution groups created here are what make products 1 and 3 differ in the ST
    // cases below.
    FormPrecoItem() { CriaGruposST(tdb); }

    // Accounting cost 100, ICMS 12 % and margin 38 %: ideal price 200.
    void preenche(TFormPrecoItem &f, const char *produto)
    {
        f.EditProcod->SetText(QString::fromLatin1(produto));
        f.EditLPCod->SetText(QStringLiteral("5"));
        f.EditVlCompra->SetText(QStringLiteral("100,0000"));
        f.EditPercICMS->SetText(QStringLiteral("12"));
        f.EditPercMargemIdeal->SetText(QStringLiteral("38"));
        f.EditVlPrecoAtual->SetText(QStringLiteral("100,0000"));
        f.EditPercIRPJ->SetText(QStringLiteral("15"));
        f.Recalcula();
    }
};

TEST_F(FormPrecoItem, ShowsTheStAmountAndRateOfTheServerInTheFinalPrices)
{
    const struct {
        const char *produto, *stIdeal, *aliquota, *stAtual, *finalIdeal, *finalAtual;
    } casos[] = {
        // 200 x 1.4 x 20 % - 200 x 12 % = 32; at 100: 16.
        {"1", "32,0000", "20,00", "16,0000", "232,0000", "116,0000"},
        {"3", "0,0000", "0,00", "0,0000", "200,0000", "100,0000"},
    };
    // Product 1 gets a 20 % sale ST rate and product 3 gets none. The final price is the price
    // plus its ST: 200 + 32 and 100 + 16.
    for (const auto &c : casos) {
        TFormPrecoItem f;
        preenche(f, c.produto);
        EXPECT_EQ(f.EditPIVl->Text(), QStringLiteral("200,0000"));
        EXPECT_EQ(f.EditPIVlSTVenda->Text(), QString::fromLatin1(c.stIdeal)) << c.produto;
        EXPECT_EQ(f.EditPIPercSTVenda->Text(), QString::fromLatin1(c.aliquota)) << c.produto;
        EXPECT_EQ(f.EditPAVlSTVenda->Text(), QString::fromLatin1(c.stAtual)) << c.produto;
        EXPECT_EQ(f.EditPIVlPrecoFinal->Text(), QString::fromLatin1(c.finalIdeal)) << c.produto;
        EXPECT_EQ(f.EditPAVlPrecoFinal->Text(), QString::fromLatin1(c.finalAtual)) << c.produto;
    }
}

TEST_F(FormPrecoItem, IncomeTaxFallsOnTheMarginUnderRegimeOneAndOnThePriceOtherwise)
{
    const struct {
        int regime;
        const char *irpj;
    } casos[] = {{1, "11,4000"}, {2, "30,0000"}};  // 15 % of 76 (38 % of 200), or of 200
    for (const auto &c : casos) {
        // Each case rewrites the regime of company 10 before building a form, and both cases use
        // product 3.
        tdb.exec(QStringLiteral("update emp set empregtribcod = %1 where empparcod = 10").arg(c.regime));
        TFormPrecoItem f;
        preenche(f, "3");
        EXPECT_EQ(f.EditVlIRPJ->Text(), QString::fromLatin1(c.irpj)) << c.regime;
    }
}

TEST_F(FormPrecoItem, LastEntryOfTheProductInTheCurrentCompany)
{
    tdb.exec("insert into par (parcod, pardes) values (30, 'FORNECEDOR X')");
    // The row of company 11 has a later entry. It must be ignored, because the form reads only the
    // row of the current company, 10.
    tdb.exec("insert into est (estempparcod, estprocod, estdtultentr, estnfultentr, estserieultentr, "
             "estforparcodultentr) values (10, 1, '2026-11-05', 4711, '1', 30), (11, 1, '2026-12-01', 9, '2', 10)");
    TFormPrecoItem f;
    f.EditProcod->SetText(QStringLiteral("1"));
    f.CarregaUltimaEntrada();
    EXPECT_EQ(f.EditUltEntrData->Text(), QStringLiteral("05/11/2026"));
    EXPECT_EQ(f.EditUltEntrNFNum->Text(), QStringLiteral("4711"));
    EXPECT_EQ(f.EditUltEntrNFSerie->Text(), QStringLiteral("1"));
    EXPECT_EQ(f.EditUltEntrNFParCod->Text(), QStringLiteral("30"));
    // The supplier name comes from the party table through the code 30 stored with the entry.
    EXPECT_EQ(f.EditUltEntrPardes->Text(), QStringLiteral("FORNECEDOR X"));
}

TEST_F(FormPrecoItem, WithoutIbsSwitchTheFinalPriceCarriesNoIbs)
{
    TFormPrecoItem f;
    f.EditPercIBSMun->SetText(QStringLiteral("10"));
    preenche(f, "3");
    // The switch starts on, so the 10 % municipal IBS on 200 is already in the final price.
    // Turning it off drops the 20 and disables the rate field.
    EXPECT_EQ(f.EditPIVlPrecoFinal->Text(), QStringLiteral("220,0000"));
    f.cbCalcIBS->SetChecked(false);
    EXPECT_EQ(f.EditPIVlPrecoFinal->Text(), QStringLiteral("200,0000"));
    EXPECT_FALSE(f.EditPIPercIBSMun->isEnabled());

    // A simulation can be turned on after the values are filled, and it still disables OK and sets
    // the banner caption.
    f.DefineSimulacao(true);
    EXPECT_FALSE(f.bbOK->isEnabled());
    EXPECT_EQ(f.lbSimulacao->Caption(), QStringLiteral("**** MODO DE SIMULAÇÃO ****"));
}

TEST_F(FormPrecoItem, EffectiveIcmsIsWhatTheCreditLeavesOfTheIcms)
{
    // The credit lowers the accounting cost too: ideal price 2 x (100 - credit).
    const struct {
        const char *credito, *valor, *percentual;
    } casos[] = {
        {"30,0000", "0,0000", "0,00"},    // ICMS 16.80 below the credit
        {"10,0000", "11,6000", "6,44"},   // 21.60 - 10 over 180
        {"", "24,0000", "12,00"},         // no credit: the whole ICMS
    };
    // With a credit of 10, the accounting cost is 90 and the price is 180. ICMS is 12 % of 180 =
    // 21.60, less the credit = 11.60, which is 6.44 % of 180. With a credit of 30, the price is
    // 140 and ICMS is 16.80. That is below the credit, so the result is floored at 0 and does not
    // go negative.
    for (const auto &c : casos) {
        TFormPrecoItem f;
        f.EditFinalVlCredICMS->SetText(QString::fromLatin1(c.credito));
        preenche(f, "3");
        EXPECT_EQ(f.EditVlICMSEfet->Text(), QString::fromLatin1(c.valor)) << c.credito;
        EXPECT_EQ(f.EditPercICMSEfet->Text(), QString::fromLatin1(c.percentual)) << c.credito;
    }
}

TEST_F(FormPrecoItem, ValuesOnTheCurrentPriceLeaveTheIbsAtZero)
{
    TFormPrecoItem f;
    f.EditPercIBSMun->SetText(QStringLiteral("10"));
    f.EditPercIBSUF->SetText(QStringLiteral("4"));
    f.EditPercCBS->SetText(QStringLiteral("5"));
    preenche(f, "3");
    // On the ideal price of 200, ICMS is 24 and the municipal IBS is 20.
    EXPECT_EQ(f.EditVlICMS->Text(), QStringLiteral("24,0000"));
    EXPECT_EQ(f.EditVlIBSMun->Text(), QStringLiteral("20,0000"));
    // On the current price of 100, ICMS is halved to 12. Both IBS shares read zero even with their
    // switch on, while the CBS shows 5 % of 100. Turning CBS off zeroes it and disables its
    // current-price rate.
    f.rgAprValores->SetItemIndex(1);
    ASSERT_TRUE(f.cbCalcIBS->Checked());
    EXPECT_EQ(f.EditVlICMS->Text(), QStringLiteral("12,0000"));
    EXPECT_EQ(f.EditVlIBSMun->Text(), QStringLiteral("0,0000"));
    EXPECT_EQ(f.EditVlIBSUF->Text(), QStringLiteral("0,0000"));
    EXPECT_EQ(f.EditVlCBS->Text(), QStringLiteral("5,0000"));
    f.cbCalcCBS->SetChecked(false);
    EXPECT_EQ(f.EditVlCBS->Text(), QStringLiteral("0,0000"));
    EXPECT_FALSE(f.EditPAPercCBS->isEnabled());
}

TEST_F(FormPrecoItem, PricesBelowTheIdealShowInRedAndTheBarsAddUpToOneHundred)
{
    const struct {
        const char *atual;
        bool vermelho;
    } casos[] = {{"100,0000", true}, {"250,0000", false}};
    for (const auto &c : casos) {
        TFormPrecoItem f;
        preenche(f, "3");
        // The current price goes through the focus handlers so that the colours are recomputed
        // without a Recalcula.
        f.EditVlPrecoAtual->DoEnter();
        f.EditVlPrecoAtual->SetText(QString::fromLatin1(c.atual));
        f.EditVlPrecoAtual->DoExit();
        // At 100 the price is below the ideal of 200, so the price, its margin and its markup all
        // turn red. At 250 none of them do.
        for (TEdit *e : {f.EditVlPrecoAtual, f.EditPAPercMargem, f.EditPAPercMark})
            EXPECT_EQ(e->styleSheet().contains(QLatin1String("red")), c.vermelho)
                << e->objectName().toStdString() << " " << c.atual;
        // The distribution and the middle bar both follow the ideal margin of 38, whatever the
        // current price.
        EXPECT_EQ(f.DistribuicaoMargem().toString(), QStringLiteral("38"));
        QBarSet *barras = barrasDistribuicao(f);
        ASSERT_NE(barras, nullptr);
        EXPECT_NEAR(barras->at(0) + barras->at(1) + barras->at(2), 100.0, 1e-9);
        EXPECT_NEAR(barras->at(1), 38.0, 1e-9);
    }
}

TEST_F(FormPrecoItem, InfoButtonsTellTheIcmsFigures)
{
    TFormPrecoItem f;
    // A credit of 10 lowers the ideal price to 180, and the figures shown below come from that
    // price.
    f.EditFinalVlCredICMS->SetText(QStringLiteral("10,0000"));
    f.EditFinalPercCredICMSEfet->SetText(QStringLiteral("9,00"));
    f.EditFinalVlCredICMSEfet->SetText(QStringLiteral("9,0000"));
    f.EditPercICMSOrig->SetText(QStringLiteral("18"));
    preenche(f, "3");
    const struct {
        TButton *botao;
        const char *texto;
    } casos[] = {
        {f.bbInfoICMSEfet, "** Valores efetivos considerando beneficios e descontando o crédito de ICMS\n"
                           " - Aliq.: 6,44\n - Vl.: 11,6000"},
        {f.bbInfoCredICMSEfet, "** Valor referente ao Cred. de ICMS:\n - Aliq.: 9,00\n - Vl.: 9,0000"},
        {f.bbInfoICMSOrig, "** Valor referente ao ICMS de:\n - Aliq.: 18\n - Vl.: 32,4000"},
    };
    // Each box is answered with "&OK" and must be the only box shown, with flags 8. The original
    // ICMS is 18 % of 180 = 32.40. The effective figures are those of the effective-ICMS case.
    for (const auto &c : casos) {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        c.botao->Click();
        ASSERT_EQ(script.shown().size(), 1u) << c.texto;
        EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.texto));
        EXPECT_EQ(script.last().flags, 8);
    }

    // A cost-mode button only says how the supplier cost is kept.
    f.bbValorFPEFrete->Click();
    EXPECT_EQ(f.bbValorFPEFrete->Caption(), QStringLiteral("$"));
    f.bbValorFPEFrete->Click();
    EXPECT_EQ(f.bbValorFPEFrete->Caption(), QStringLiteral("%"));
    EXPECT_EQ(f.EditPIVl->Text(), QStringLiteral("180,0000"));
}

TEST(FormPrecoItemTeclado, TypedFiguresTakeOnlyNumbers)
{
    TFormPrecoItem f;
    for (TEdit *e : {f.EditVlCompra, f.EditVlFreteNFEntrada, f.EditPercComissao, f.EditPercMargemIdeal,
                     f.EditPercIRPJ, f.EditVlPrecoAtual, f.EditPercDesc}) {
        // Each listed edit must have a key-press handler. A missing handler fails the whole test
        // here, before the key is called.
        ASSERT_TRUE(e->OnKeyPress) << e->objectName().toStdString();
        for (const auto &[tecla, passa] : {std::pair{QChar(u'a'), false}, std::pair{QChar(u'7'), true}}) {
            QChar k = tecla;
            // The key is passed by reference. A changed character means the handler rejected it,
            // so 'a' must change and '7' must come back unchanged.
            e->OnKeyPress(e, k);
            EXPECT_EQ(k == tecla, passa) << e->objectName().toStdString() << " " << tecla.toLatin1();
        }
    }
}

} // namespace
