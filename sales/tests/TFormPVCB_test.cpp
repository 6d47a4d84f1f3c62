// The basket order screen as a user drives it: a new order started for the
// logged seller, the customer taken (and refused when blocked for an overdue
// instalment, with the analysis window), the basket typed by code, priced,
// discounted and added, the order saved and shown with its code; the screen
// opened from the menu's registration with its channel, and the product
// search mode kept for the next opening; the payment plan held to the
// customer's unless the company lets sellers change it, and Esc asking the
// common question before it cancels.

#include "core/TRegistroWindows.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/RegistroVendas.h"
#include "sales/baskets/TFormPVCB.h"
#include "sales/tests/ApoioPedidoCesta.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Drives the basket order screen as a clerk would, opened through the screen registry with channel
// BL. The tests cover a new order filled from customer and basket and then saved; numeric fields
// typed key by key; a customer blocked for an overdue instalment; the product search mode
// remembered in the registry; closing and Esc cancelling; and whether the payment plan can be
// edited, per company setting. AbrirAnaliseCliente is a static hook that tests set to capture
// analysis requests, and the destructor clears it together with the registry and the global
// screen.
struct TelaPVCB : ::testing::Test, kv::test::BancoPedidoCesta {
    TelaPVCB() { kv::RegistraTelasVendas(); }
    ~TelaPVCB() override
    {
        delete FormPVCB;
        // The hook may capture a test's locals by reference, so it must not outlive the test.
        TFormPVCB::AbrirAnaliseCliente = nullptr;
        kv::LimpaRegistroTelas();
    }
    TFormPVCB *abre()
    {
        kv::MostraTela(QStringLiteral("TFormPVCB"), QStringLiteral("BL"));
        kv::test::showActive(FormPVCB);
        return FormPVCB;
    }
    // The customer typed and the field left.
    static void cliente(TFormPVCB *f, const char *codigo)
    {
        f->DBEdit4->SetText(QString::fromLatin1(codigo));
        f->bbCli->OnClick(f->DBEdit4);
    }
    static QString texto(const kv::ModalScript &s) { return s.last().text.section(QLatin1Char('\n'), 1, -1); }
};

TEST_F(TelaPVCB, ANewOrderIsTypedDiscountedAndSaved)
{
    TFormPVCB *f = abre();
    EXPECT_EQ(f->Canal(), "BL");
    // Before any order the subtotal reads zero, in the comma-decimal format.
    EXPECT_EQ(f->EditSubTotal->Text(), "0,00");
    f->tbNovo->Click();
    ASSERT_EQ(f->EstadoPedido(), TFormPVCB::Estado::Inserindo);
    // A new order is filled from the logged user: the seller's code and name.
    EXPECT_EQ(f->DBEdit1->Text(), "77");
    EXPECT_EQ(f->EditRCADes->Text(), "ANA VENDEDORA");
    EXPECT_EQ(f->DBEdit8->Text(), "213");
    // The customer brings its plan, collection type, available limit and price list.
    cliente(f, "50");
    EXPECT_EQ(f->EditCliDes->Text(), "MERCADO AZUL");
    EXPECT_EQ(f->DBEdit6->Text(), "3");
    EXPECT_EQ(f->DBEdit7->Text(), "2");
    EXPECT_EQ(f->EditLimDispDes->Text(), "1.000,00");
    EXPECT_EQ(f->Editlpcod->Text(), "5");

    f->EditProCod->SetText(QStringLiteral("9001"));
    // ProdutoSaida looks up the typed basket and fills in its name, its price and the CB initials.
    f->ProdutoSaida();
    EXPECT_EQ(f->EditProDes->Text(), "CESTA UM");
    EXPECT_EQ(f->EditVlProduto->Text(), "100,00");
    EXPECT_EQ(f->EditAppSigla->Text(), "CB");
    // A sale value of 90 against a price of 100 shows a 10% discount.
    f->EditVlVenda->SetText(QStringLiteral("90"));
    f->EditVlVenda->OnExit(f->EditVlVenda);
    EXPECT_EQ(f->EditPercDescAplicado->Text(), "10,00");
    f->EditQtde->SetText(QStringLiteral("2"));
    // Two baskets at 90 give a subtotal of 180. The grid's 11,11 equals (100 − 90) / 90 in
    // percent, and the basket's three components make three rows and three items.
    f->AdicionaCesta();
    ASSERT_EQ(f->Pedido().cestas.size(), 1);
    EXPECT_EQ(f->DBGrid2->Cells(7, 0), "11,11");
    EXPECT_EQ(f->EditSubTotal->Text(), "180,00");
    EXPECT_EQ(f->DBGridComponentes->RowCount(), 3);
    EXPECT_EQ(f->EditNumItens->Text(), "3");
    {
        // A second basket is refused.
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->EditProCod->SetText(QStringLiteral("600"));
        f->ProdutoSaida();
        f->EditQtde->SetText(QStringLiteral("1"));
        f->AdicionaCesta();
        EXPECT_EQ(texto(script), "O pedido cesta Básica pode possuir apenas uma cesta.");
    }
    // A value discount of 18 on 180 is shown as 10%, and 180 − 18 leaves a total of 162.
    f->EditDescValor->SetText(QStringLiteral("18"));
    f->AplicaDescontoValor();
    EXPECT_EQ(f->EditVlDesc->Text(), "10,00");
    EXPECT_EQ(f->EditTotal->Text(), "162,00");
    f->tbGravar->Click();
    ASSERT_EQ(f->EstadoPedido(), TFormPVCB::Estado::Navegando);
    const QString codigo = noBanco("select pvcod from pv");
    EXPECT_EQ(f->PanelCodigo->Caption(), " Código => " + codigo);
    // The stored order keeps the total 162 and the discount 18, with one item line per component.
    EXPECT_EQ(noBanco("select trim_scale(pvvltotal) || '|' || trim_scale(pvvldesc) from pv"), "162|18");
    EXPECT_EQ(noBanco("select count(*) from pvi"), "3");
    EXPECT_EQ(f->EditTotal->Text(), "162,00");
}

// Every value and quantity typed on the order, as a clerk types a decimal: a
// point is the decimal comma, never dropped ("17.5" read as 175 in the sale
// value, a discount, the freight or the insurance).
TEST_F(TelaPVCB, AValueTypedWithAPointKeepsItsDecimalSeparator)
{
    TFormPVCB *f = abre();
    f->tbNovo->Click();
    ASSERT_EQ(f->EstadoPedido(), TFormPVCB::Estado::Inserindo);
    const struct {
        TEdit *campo;
        const char *nome;
    } campos[] = {
        {f->EditVlVenda, "sale value"},   {f->EditPercDescAplicado, "discount applied"},
        {f->EditQtde, "quantity"},        {f->EditVlDesc, "order discount %"},
        {f->EditDescValor, "order discount value"}, {f->EditFrete, "freight"},
        {f->EditSeguro, "insurance"},     {f->EditIndice, "index"},
    };
    // Each field is tried with a point and with a comma, and both must end as 17,5.
    for (const auto &c : campos) {
        for (const char *digitado : {"17.5", "17,5"}) {
            SCOPED_TRACE(std::string(c.nome) + " " + digitado);
            // Cleared first so each run starts typing into an empty field.
            c.campo->SetText(QString());
            c.campo->SetFocus();
            // Typing goes to the focused widget, so focus must really be there.
            ASSERT_TRUE(c.campo->Focused());
            kv::test::type(QString::fromLatin1(digitado));
            EXPECT_EQ(c.campo->Text(), "17,5");
            c.campo->SetText(QString());
        }
    }
}

TEST_F(TelaPVCB, ACustomerOverdueWithoutNegotiationIsRefusedAndAnalysed)
{
    // Customer 51 is blocked automatically and has an open receivable ten days overdue.
    tdb.exec("update cli set clibloqauto = 'S' where cliparcod = 51;"
             "insert into doc (doccod, docempparcod, docdevparcod, doctipo, docsta, docdvenc, docv, doctccod) values "
             "(1, 10, 51, 'CRC', 'AB', current_date - 10, 50, 3)");
    int analisado = 0;
    TFormPVCB::AbrirAnaliseCliente = [&](int c) { analisado = c; };
    TFormPVCB *f = abre();
    f->tbNovo->Click();
    f->DBEdit1->SetText(QStringLiteral("78"));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        cliente(f, "51");
        EXPECT_EQ(texto(script), "Recepção de Pedido bloqueada automaticamente devido parcela em atraso. Verifique a "
                                 "movimentação do cliente.");
    }
    // The refusal opens the analysis for 51 and clears the customer fields.
    EXPECT_EQ(analisado, 51);
    EXPECT_EQ(f->DBEdit4->Text(), "");
    EXPECT_EQ(f->EditCliDes->Text(), "");
    // With negotiation allowed, a yes takes him.
    tdb.exec("update cli set clinegociacao = 'S' where cliparcod = 51");
    analisado = 0;
    {
        kv::ModalScript script;
        // Once negotiation is allowed, Yes to the question accepts the customer, and no analysis
        // opens.
        script.press(QStringLiteral("&Sim"));
        cliente(f, "51");
    }
    EXPECT_EQ(analisado, 0);
    EXPECT_EQ(f->EditCliDes->Text(), "JOAO DA SILVA");
}

TEST_F(TelaPVCB, TheProductSearchModeIsKeptForTheNextOpening)
{
    // The registry key holds the search button's caption, which is the mode itself.
    GravaRegistro(QStringLiteral("pv_bbpro_Caption"), QStringLiteral("Pro."));
    TFormPVCB *f = abre();
    EXPECT_EQ(f->bbPro->Caption(), "Pro.");
    f->AvancaModoBusca();
    EXPECT_EQ(f->bbPro->Caption(), "Ref.");
    // Deleting the screen writes its caption back to the registry.
    delete FormPVCB;
    EXPECT_EQ(LeRegistro(QStringLiteral("pv_bbpro_Caption")), "Ref.");
    f = abre();
    EXPECT_EQ(f->bbPro->Caption(), "Ref.");
    // From "Ref." two more steps come back to "Pro.", so the modes cycle in three steps.
    f->AvancaModoBusca();
    f->AvancaModoBusca();
    EXPECT_EQ(f->bbPro->Caption(), "Pro.");
}

TEST_F(TelaPVCB, ClosingAnUnsavedNewOrderWithoutSavingLeavesNothing)
{
    TFormPVCB *f = abre();
    f->tbNovo->Click();
    cliente(f, "50");
    kv::ModalScript script;
    // No to the closing question drops the unsaved order.
    script.press(QStringLiteral("&Não"));
    f->Close();
    // Neither an order header nor a basket line is left.
    EXPECT_EQ(noBanco("select (select count(*) from pv) + (select count(*) from pvicb)"), "0");
}

TEST_F(TelaPVCB, ThePlanComesFromTheCustomerUnlessTheCompanyLetsSellersChangeIt)
{
    const struct {
        const char *alteraPP;
        bool alteravel;
    } casos[] = {{"N", false}, {"S", true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.alteraPP);
        // conf_altera_pp of company 10 decides whether the customer's plan can be changed.
        tdb.exec(QStringLiteral("update conf set conf_altera_pp = '%1' where confempparcod = 10").arg(c.alteraPP));
        TFormPVCB *f = abre();
        f->tbNovo->Click();
        cliente(f, "50");
        ASSERT_EQ(f->DBEdit7->Text(), "2");
        EXPECT_EQ(f->bbPP->Enabled(), c.alteravel);
        EXPECT_EQ(f->DBEdit7->ReadOnly(), !c.alteravel);
        // The seller types another plan over the customer's.
        f->DBEdit7->SetFocus();
        f->DBEdit7->SelectAll();
        // A real key press: a read-only field keeps the customer's plan 2.
        kv::test::key(Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
        EXPECT_EQ(f->DBEdit7->Text(), c.alteravel ? "9" : "2");
        // Deleted at the end of each round, so the next abre() builds a screen that reads the new
        // setting.
        delete FormPVCB;
    }
}

TEST_F(TelaPVCB, EscAsksTheCommonQuestionAndCancelsOnlyOnYes)
{
    TFormPVCB *f = abre();
    f->tbNovo->Click();
    cliente(f, "50");
    f->DBEdit6->SetFocus();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        // Esc in a field asks exactly one question; No keeps the insert and the customer.
        kv::test::key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(texto(script), "Deseja realmente desistir da operação?");
        EXPECT_EQ(f->EstadoPedido(), TFormPVCB::Estado::Inserindo);
        EXPECT_EQ(f->DBEdit4->Text(), "50");
    }
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    // Yes cancels the insert, and nothing is stored.
    kv::test::key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    EXPECT_EQ(f->EstadoPedido(), TFormPVCB::Estado::Navegando);
    EXPECT_EQ(noBanco("select count(*) from pv"), "0");
}

} // namespace
