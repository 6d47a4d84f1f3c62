// The basket order screen's actions as a user drives them: a new order
// imported from a produced proposal and saved with its production order, the
// import refused for a customer without main representative, and the
// alteration, deletion, map and reservation buttons on a stored order.

#include "core/RotinasDesktop.h"
#include "core/tests/ApoioBusca.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/RegistroVendas.h"
#include "sales/baskets/TFormPVCB.h"
#include "sales/tests/ApoioPedidoCesta.h"
#include "shell/RegistroTelas.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Drives the basket order screen through its registered entry, with channel BL, and checks what
// its toolbar buttons do on screen and in the database. The fixture seeds a produced proposal with
// its production order and component lines, and sets the report server settings of company 10.
// Every address the screen would open is captured through AbreEnderecoHook instead. Screen
// registration, the hook and the global FormPVCB are all torn down in the destructor, and dialog
// answers are scripted with ModalScript before each click.
struct AcoesTelaPVCB : ::testing::Test, kv::test::BancoPedidoCesta {
    QList<QUrl> abertos;
    AcoesTelaPVCB()
    {
        // MostraTela finds TFormPVCB by name only after the sales screens are registered;
        // LimpaRegistroTelas undoes this in the destructor.
        kv::RegistraTelasVendas();
        // Proposal 40 of customer 50 for the basket 9001, produced as 10
        // baskets by production order 300.
        tdb.exec("insert into cbprop (cbpropcod, cbpropsta, cbpropcliparcod, cbpropplpgcod, cbproptccod, "
                 "cbpropcbprocod, cbpropvl, cbpropvlven, cbproppercdesc, cbpropcadusuparcod, cbpropobs, cbpropobssep, "
                 "cbpropobsnf) values (40, 'A', 50, 2, 3, 9001, 100, 90, 10, 78, 'OBS PEDIDO', 'OBS MAPA', "
                 "'OBS NOTA');"
                 "insert into op (opcod, opempparcod, opsta, opcadhorario, opcbpropcod) values "
                 "(300, 10, 'PD', '2026-05-01 08:00', 40);"
                 "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (300, 9001, 10, 10);"
                 "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpvl, opimppercdesc, "
                 "opimpvlven) values (300, 9001, 501, 2, 10, 0, 10), (300, 9001, 502, 1, 20, 0, 20), "
                 "(300, 9001, 503, 3, 15, 0, 15);"
                 "update conf set conf_jasper_ip = 'rel', conf_jasper_porta = '8080', conf_jasper_banco = 'kv' "
                 "where confempparcod = 10");
        // Collects addresses instead of opening them; the map test reads the single one recorded
        // here.
        kv::AbreEnderecoHook = [this](const QUrl &u) { abertos << u; };
    }
    ~AcoesTelaPVCB() override
    {
        // FormPVCB is the global the registry's opening fills; deleting it lets the next abre()
        // build a fresh screen.
        delete FormPVCB;
        kv::AbreEnderecoHook = {};
        kv::LimpaRegistroTelas();
    }
    TFormPVCB *abre()
    {
        // Opens the screen by name with channel BL, as a menu entry would, then reads the global
        // it set.
        kv::MostraTela(QStringLiteral("TFormPVCB"), QStringLiteral("BL"));
        kv::test::showActive(FormPVCB);
        return FormPVCB;
    }
    // Keeps the text after the first line of the last dialog shown, the part the tests compare.
    static QString texto(const kv::ModalScript &s) { return s.last().text.section(QLatin1Char('\n'), 1, -1); }
};

TEST_F(AcoesTelaPVCB, AProducedProposalFillsANewOrderThatSavesWithItsProductionOrder)
{
    TFormPVCB *f = abre();
    ASSERT_TRUE(f->tbImportarOP->Enabled());
    {
        kv::ModalScript script;
        // The search dialog is answered by picking production order 300.
        script.answer(apoiobusca::escolhe(QStringLiteral("OP"), 300));
        f->tbImportarOP->Click();
    }
    ASSERT_EQ(f->EstadoPedido(), TFormPVCB::Estado::Inserindo);
    EXPECT_EQ(f->DBEdit1->Text(), "77");
    EXPECT_EQ(f->DBEdit4->Text(), "50");
    EXPECT_EQ(f->DBEdit6->Text(), "3");
    EXPECT_EQ(f->DBEdit7->Text(), "2");
    EXPECT_EQ(f->MemoObsPed->Text(), "OBS PEDIDO");
    EXPECT_EQ(f->MemoObsMapa->Text(), "OBS MAPA");
    EXPECT_EQ(f->MemoObsNF->Text(), "OBS NOTA");
    EXPECT_EQ(f->EditOP->Text(), "300");
    EXPECT_EQ(f->EditProposta->Text(), "40");
    // One basket of product 9001: quantity 10 from the production order's item and sale value 90
    // from the proposal's cbpropvlven.
    ASSERT_EQ(f->Pedido().cestas.size(), 1);
    EXPECT_EQ(f->Pedido().cestas[0].produto, 9001);
    EXPECT_EQ(f->Pedido().cestas[0].qtde, kv::Decimal(10));
    EXPECT_EQ(f->Pedido().cestas[0].vlven, kv::Decimal(90));
    EXPECT_EQ(f->Pedido().producao, 300);

    f->tbGravar->Click();
    ASSERT_EQ(f->EstadoPedido(), TFormPVCB::Estado::Navegando);
    // The stored total is 10 baskets × 90 = 900, and the order keeps its link to production order
    // 300.
    EXPECT_EQ(noBanco("select pvcbopcod || '|' || trim_scale(pvvltotal) from pv"), "300|900");

    // Sold, it is no longer offered: the chooser finds nothing.
    kv::ModalScript script;
    // Only an OK is scripted: the chooser shows a single message and the screen stays browsing, so
    // production order 300 is no longer offered once it has been sold.
    script.press(QStringLiteral("&OK"));
    f->tbImportarOP->Click();
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(f->EstadoPedido(), TFormPVCB::Estado::Navegando);
}

TEST_F(AcoesTelaPVCB, ACustomerWithoutMainRepresentativeCancelsTheImport)
{
    // With no main representative for customer 50, the import stops after the production order is
    // chosen.
    tdb.exec("update cli set clircaparcod = null where cliparcod = 50");
    TFormPVCB *f = abre();
    kv::ModalScript script;
    script.answer(apoiobusca::escolhe(QStringLiteral("OP"), 300));
    script.press(QStringLiteral("&OK"));
    f->tbImportarOP->Click();
    EXPECT_EQ(texto(script), "RCA principal não informado no cadastro do cliente.");
    EXPECT_EQ(f->EstadoPedido(), TFormPVCB::Estado::Navegando);
    // The refusal leaves the customer field empty and stores no order.
    EXPECT_EQ(f->DBEdit4->Text(), "");
    EXPECT_EQ(noBanco("select count(*) from pv"), "0");
}

TEST_F(AcoesTelaPVCB, StoredOrderButtonsAlterDeleteMapAndReserve)
{
    kv::ObservacoesPedidoCesta lembradas;
    // The order is stored directly, without the screen, and then loaded by its code.
    const int codigo = kv::GravaPedidoCesta(pedido(), lembradas, this);
    TFormPVCB *f = abre();
    f->CarregaPedido(codigo);
    for (TToolButton *b : {f->tbAlterar, f->tbExcluir, f->tbImprimir, f->tbMapear, f->tbReservar})
        EXPECT_TRUE(b->Enabled()) << b->objectName().toStdString();

    // Mapping opens one report address built from the company's report settings and moves the
    // status to MP.
    f->tbMapear->Click();
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0].toString(),
              "http://rel:8080/wc_jr/gerar_relatorio?db=kv&formato=pdf&relatorio=wc_mapa_sep_pv_balcao&P_CAR=0");
    EXPECT_EQ(noBanco("select pvsta from pv"), "MP");
    // Reloaded so the screen sees MP; a mapped order then refuses alteration.
    f->CarregaPedido(codigo);
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->tbAlterar->Click();
        EXPECT_EQ(texto(script), "Pedido não pode ser alterado!");
        EXPECT_EQ(f->EstadoPedido(), TFormPVCB::Estado::Navegando);
    }
    {
        // Deletion asks first; a no keeps the order.
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        f->tbExcluir->Click();
        EXPECT_EQ(texto(script), "Tem certeza que deseja excluir esse pedido?");
        // Answering No leaves the stored order and its status untouched.
        EXPECT_EQ(noBanco("select pvsta from pv"), "MP");
    }
    {
        // Without the reservation host the request says so.
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->tbReservar->Click();
        EXPECT_TRUE(texto(script).startsWith("O servidor de reservas do balcão não está configurado")) << texto(script).toStdString();
    }
    // Once invoiced, the order refuses both deletion and mapping.
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'FT'");
    f->CarregaPedido(codigo);
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->tbExcluir->Click();
        EXPECT_EQ(texto(script), "Não é permitido excluir pedido já faturado.");
        script.press(QStringLiteral("&OK"));
        f->tbMapear->Click();
        EXPECT_EQ(texto(script), "Pedido não pode ser mapeado!");
    }
    // The refused map opened no address beyond the first.
    EXPECT_EQ(abertos.size(), 1);
}

} // namespace
