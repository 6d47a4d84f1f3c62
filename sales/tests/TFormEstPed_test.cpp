// The order reversal: which orders are offered, what a reversal keeps of
// the history, and the order invoiced or failing while it is reversed.

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "sales/orders/EstornoPedido.h"
#include "sales/orders/TFormEstPed.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioRetaguardaPedido.h"
#include "shell/MenuClassico.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Company 10: 600 being separated (history AP, AA, MP), 601 approved but
// once invoiced (an FT row in its history), 602 invoiced, 603 a quote.
// Company 20 has its own 600, separated as well.
struct EstornoPedidos : kv::test::TelaRetaguarda<TFormEstPed> {
    EstornoPedidos()
    {
        // Seeds company 10's orders 600 to 603 and company 20's order 600. Giving two companies
        // the same code 600 lets the tests check that a reversal touches only the company it is
        // given.
        tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvvt) values (10, 600, 'MP', 50, 1234.5), "
                 "(10, 601, 'AA', 51, 10), (10, 602, 'FT', 50, 10), (10, 603, 'AP', 51, 10), "
                 "(20, 600, 'MP', 51, 99)");
        // The timestamps order each order's steps, so pedido() lists 600's history as AP,AA,MP and
        // 601's as AP,FT,AA.
        tdb.exec("insert into pvs (pvspvempparcod, pvspvcod, pvspvsta, pvsdhi) values "
                 "(10, 600, 'AP', '2026-03-01 08:00'), (10, 600, 'AA', '2026-03-01 09:00'), "
                 "(10, 600, 'MP', '2026-03-01 10:00'), (10, 601, 'AP', '2026-03-01 08:00'), "
                 "(10, 601, 'FT', '2026-03-02 08:00'), (10, 601, 'AA', '2026-03-03 08:00'), "
                 "(20, 600, 'AP', '2026-03-01 08:00'), (20, 600, 'AA', '2026-03-01 09:00'), "
                 "(20, 600, 'MP', '2026-03-01 10:00')");
    }
    // Reopens QPV with the order code as its first parameter, loading an order without going
    // through the search. The query is closed first so that Open runs it again with the new value.
    void carrega(int pedido)
    {
        f->QPV.Close();
        f->QPV.Params[0].SetAsInteger(pedido);
        f->QPV.Open();
    }
    // Status and history of an order, oldest step first.
    QString pedido(int empresa, int codigo) const
    {
        // Builds "status:history", for example "MP:AP,AA,MP" for company 10's order 600. The
        // coalesce turns an order with no history rows into "AP:", as with 603.
        return noBanco(QStringLiteral("select pvsta || ':' || coalesce((select string_agg(pvspvsta, ',' order by "
                                      "pvsdhi) from pvs where pvspvempparcod = pvempparcod and pvspvcod = pvcod), '') "
                                      "from pv where pvempparcod = %1 and pvcod = %2")
                           .arg(empresa)
                           .arg(codigo));
    }
};

TEST_F(EstornoPedidos, AnOrderOfTheCompanyGoesBackToTheQuoteKeepingOnlyItsQuoteStep)
{
    // Of the seeded orders, the search offers only company 10's 600.
    EXPECT_EQ(kv::test::LinhasDaBusca(f->tbBuscar, 1), QStringList{QStringLiteral("600")});
    kv::test::EscolheNaBusca(f->tbBuscar, QStringLiteral("Código"), 600);
    // The code panel pads the order code to six digits, so 600 shows as 000600.
    EXPECT_EQ(f->PanelCodigo->Caption(), " Código => 000600");
    // The total 1234.5 is shown with a dot between thousands and a comma before the decimals, as
    // "1.234,50".
    EXPECT_EQ(f->QPV.FieldByName(QStringLiteral("pvvt"))->DisplayText(), "1.234,50");
    EXPECT_EQ(f->QPV.FieldByName(QStringLiteral("pvempparcod"))->AsInteger(), 10);
    ASSERT_TRUE(f->tbEstornar->isEnabled());

    // The script answers the dialogs in the order they appear: &Sim for the confirmation, then &OK
    // for the result.
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
    f->tbEstornar->Click();
    // section(u'\n', 1) drops the dialog's first line, so only the message body is compared.
    EXPECT_EQ(script.shown()[0].text.section(u'\n', 1), "Tem Certeza que deseja Estornar esse Pedido ?");
    EXPECT_EQ(script.last().text.section(u'\n', 1), "Pedido Estornado com sucesso.");
    EXPECT_EQ(script.last().flags, 8);
    // Order 600 is back at AP, and of its history only the AP step is left; the AA and MP rows are
    // gone.
    EXPECT_EQ(pedido(10, 600), "AP:AP");
    // Company 20's 600 and company 10's 601 keep their status and full history.
    EXPECT_EQ(pedido(20, 600), "MP:AP,AA,MP");
    EXPECT_EQ(pedido(10, 601), "AA:AP,FT,AA");
    // After a reversal the screen is cleared: the button is disabled and the panel shows code
    // 000000.
    EXPECT_FALSE(f->tbEstornar->isEnabled());
    EXPECT_EQ(f->PanelCodigo->Caption(), " Código => 000000");
}

TEST_F(EstornoPedidos, CancellingTheQuestionChangesNothing)
{
    carrega(600);
    kv::ModalScript script;
    // Answering &Não leaves the order as loaded and the button enabled.
    script.press(QStringLiteral("&Não"));
    f->tbEstornar->Click();
    EXPECT_EQ(pedido(10, 600), "MP:AP,AA,MP");
    EXPECT_TRUE(f->tbEstornar->isEnabled());
}

TEST_F(EstornoPedidos, AnOrderInvoicedOnAnotherWorkstationAfterItWasLoadedIsLeftUntouched)
{
    carrega(600);
    // Workstation B invoices it while this one reverses it.
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
    // The first lambda invoices 600 as the other workstation, and the second clicks reverse on
    // this screen, which had loaded 600 in MP.
    kv::test::DuasEstacoes(
        tdb, db,
        [] {
            ExecutaSQL(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = 'FT' where pvempparcod = 10 and pvcod = 600; insert into "
                                      "pvs (pvspvempparcod, pvspvcod, pvspvsta, pvsdhi) values (10, 600, 'FT', "
                                      "'2026-03-02 08:00')"));
        },
        [this] { f->tbEstornar->Click(); });
    // The FT status and its history step survive, and the refusal comes with flags 4 where the
    // success message had 8.
    EXPECT_EQ(pedido(10, 600), "FT:AP,AA,MP,FT");
    EXPECT_EQ(script.last().text.section(u'\n', 1), "O pedido não foi estornado: ele foi faturado.");
    EXPECT_EQ(script.last().flags, 4);

    // An order another user reversed first stays a quote, and nothing
    // more goes.
    EXPECT_EQ(kv::EstornaPedido(10, 603, QStringLiteral("AP"), this), "");
    EXPECT_EQ(pedido(10, 603), "AP:");
}

TEST_F(EstornoPedidos, AFailingStatusChangeLeavesTheHistoryAsItWas)
{
    // The trigger rejects any update of pvsta, so the reversal fails at its status change.
    tdb.exec("create function tst_recusa() returns trigger language plpgsql as $$ begin raise exception 'status "
             "recusado'; end $$; create trigger tst_recusa before update of pvsta on pv for each row execute "
             "function tst_recusa()");
    // The status and the history are unchanged after the exception, and no transaction is left
    // open, so both steps were rolled back together.
    EXPECT_THROW(kv::EstornaPedido(10, 600, QStringLiteral("MP"), this), Exception);
    EXPECT_EQ(pedido(10, 600), "MP:AP,AA,MP");
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(EstornoPedidos, AReversalReleasesExactlyTheOrdersReservationTogetherWithTheHistory)
{
    // 600 holds 3 boxes of 12; 601 one box; another company's 600 two.
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtde, pviqtdeate, pviuvemult) values "
             "(10, 600, 1, 1, 3, 3, 12), (10, 601, 1, 1, 1, 1, 12), (20, 600, 1, 1, 2, 2, 12);"
             "select f_tratar_reserva(10); select f_tratar_reserva(20)");
    // Lists the reserved quantity of product 1 per company as "company:quantity".
    const QString reservas = QStringLiteral(
        "select string_agg(estempparcod || ':' || estqtderes, ' ' order by estempparcod) from est where estprocod = 1");
    // Company 10 reserves (3 + 1) boxes × 12 = 48 for orders 600 and 601, and company 20 reserves
    // 2 × 12 = 24.
    EXPECT_EQ(noBanco(reservas), "10:48 20:24");

    // A failure in the history's step rolls the status and the reservation
    // back with it.
    tdb.exec("create function tst_historico() returns trigger language plpgsql as $$ begin raise exception "
             "'historico recusado'; end $$; create trigger tst_historico before delete on pvs for each row execute "
             "function tst_historico()");
    // This time the trigger rejects deleting history rows, and the status and the reservation both
    // stay as they were.
    EXPECT_THROW(kv::EstornaPedido(10, 600, QStringLiteral("MP"), this), Exception);
    EXPECT_EQ(pedido(10, 600), "MP:AP,AA,MP");
    EXPECT_EQ(noBanco(reservas), "10:48 20:24");
    EXPECT_FALSE(db.InTransaction());

    tdb.exec("drop trigger tst_historico on pvs");
    // With the trigger gone the reversal succeeds and returns "".
    EXPECT_EQ(kv::EstornaPedido(10, 600, QStringLiteral("MP"), this), "");
    EXPECT_EQ(pedido(10, 600), "AP:AP");
    // Only 600's 3 × 12 = 36 is released, leaving 601's 12. Company 20's 24 is untouched.
    EXPECT_EQ(noBanco(reservas), "10:12 20:24");
}

TEST_F(EstornoPedidos, AnOrderExcludedMovedOrHeldByAnotherLiveSessionIsNotReversed)
{
    // Makes user 101 the current user. It is reset at the end of the test.
    CodigoUsuario = 101;
    // Registers user 102 by name for the refusal message, and marks 601 as excluded (EX).
    tdb.exec("insert into par (parcod, pardes) values (102, 'BETO OPERADOR');"
             KV_CARGA_STATUS "update pv set pvsta = 'EX' where pvempparcod = 10 and pvcod = 601");
    // The search does not offer it either.
    EXPECT_EQ(kv::test::LinhasDaBusca(f->tbBuscar, 1), QStringList{QStringLiteral("600")});
    const QString naoEstornado = QStringLiteral("O pedido não foi estornado: ");
    // Each case gives a label, the order, SQL applied before the call, and the expected refusal.
    // An empty refusal means the order is reversed: a holder with no usuonline row, or the current
    // user himself, does not block it.
    const struct {
        const char *caso;
        int pedido;
        const char *ajuste;
        QString recusa;
    } casos[] = {
        {"excluded", 601, "", naoEstornado + "ele foi excluído."},
        {"held by another user logged in", 600,
         "update pv set pvusuparcodalterando = 102 where pvcod = 600; insert into usuonline (usuonlineempparcod, "
         "usuonlineusuparcod) values (10, 102)",
         naoEstornado + "ele está sendo alterado pelo usuário :BETO OPERADOR!"},
        // Loaded in separation, then taken by the cash desk or a loading.
        {"taken by the cash desk", 600, KV_CARGA_STATUS "update pv set pvsta = 'CX' where pvcod = 600",
         naoEstornado + "Este pedido não está mais disponível para alteração.\r\nSituação atual: CX."},
        {"put on a loading", 600, KV_CARGA_STATUS "update pv set pvsta = 'MT', pvcarcod = 500 where pvcod = 600",
         naoEstornado + "Este pedido não está mais disponível para alteração.\r\nSituação atual: MT."},
        {"held by a session that is gone", 600, "update pv set pvusuparcodalterando = 102 where pvcod = 600", ""},
        {"held by the user himself", 600, "update pv set pvusuparcodalterando = 101 where pvcod = 600", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Puts 600 back at MP, with no loading and no holder, and empties usuonline, so no case
        // inherits the previous one's setup.
        tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'MP', pvcarcod = null, pvusuparcodalterando = 0 where pvempparcod = 10 and "
                 "pvcod = 600; delete from usuonline");
        if (*c.ajuste)
            tdb.exec(QString::fromLatin1(c.ajuste));
        // Taken before the call, so a refused case can be checked for no change at all.
        const QString antes = pedido(10, c.pedido);
        // As the screen loaded it: 600 in separation, 601 approved.
        const QString carregado = c.pedido == 600 ? QStringLiteral("MP") : QStringLiteral("AA");
        // The status passed is the one the screen saw when it loaded the order, not the one the
        // adjustment may have set since.
        EXPECT_EQ(kv::EstornaPedido(10, c.pedido, carregado, this), c.recusa);
        // A reversed order ends at AP; a refused one keeps its exact status and history.
        if (c.recusa.isEmpty())
            EXPECT_TRUE(pedido(10, c.pedido).startsWith(QStringLiteral("AP:")));
        else
            EXPECT_EQ(pedido(10, c.pedido), antes);
    }
    // Resets the current user so later tests do not run as 101.
    CodigoUsuario = 0;
}

// An order on a loading, at the cash desk or at the point-of-sale station
// when the screen showed it stays where it is, its loading and what it
// reserves with it: the loading is released first, the cash desk and the
// station settle their own.
TEST_F(EstornoPedidos, AnOrderOnALoadingAtTheCashDeskOrAtTheStationIsNotReversed)
{
    CodigoUsuario = 101;
    // Ten units with a multiple of 1, so a reservation shows as the plain quantity 10.
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtde, pviqtdeate, pviuvemult) values "
             "(10, 600, 1, 1, 10, 10, 1)");
    const QString naoEstornado = QStringLiteral("O pedido não foi estornado: ");
    const QString naLoja = naoEstornado + QStringLiteral("Este pedido não está mais disponível para alteração.\n");
    // Each case gives the status, the loading (0 for none), the expected refusal, and the reserved
    // quantity as text.
    const struct {
        const char *status;
        int carregamento;
        QString recusa;
        const char *reserva;
    } casos[] = {
        {"MT", 500, naoEstornado + "Pedido 600 está no carregamento 500: retire-o do carregamento antes.", "10"},
        {"MP", 500, naoEstornado + "Pedido 600 está no carregamento 500: retire-o do carregamento antes.", "10"},
        {"CX", 0, naLoja + "Situação atual: CX.", "0"},
        {"EP", 0, naLoja + "Situação atual: EP.", "0"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.status);
        // The nullif turns loading 0 into null. f_tratar_reserva then recomputes company 10's
        // reservation for the case's state before the screen loads it.
        tdb.exec(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = '%1', pvcarcod = nullif(%2, 0) where "
                                                "pvempparcod = 10 and pvcod = 600; select f_tratar_reserva(10)")
                     .arg(QLatin1String(c.status))
                     .arg(c.carregamento));
        carrega(600);
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        f->tbEstornar->Click();
        EXPECT_EQ(script.last().text.section(u'\n', 1), c.recusa);
        EXPECT_EQ(pedido(10, 600), QStringLiteral("%1:AP,AA,MP").arg(QLatin1String(c.status)));
        // The loading stays on the order; coalesce maps no loading to 0 so it can be compared with
        // the case.
        EXPECT_EQ(tdb.scalar("select coalesce(pvcarcod, 0) from pv where pvempparcod = 10 and pvcod = 600"),
                  QString::number(c.carregamento));
        // trim_scale drops trailing zeros so the quantity compares as "10" or "0". The reservation
        // the case set up is neither released nor moved.
        EXPECT_EQ(tdb.scalar("select trim_scale(estqtderes) from est where estempparcod = 10 and estprocod = 1"),
                  c.reserva);
    }
    CodigoUsuario = 0;
}

TEST(MenuEstornoPedido, TheClassicMenuCallsTheReversalVoltarPedidos)
{
    // Scans the classic menu for the item by name and stops at the first match. ADD_FAILURE is
    // reached only if no item matches.
    for (const kv::ItemMenuClassico &item : kv::ItensMenuClassico())
        if (item.nome == QLatin1String("venpedvoltarpedidos")) {
            EXPECT_EQ(item.caption, "Voltar Pedidos");
            EXPECT_EQ(item.tela, "TFormEstPed");
            return;
        }
    ADD_FAILURE() << "no menu item for the reversal";
}

} // namespace
