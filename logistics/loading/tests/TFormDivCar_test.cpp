// The loading divergence screen, driven as the dispatcher does: the loading
// chosen from the search, the loaded quantity typed per product (spread over
// the orders) or item by item, the lots corrected, and the save with its
// checks, its failures and the orders it takes out of the loading.

#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/RegistroCarregamento.h"
#include "logistics/loading/TDMCarregamento.h"
#include "logistics/loading/TFormDivCar.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

// Loading 500 in separation: orders 1, 2 and 3 attend 10, 20 and 30 of
// product 1 at 5.00; order 1 also attends 6 of product 2 at 2.00, in lots
// 7001 (4) and 7002 (2). Order 2 carries a note for the map.
struct TelaDivCar : ::testing::Test, kv::test::BancoDeTela {
    // Order matters: the screens are registered before MostraTela opens TFormDivCar by name, and
    // the station clock on the screen's data module can be fixed only once the form exists, so
    // every stamp written reads 2026-03-05 09:30.
    TelaDivCar()
    {
        kv::test::CriaBaseCarregamento(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        // Loading 501 is in status FT; abre only ever chooses 500.
        tdb.exec("insert into car (carcod, carempparcod, carsta, carcadhorario) values (500, 1, 'MP', "
                 "'2026-03-04 08:00'), (501, 1, 'FT', '2026-03-04 08:00')");
        kv::test::CriaPedido(tdb, 1, 100, 10, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 500"));
        kv::test::CriaPedido(tdb, 2, 101, 20, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 500, pvobsmapa = 'URGENTE '"));
        kv::test::CriaPedido(tdb, 3, 102, 30, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 500"));
        kv::test::CriaItemComLotes(tdb);
        kv::RegistraTelasCarregamento();
        kv::MostraTela(QStringLiteral("TFormDivCar"));
        form = FormDivCar;
        form->DMCarregamento()->RelogioEstacao = [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 30)); };
        kv::test::showActive(form);
    }
    ~TelaDivCar() override
    {
        delete FormDivCar;
        // Clears the registry RegistraTelasCarregamento filled, so the next fixture registers the
        // screens afresh.
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    void abre()
    {
        // The script must exist before the click: it answers the loading search that tbNovo opens
        // by choosing carcod 500.
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("carcod"), 500));
        form->tbNovo->Click();
    }
    // Typed into the field, ended with Enter; the messages shown meanwhile.
    QStringList digita(TEdit *campo, const QString &texto, std::vector<const char *> respostas = {})
    {
        // Built before any key, so every message raised by the Enter is answered in turn with the
        // given buttons and recorded.
        kv::ModalScript script;
        for (const char *r : respostas)
            script.press(QString::fromUtf8(r));
        // Focus and processed events make the keys reach the field; select-all plus Backspace
        // empties it, so an empty texto leaves the field blank when Enter comes.
        kv::test::showActive(form);
        campo->setFocus();
        QCoreApplication::processEvents();
        campo->selectAll();
        kv::test::key(Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)), campo);
        for (QChar c : texto)
            kv::test::key(c.unicode(), Qt::NoModifier, QString(c), campo);
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), campo);
        // Only the text after the first line break of each message is kept, the part the tests
        // compare.
        QStringList textos;
        for (const auto &m : script.shown())
            textos << m.text.section(QLatin1Char('\n'), 1);
        return textos;
    }
    // A product code ended with Enter shows that product and its items in QueryIPV.
    void produto(int codigo) { digita(form->EditLocalizar, QString::number(codigo)); }
    // The loaded quantities of the items, as the screen holds them.
    QString itensTela()
    {
        QStringList r;
        TQuery &q = form->QueryIPV;
        // The filter is lifted to read the items of every product, then switched on again; each
        // entry reads order/product:loaded, e.g. 1/1:7.
        q.SetFiltered(false);
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("pvipvcod"))->AsString() + QLatin1Char('/')
                     + q.FieldByName(QStringLiteral("pviprocod"))->AsString() + QLatin1Char(':')
                     + q.FieldByName(QStringLiteral("pviqtdeatecar"))->AsDecimal().format(u"0");
        q.SetFiltered(true);
        return r.join(QLatin1Char(','));
    }
    // Sets the loaded quantity of the item of the order shown in the grid.
    void item(int pedido, int qtde)
    {
        // Locate searches the rows the filter leaves, those of the product shown; the Post runs
        // the screen's checks on the new quantity.
        ASSERT_TRUE(form->QueryIPV.Locate(QStringLiteral("pvipvcod"), pedido));
        form->QueryIPV.Edit();
        form->QueryIPV.FieldByName(QStringLiteral("pviqtdeatecar"))->SetAsInteger(qtde);
        form->QueryIPV.Post();
    }
    // Saves, confirming; the messages after the confirmation.
    QStringList grava()
    {
        // GravaConfirmando answers the confirmation and returns its question apart from the
        // messages that follow it.
        const auto [pergunta, textos] = kv::test::GravaConfirmando(form->tbGravar);
        EXPECT_EQ(pergunta, "Tem certeza que deseja gravar as alterações no carregamento?");
        return textos;
    }
    QString itensBanco() const
    {
        // Loaded quantity as an integer and the stored item value, per order and product.
        return noBanco("select string_agg(pvipvcod || '/' || pviprocod || ':' || pviqtdeatecar::int || ':' || pvivltotal, "
                       "',' order by pvipvcod, pviprocod) from pvi");
    }
    QString pedidosBanco() const
    {
        // A null pvcarcodorig reads -1; after a removal an order shows pvcarcod 0 with 500 as its
        // origin.
        return noBanco("select string_agg(pvcod || ':' || pvsta || ':' || pvcarcod || ':' || coalesce(pvcarcodorig, -1) "
                       "|| ':' || pvvltotalatecar, ',' order by pvcod) from pv");
    }
    // Same object as the global FormDivCar, kept for short access.
    TFormDivCar *form = nullptr;
};

TEST_F(TelaDivCar, TheLoadedQuantityIsSpreadOverTheOrdersAndCappedByWhatTheyAttend)
{
    // Alter stays off until a loading is open.
    EXPECT_FALSE(form->tbAlterar->Enabled());
    abre();
    EXPECT_EQ(form->PanelCodigo->Caption(), " Código => 500");
    EXPECT_EQ(form->EditSta->Text(), "MP");
    EXPECT_EQ(form->EditQtdePv->Text(), "3");
    EXPECT_EQ(form->QueryItens.RecordCount(), 2);
    EXPECT_TRUE(form->tbAlterar->Enabled());
    EXPECT_FALSE(form->EditQtdeAtendida->isEnabled());

    // An unknown code keeps the product shown.
    produto(1);
    // Product 1's served total is 10 + 20 + 30 = 60.
    EXPECT_EQ(form->EditQtdeAtendida->Text(), "60");
    EXPECT_EQ(digita(form->EditLocalizar, QStringLiteral("9"), {"&OK"}),
              QStringList{"Não existe este produto pertencentes a este carregamento."});
    EXPECT_EQ(form->EditLocalizar->Text(), "1");

    form->tbAlterar->Click();
    EXPECT_EQ(form->StatusBar1->Panels(1)->Text(), "Alterando");
    EXPECT_FALSE(form->tbNovo->Enabled());
    // Shares -2, -5 and -7 give 8, 15 and 23; the unit over comes off the
    // first order.
    EXPECT_EQ(digita(form->EditQtdeAtendida, QStringLiteral("45")), QStringList{});
    EXPECT_EQ(itensTela(), "1/1:7,1/2:6,2/1:15,3/1:23");
    ASSERT_TRUE(form->QueryIPV.Locate(QStringLiteral("pvipvcod"), 3));
    // Order 3's item value follows its new quantity, 23 x 5.00 = 115,00, stamped with the fixed
    // clock.
    EXPECT_EQ(form->QueryIPV.FieldByName(QStringLiteral("pvivltotal"))->AsDecimal().format(u"0.00"), "115,00");
    EXPECT_EQ(form->QueryIPV.FieldByName(QStringLiteral("pvialthorario"))->AsDateTime(),
              QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    EXPECT_EQ(form->QueryIPV.FieldByName(QStringLiteral("pviacao"))->AsString(),
              "ALTERADO PELO LANCAMENTO DE DIVERGENCIAS");

    // Above what the orders attend: refused, the last quantity restored.
    EXPECT_EQ(digita(form->EditQtdeAtendida, QStringLiteral("61"), {"&OK"}),
              QStringList{"A qtde. atendida no carregamento não pode ser maior que a qtde atendida no pedido."});
    EXPECT_EQ(form->EditQtdeAtendida->Text(), "45");
    EXPECT_EQ(itensTela(), "1/1:7,1/2:6,2/1:15,3/1:23");
    // An emptied field is no quantity.
    EXPECT_EQ(digita(form->EditQtdeAtendida, QString(), {"&OK"}),
              QStringList{"Valor inválido para o campo \"Qtde. Atendida\"."});
    EXPECT_EQ(form->EditQtdeAtendida->Text(), "45");
    EXPECT_EQ(itensTela(), "1/1:7,1/2:6,2/1:15,3/1:23");
    // All that was served leaves every order as it was.
    digita(form->EditQtdeAtendida, QStringLiteral("60"));
    EXPECT_EQ(itensTela(), "1/1:10,1/2:6,2/1:20,3/1:30");

    // An item typed above what it attends for its order is refused, and so
    // is one below zero.
    ASSERT_TRUE(form->QueryIPV.Locate(QStringLiteral("pvipvcod"), 1));
    // Order 1 attends 10 of product 1, so 11 exceeds it.
    EXPECT_EQ(kv::test::PostaCarregado(form->QueryIPV, 11),
              "A qtde. atendida no carregamento não pode ser maior que a qtde. atendida no pedido.");
    EXPECT_EQ(kv::test::PostaCarregado(form->QueryIPV, -1), "A quantidade não pode ser negativa.");
}

TEST_F(TelaDivCar, ItemsTypedOneByOneMustAddUpToTheProductBeforeAnythingIsWritten)
{
    abre();
    produto(1);
    form->tbAlterar->Click();
    form->CheckRatear->SetChecked(false);
    // The first item typed brings the product in with what it loaded.
    item(1, 8);
    EXPECT_EQ(form->EditQtdeAtendida->Text(), "60");
    const QString antes = itensBanco();
    EXPECT_EQ(grava(), QStringList{"O valor atendido no produto: \"PRODUTO UM\" não confere com a soma dos valores "
                                   "atendidos nos pedidos."});
    EXPECT_EQ(itensBanco(), antes);
    EXPECT_TRUE(form->Alterando());
    EXPECT_EQ(itensTela(), "1/1:8,1/2:6,2/1:20,3/1:30");

    // Unchecked, a typed quantity spreads nothing; once it matches, the
    // save writes the items and revalues the orders.
    digita(form->EditQtdeAtendida, QStringLiteral("58"));
    EXPECT_EQ(itensTela(), "1/1:8,1/2:6,2/1:20,3/1:30");
    EXPECT_EQ(grava(), QStringList{});
    EXPECT_FALSE(form->Alterando());
    EXPECT_EQ(itensBanco(), "1/1:8:40,1/2:6:12.00,2/1:20:100.00,3/1:30:150.00");
    EXPECT_EQ(pedidosBanco(), "1:MP:500:-1:52.00,2:MP:500:-1:100.00,3:MP:500:-1:150.00");
    EXPECT_EQ(noBanco("select pvialtusuparcod || ' ' || pvialthorario || ' ' || pviacao from pvi where pvipvcod = 1 "
                      "and pviprocod = 1"),
              "3 2026-03-05 09:30:00 ALTERADO PELO LANCAMENTO DE DIVERGENCIAS");
    EXPECT_EQ(form->QueryItens.RecordCount(), 2) << "the loading reopened";
}

TEST_F(TelaDivCar, OrdersLeftWithNothingLoadedLeaveTheLoadingAsPending)
{
    abre();
    produto(1);
    form->tbAlterar->Click();
    // Zero reaches all three orders of product 1 as zero.
    digita(form->EditQtdeAtendida, QStringLiteral("0"));
    EXPECT_EQ(itensTela(), "1/1:0,1/2:6,2/1:0,3/1:0");
    EXPECT_EQ(grava(), QStringList{});
    // Orders 2 and 3 load nothing, so they go to AP with pvcarcod 0 and 500 kept as origin; order
    // 1 keeps 6 x 2.00 = 12.00 from product 2.
    EXPECT_EQ(pedidosBanco(), "1:MP:500:-1:12.00,2:AP:0:500:0.00,3:AP:0:500:0.00")
        << "order 1 still loads product 2";
    // The removal text is appended to the existing map note; order 3, without one, starts with the
    // dash.
    EXPECT_EQ(noBanco("select pvobsmapa from pv where pvcod = 2"),
              "URGENTE - Pedido removido automaticamente do carregamento pela rotina de lançamento de divergência.");
    EXPECT_EQ(noBanco("select pvobsmapa from pv where pvcod = 3"),
              "- Pedido removido automaticamente do carregamento pela rotina de lançamento de divergência.");
}

TEST_F(TelaDivCar, LotsThatDoNotAddUpToTheirItemStopTheSave)
{
    abre();
    produto(2);
    EXPECT_TRUE(form->GroupLotes->isVisible());
    form->tbAlterar->Click();
    // Lots 7001 and 7002 still hold 4 + 2 = 6 against the 5 typed, so the save stops naming
    // product, quantity and lot sum.
    digita(form->EditQtdeAtendida, QStringLiteral("5"));
    EXPECT_EQ(grava(), QStringList{"\nProduto :PRODUTO DOIS\nQtde    :5,00\nLotes   :6,00"});
    EXPECT_EQ(noBanco("select pviqtdeatecar::int from pvi where pviprocod = 2"), "6");

    ASSERT_TRUE(form->QPviLote.Locate(QStringLiteral("pvilotelotecod"), 7002));
    form->QPviLote.Edit();
    // Lot 7002 at 1 makes 4 + 1 = 5; order 1 then totals 10 x 5 + 5 x 2 = 60.00.
    form->QPviLote.FieldByName(QStringLiteral("pviloteqtdeatecar"))->SetAsInteger(1);
    form->QPviLote.Post();
    EXPECT_EQ(grava(), QStringList{});
    EXPECT_EQ(noBanco("select string_agg(pvilotelotecod || ':' || pviloteqtdeatecar::int || ':' || "
                      "coalesce(pvilotealtusuparcod, 0) || ':' || (pvilotealthorario is not null), ',' order by "
                      "pvilotelotecod) from pvilote"),
              "7001:4:0:false,7002:1:3:true")
        << "only the lot changed is stamped";
    EXPECT_EQ(pedidosBanco(), "1:MP:500:-1:60.00,2:MP:500:-1:100.00,3:MP:500:-1:150.00");
}

TEST_F(TelaDivCar, AFailedSaveWritesNothingAndKeepsTheChangesForAnotherTry)
{
    // The last order refuses to leave the loading.
    tdb.exec("create function falha_pv() returns trigger language plpgsql as $$ begin "
             "if new.pvcod = 3 and new.pvcarcod = 0 then raise exception 'falha no pedido 3'; end if; return new; end $$;"
             "create trigger falha_pv before update on pv for each row execute function falha_pv()");
    abre();
    produto(1);
    form->tbAlterar->Click();
    digita(form->EditQtdeAtendida, QStringLiteral("0"));
    // Snapshots taken before the save that fails, to compare after it.
    const QString itens = itensBanco();
    const QString pedidos = pedidosBanco();
    // The trigger fires when order 3's pvcarcod becomes 0, after order 2 has been taken off; the
    // comparisons below show nothing of the save stays written.
    const QStringList falha = grava();
    ASSERT_EQ(falha.size(), 1);
    EXPECT_TRUE(falha[0].contains("falha no pedido 3")) << falha[0].toStdString();
    EXPECT_EQ(itensBanco(), itens);
    EXPECT_EQ(pedidosBanco(), pedidos) << "order 2 is back on the loading";
    EXPECT_TRUE(form->Alterando());
    EXPECT_EQ(form->StatusBar1->Panels(1)->Text(), "Alterando");
    EXPECT_EQ(itensTela(), "1/1:0,1/2:6,2/1:0,3/1:0");

    // With the trigger gone, the same unsaved changes go through on the second try.
    tdb.exec("drop trigger falha_pv on pv");
    EXPECT_EQ(grava(), QStringList{});
    EXPECT_FALSE(form->Alterando());
    EXPECT_EQ(pedidosBanco(), "1:MP:500:-1:12.00,2:AP:0:500:0.00,3:AP:0:500:0.00");
}

TEST_F(TelaDivCar, EscapeInAlterModeDropsTheChanges)
{
    abre();
    produto(1);
    form->tbAlterar->Click();
    digita(form->EditQtdeAtendida, QStringLiteral("45"));
    {
        kv::ModalScript script;
        script.press("&Sim");
        // Escape asks to give up; answering Sim leaves alter mode with the screen's quantities
        // back to those stored.
        kv::test::key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), form);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section(QLatin1Char('\n'), 1), "Deseja realmente desistir da operação?");
    }
    EXPECT_FALSE(form->Alterando());
    EXPECT_EQ(itensTela(), "1/1:10,1/2:6,2/1:20,3/1:30");
    EXPECT_EQ(itensBanco(), "1/1:10:50.00,1/2:6:12.00,2/1:20:100.00,3/1:30:150.00");
}

} // namespace
