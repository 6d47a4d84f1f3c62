// The order divergence screen, driven as the dispatcher of a company that
// separates by order does: an order in separation found by its customer, the
// loaded quantities and lots typed, and the save with its lot check, its
// failure and the order's loaded value.

#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/RegistroCarregamento.h"
#include "logistics/loading/TFormDivPV.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

// Order 1 of customer 100 in separation attends 10 of product 1 at 5.00 and
// 6 of product 2 at 2.00, the latter in lots 7001 (4) and 7002 (2). Order 4
// of customer 101 is still pending ('AP').
struct TelaDivPV : ::testing::Test, kv::test::BancoDeTela {
    // Builds the loading base and logs in as user 3 of company 1. It turns on order mapping, gives
    // customer 100 its document number and creates orders 1 and 4 with the lotted item. Once
    // MostraTela has opened the screen by name, it takes FormDivPV as form.
    TelaDivPV()
    {
        kv::test::CriaBaseCarregamento(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        // The digits 12345678901 come back on screen as 123.456.789-01 in the first test.
        tdb.exec("update conf set confmappv = 'S'; update par set parcnpjcpf = '12345678901' where parcod = 100");
        kv::test::CriaPedido(tdb, 1, 100, 10, 5, 1, QStringLiteral("pvsta = 'MP'"));
        kv::test::CriaPedido(tdb, 4, 101, 3, 5, 1, QStringLiteral("pvsta = 'AP'"));
        kv::test::CriaItemComLotes(tdb);
        // The screens are registered before MostraTela is asked for one by name.
        kv::RegistraTelasCarregamento();
        kv::MostraTela(QStringLiteral("TFormDivPV"));
        form = FormDivPV;
        kv::test::showActive(form);
    }
    ~TelaDivPV() override
    {
        // The global form is deleted before the registry is cleared. Company and user go back to 0
        // so no later test inherits this login.
        delete FormDivPV;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    void busca()
    {
        // The script answers the search dialog opened by tbBuscar by picking pvcod 1, and lives
        // only for this click.
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("pvcod"), 1));
        form->tbBuscar->Click();
    }
    // Sets the loaded quantity of the product's item; the messages shown.
    QStringList item(int produto, int qtde)
    {
        // Any message raised while posting is dismissed with OK. The texts returned drop each
        // message's first line, so a refused 11 gives just the cap sentence.
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_TRUE(form->QueryPVI.Locate(QStringLiteral("pviprocod"), produto));
        form->QueryPVI.Edit();
        form->QueryPVI.FieldByName(QStringLiteral("pviqtdeatecar"))->SetAsInteger(qtde);
        // A rejected value ends the Post in EAbort after its message. Cancel puts the row back to
        // its last posted quantity and out of edit, so the next call can Edit again.
        try {
            form->QueryPVI.Post();
        } catch (const EAbort &) {
            form->QueryPVI.Cancel();
        }
        QStringList textos;
        for (const auto &m : script.shown())
            textos << m.text.section(QLatin1Char('\n'), 1);
        return textos;
    }
    // Saves, confirming; the messages after the confirmation.
    QStringList grava()
    {
        // GravaConfirmando clicks tbGravar and answers the confirmation. It hands back the
        // question apart from the messages that followed.
        const auto [pergunta, textos] = kv::test::GravaConfirmando(form->tbGravar);
        EXPECT_EQ(pergunta, "Tem certeza que deseja prosseguir?");
        return textos;
    }
    QString gravado() const
    {
        // One string sums up order 1: product:quantity:total for each item sorted by product, then
        // the order's status:loaded value. A before/after compare therefore catches any write to
        // pvi or pv.
        return noBanco("select string_agg(pviprocod || ':' || pviqtdeatecar::int || ':' || pvivltotal, ',' order by "
                       "pviprocod) || ' ' || (select pvsta || ':' || pvvltotalatecar from pv where pvcod = 1) from pvi "
                       "where pvipvcod = 1");
    }
    TFormDivPV *form = nullptr;
};

TEST_F(TelaDivPV, OnlyOrdersInSeparationAreOfferedAndTheLoadedQuantityIsCapped)
{
    // Alterar stays off until an order is loaded.
    EXPECT_FALSE(form->tbAlterar->Enabled());
    {
        kv::ModalScript script;
        // The search grid is inspected and then cancelled. Order 1, in separation, is offered;
        // order 4 ('AP') is not.
        script.answer(apoiobusca::olhaECancela([](kv::FormBusca &f) {
            TDataSet *pedidos = f.DBGridB->DataSource()->DataSet();
            EXPECT_TRUE(pedidos->Locate(QStringLiteral("pvcod"), 1));
            EXPECT_FALSE(pedidos->Locate(QStringLiteral("pvcod"), 4));
        }));
        form->tbBuscar->Click();
    }
    busca();
    EXPECT_EQ(form->EditCliDes->Text(), "CLIENTE A");
    EXPECT_EQ(form->EditCNPJCPFDes->Text(), "123.456.789-01");
    EXPECT_EQ(form->EditOPNFDes->Text(), "VENDA");
    EXPECT_EQ(form->EditRCADes->Text(), "VENDEDOR");
    EXPECT_EQ(form->QueryPVI.RecordCount(), 2);
    EXPECT_TRUE(form->tbAlterar->Enabled());

    // Editing shows Alterando in the status panel and blocks searching for another order.
    form->tbAlterar->Click();
    EXPECT_EQ(form->StatusBar1->Panels(1)->Text(), "Alterando");
    EXPECT_FALSE(form->tbBuscar->Enabled());
    // Product 1 attends 10 in the order: 11 and -1 are refused with their messages, while 10 and 8
    // pass silently.
    EXPECT_EQ(item(1, 11), QStringList{"A quantidade atendida no carregamento não pode ser maior que a qtde. atendida "
                                       "no pedido."});
    EXPECT_EQ(item(1, -1), QStringList{"A quantidade não pode ser negativa."});
    EXPECT_EQ(item(1, 10), QStringList{});
    EXPECT_EQ(item(1, 8), QStringList{});
    // The item total follows the last accepted quantity: 8 × 5.00 = 40,00, formatted with a
    // decimal comma.
    EXPECT_EQ(form->QueryPVI.FieldByName(QStringLiteral("pvivltotal"))->AsDecimal().format(u"0.00"), "40,00");
}

TEST_F(TelaDivPV, LotsMustMatchTheirItemAndTheSaveSetsTheOrdersLoadedValue)
{
    busca();
    form->tbAlterar->Click();
    // Product 2 goes to 5 while its lots still sum 4 + 2 = 6.
    item(2, 5);
    const QString antes = gravado();
    // The save compares the lotted item with its lots and refuses, naming the product and both
    // totals. Nothing reaches the base and the screen stays editing.
    EXPECT_EQ(grava(), QStringList{"\nProduto :PRODUTO DOIS\nQtde    :5,00\nLotes   :6,00"});
    EXPECT_EQ(gravado(), antes);
    EXPECT_TRUE(form->Alterando());

    ASSERT_TRUE(form->QueryPVI.Locate(QStringLiteral("pviprocod"), 2));
    EXPECT_TRUE(form->GroupLotes->isVisible());
    // Lot 7001 goes down from 4 to 3, so the lots sum 3 + 2 = 5 and match the item.
    ASSERT_TRUE(form->QPviLote.Locate(QStringLiteral("pvilotelotecod"), 7001));
    form->QPviLote.Edit();
    form->QPviLote.FieldByName(QStringLiteral("pviloteqtdeatecar"))->SetAsInteger(3);
    form->QPviLote.Post();
    EXPECT_EQ(grava(), QStringList{});
    EXPECT_FALSE(form->Alterando());
    // The loaded value is 10 × 5.00 + 5 × 2.00 = 60.00.
    EXPECT_EQ(gravado(), "1:10:50.00,2:5:10 MP:60.00") << "the status stays";
    // Only the edited lot records user 3 as its changer; lot 7002 keeps a null, shown as 0.
    EXPECT_EQ(noBanco("select string_agg(pvilotelotecod || ':' || pviloteqtdeatecar::int || ':' || "
                      "coalesce(pvilotealtusuparcod, 0), ',' order by pvilotelotecod) from pvilote"),
              "7001:3:3,7002:2:0");
    EXPECT_EQ(form->DBEditValorCar->Text(), form->QueryPV.FieldByName(QStringLiteral("pvvltotalatecar"))->DisplayText());
    EXPECT_EQ(form->QueryPV.FieldByName(QStringLiteral("pvvltotalatecar"))->AsDecimal().format(u"0.00"), "60,00");
}

TEST_F(TelaDivPV, AFailedSaveKeepsTheChangesAndSavingAgainSucceeds)
{
    // The trigger fails every update of pv, so any save that touches the order header fails with
    // 'pedido bloqueado'.
    tdb.exec("create function falha_pv() returns trigger language plpgsql as $$ begin "
             "raise exception 'pedido bloqueado'; end $$;"
             "create trigger falha_pv before update on pv for each row execute function falha_pv()");
    busca();
    form->tbAlterar->Click();
    // An item without lots needs no lot check.
    item(1, 7);
    const QString antes = gravado();
    const QStringList falha = grava();
    ASSERT_EQ(falha.size(), 1);
    EXPECT_TRUE(falha[0].contains("pedido bloqueado")) << falha[0].toStdString();
    // The item row is unchanged as well as the header, so nothing of the save survives the pv
    // failure. The typed 7 is still on screen for a retry.
    EXPECT_EQ(gravado(), antes);
    EXPECT_TRUE(form->Alterando());
    ASSERT_TRUE(form->QueryPVI.Locate(QStringLiteral("pviprocod"), 1));
    EXPECT_EQ(form->QueryPVI.FieldByName(QStringLiteral("pviqtdeatecar"))->AsInteger(), 7);

    tdb.exec("drop trigger falha_pv on pv");
    EXPECT_EQ(grava(), QStringList{});
    // With the trigger gone the same edit saves: 7 × 5 = 35 and 6 × 2.00 = 12.00 give 47.00.
    EXPECT_EQ(gravado(), "1:7:35,2:6:12.00 MP:47.00");
}

TEST_F(TelaDivPV, ClosingWhileAlteringAsksToSaveFirst)
{
    busca();
    form->tbAlterar->Click();
    item(1, 7);
    const QString antes = gravado();
    {
        kv::ModalScript script;
        // Cancelar on the save question stops the close: the form stays visible and editing, with
        // nothing written.
        script.press("&Cancelar");
        form->Close();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section(QLatin1Char('\n'), 1), "Deseja salvar alterações antes de sair?");
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Alterando());
    EXPECT_EQ(gravado(), antes);
    {
        kv::ModalScript script;
        // Sim saves before closing, with the same result as a direct save.
        script.press("&Sim");
        form->Close();
    }
    EXPECT_EQ(gravado(), "1:7:35,2:6:12.00 MP:47.00");
}

} // namespace
