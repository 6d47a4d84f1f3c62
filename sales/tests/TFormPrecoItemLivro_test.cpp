// The price composition dialog of a book row, headless.

#include "sales/pricing/TFormPrecoItemLivro.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "sales/tests/ApoioPreco.h"
#include "tests/support/QtPrinters.h"

#include <QBarSet>

#include <gtest/gtest.h>

namespace {

// Same helper as the income-statement test: the edit's enter and exit handlers run around the new
// text.
void digita(TEdit *e, const char *texto)
{
    e->DoEnter();
    e->SetText(QString::fromUtf8(texto));
    e->DoExit();
}

TEST(FormPrecoItemLivro, TypingAPercentageOrAValueFillsTheOther)
{
    TFormPrecoItemLivro f;
    f.EditVlCompra->SetText(QStringLiteral("100,0000"));
    // 5 % of a purchase value of 100 fills in 5. Typing 7 in the amount field then turns the
    // percentage into 7 % the other way.
    digita(f.EditPercFreteNFEntrada, "5");
    EXPECT_EQ(f.EditVlFreteNFEntrada->Text(), QStringLiteral("5,0000"));
    digita(f.EditVlFreteNFEntrada, "7");
    EXPECT_EQ(f.EditPercFreteNFEntrada->Text(), QStringLiteral("7,00"));
    // The freight enters the purchase cost at once.
    EXPECT_EQ(f.EditCustoCompra->Text(), QStringLiteral("107,0000"));

    // With a purchase value of 0, the percentage reads 0,00 and is not divided by zero.
    f.EditVlCompra->SetText(QStringLiteral("0"));
    digita(f.EditVlIPIEntrada, "3");
    EXPECT_EQ(f.EditPercIPIEntrada->Text(), QStringLiteral("0,00"));
}

TEST(FormPrecoItemLivro, DoublingThePurchaseValueDoublesEveryEntryValue)
{
    TFormPrecoItemLivro f;
    f.EditVlCompra->SetText(QStringLiteral("100,0000"));
    // Each row pairs a percentage edit with its amount edit, and the same order is used both to
    // type the values and to check them.
    TEdit *const entrada[][2] = {
        {f.EditPercFreteNFEntrada, f.EditVlFreteNFEntrada}, {f.EditPercIPIEntrada, f.EditVlIPIEntrada},
        {f.EditPercST, f.EditVlST}, {f.EditPercOutrasDespEntrada, f.EditVlOutrasDespEntrada},
        {f.EditPercOutrasDespCompra, f.EditVlOutrasDespCompra}, {f.EditPercNFDesc, f.EditVlNFDesc},
        {f.EditPercCredICMS, f.EditVlCredICMS}, {f.EditPercBenefICMS, f.EditVlBenefICMS},
        {f.EditPercCredPisCofins, f.EditVlCredPisCofins}};
    int n = 1;
    // Percentage n goes into the n-th pair, so 100 gives an amount of n for each.
    for (auto &par : entrada)
        digita(par[0], QByteArray::number(n++).constData());
    digita(f.EditVlCompra, "200,0000");
    n = 1;
    for (auto &par : entrada) {
        // The percentage keeps the bare text as typed (e.g. "3"). The amount is rebuilt from it on
        // the doubled purchase value: n % of 200 = 2n.
        EXPECT_EQ(par[0]->Text(), QString::number(n)) << par[0]->objectName().toStdString();
        EXPECT_EQ(par[1]->Text(), QStringLiteral("%1,0000").arg(2 * n)) << par[1]->objectName().toStdString();
        ++n;
    }
}

TEST(FormPrecoItemLivro, MarkupDrivesTheIdealPriceAndTheBarsAddUpToOneHundred)
{
    TFormPrecoItemLivro f;
    f.EditVlCompra->SetText(QStringLiteral("80,0000"));
    f.EditPercICMS->SetText(QStringLiteral("12"));
    f.EditPercPis->SetText(QStringLiteral("1,65"));
    f.EditPercCofins->SetText(QStringLiteral("7,6"));
    f.EditVlCredICMS->SetText(QStringLiteral("10,0000"));
    f.cbAproveitaCredPisCofins->SetChecked(false);
    // A 50 % markup on the purchase value of 80 gives an ideal price of 120.
    digita(f.EditPercMarkupIdeal, "50");
    EXPECT_EQ(f.EditVlPrecoIdealMG->Text(), QStringLiteral("120,0000"));
    const struct {
        const char *margem, *stp;
    } casos[] = {{"10", "5"}, {"0", "0"}, {"33,33", "41,27"}, {"-5", "20"}};
    for (const auto &c : casos) {
        f.EditPercDespFixa->SetText(QString::fromUtf8(c.stp));
        digita(f.EditPercMargemIdeal, c.margem);
        // The margin distribution is compared with the typed margin after its decimal comma is
        // changed to a dot, so "33,33" must equal 33.33.
        EXPECT_EQ(f.DistribuicaoMargem().toString(), kv::Decimal::fromString(QString::fromUtf8(c.margem).replace(
                                                          QLatin1Char(','), QLatin1Char('.'))).toString());
        QBarSet *barras = barrasDistribuicao(f);
        ASSERT_NE(barras, nullptr);
        ASSERT_EQ(barras->count(), 3);
        EXPECT_NEAR(barras->at(0) + barras->at(1) + barras->at(2), 100.0, 1e-9) << c.margem;
    }
    // "Preço Atual" with no current price: every deduction value is 0.
    f.rgAprValores->SetItemIndex(2);
    EXPECT_EQ(f.EditVlICMS->Text(), QStringLiteral("0,0000"));
    EXPECT_EQ(f.EditVlSTP->Text(), QStringLiteral("0,0000"));
}

TEST(FormPrecoItemLivro, OnlyOkAppliesTheValues)
{
    TFormPrecoItemLivro f;
    // bbOK sets the result to 1 and BitBtn1 sets it back to 0.
    f.bbOK->Click();
    EXPECT_EQ(f.Resultado, 1);
    f.BitBtn1->Click();
    EXPECT_EQ(f.Resultado, 0);

    // Typing and closing through the window frame applies nothing.
    TFormPrecoItemLivro moldura;
    moldura.EditVlCompra->SetText(QStringLiteral("10"));
    digita(moldura.EditPercFreteNFEntrada, "5");
    // Closing through the window frame leaves the result at 0, even after a value has been typed
    // through the handlers.
    moldura.close();
    EXPECT_EQ(moldura.Resultado, 0);

    TFormPrecoItemLivro esc;
    // Esc resets a result that is already 1 back to 0, and it does so without asking when there is
    // no simulation.
    esc.Resultado = 1;  // as if accepted before; Esc withdraws it
    quint16 tecla = VK_ESCAPE;
    esc.OnKeyDown(&esc, tecla, TShiftState());
    EXPECT_EQ(esc.Resultado, 0);

    TFormPrecoItemLivro simulacao;
    simulacao.DefineSimulacao(true);
    // A simulation disables OK and shows its banner caption.
    EXPECT_FALSE(simulacao.bbOK->isEnabled());
    EXPECT_FALSE(simulacao.lbSimulacao->isHidden());
    EXPECT_EQ(simulacao.lbSimulacao->Caption(), QStringLiteral("**** SIMULAÇÃO ****"));
}

TEST(FormPrecoItemLivro, EscAsksBeforeDroppingWhatWasTypedInASimulation)
{
    auto tecla = [](TFormPrecoItemLivro &f, quint16 k) { f.OnKeyDown(&f, k, TShiftState()); };
    const struct {
        bool simulacao, digitou;
        // A null answer means no question box may appear. The shown() count at 406 checks this.
        const char *resposta;  // null: no question expected
        bool fecha;
    } casos[] = {
        {true, true, "&Não", false},
        {true, true, "&Sim", true},
        {true, false, nullptr, true},
        {false, true, nullptr, true},
    };
    for (const auto &c : casos) {
        TFormPrecoItemLivro f;
        f.DefineSimulacao(c.simulacao);
        // The form is shown so that isVisible can tell whether Esc closed it.
        f.Show();
        // Starting at 1 lets the check below tell a withdrawn result from a kept one.
        f.Resultado = 1;
        if (c.digitou)
            tecla(f, '5');
        kv::ModalScript script;
        if (c.resposta)
            script.press(QString::fromUtf8(c.resposta));
        tecla(f, VK_ESCAPE);
        ASSERT_EQ(script.shown().size(), c.resposta ? 1u : 0u) << c.simulacao << c.digitou;
        if (c.resposta) {
            // The question is the part of the box text after its first line. Flags 16 are compared
            // as the box type.
            EXPECT_EQ(script.last().text.section(QLatin1Char('\n'), 1),
                      QStringLiteral("Deseja realmente desistir da operação?"));
            EXPECT_EQ(script.last().flags, 16);
        }
        // "&Não" keeps the form open with its result. Every other case closes it and clears the
        // result.
        EXPECT_EQ(f.isVisible(), !c.fecha) << c.simulacao << c.digitou;
        EXPECT_EQ(f.Resultado, c.fecha ? 0 : 1) << c.simulacao << c.digitou;
    }
}

} // namespace
