// The deletion of a loading (refusals by status and configuration, the
// orders and invoices released, the transaction, the reason dialog of the
// assembly screen) and the dispatch, each against a second workstation
// doing the other at the same time.
#include "logistics/loading/TServicoCarregamento.h"

#include "core/TFormExc.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/PosMontagem.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TFormCar.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Every refused deletion must raise exactly this message.
const QString kRecusada = QString::fromUtf8(kv::kExclusaoCarregamentoRecusada);

// Loading 500 of company 1 holds orders 1 and 2 ('MT'); order 2 is invoiced
// (invoice 900 on the loading); order 4 is elsewhere.
struct ExclusaoCarregamento : ::testing::Test, kv::test::BancoDeTela {
    ExclusaoCarregamento()
    {
        kv::test::CriaBaseCarregamento(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        tdb.exec("insert into car (carcod, carempparcod, carnum, carsta, caracao) values (500, 1, 1, 'MT', 'MONTAGEM');"
                 "insert into tme (tmecod, tmedes, tmettme) values (7, 'CARGA CANCELADA', 'C')");
        kv::test::CriaPedido(tdb, 1, 100, 10, 5, 1, QStringLiteral("pvsta = 'MT', pvcarcod = 500"));
        kv::test::CriaPedido(tdb, 2, 101, 4, 5, 1, QStringLiteral("pvsta = 'MT', pvcarcod = 500"));
        kv::test::CriaPedido(tdb, 4, 102, 8);
        // Invoice 900 belongs to order 2 and sits on loading 500. nota() reads it as "500:500"
        // while it stays on the loading.
        tdb.exec("insert into nf (nfcod, nfnum, nfserie, nfparcod, nfempparcod, nfpvcod, nfcarcod) values "
                 "(900, 77, '1', 101, 1, 2, 500)");
    }
    ~ExclusaoCarregamento() override
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Reads "status:reason:altering user:action", with nulls as 0, so an untouched loading reads
    // "MT:0:0:MONTAGEM".
    QString carregamento() const
    {
        return noBanco("select carsta || ':' || coalesce(cartmecod, 0) || ':' || coalesce(caraltusuparcod, 0) || ':' "
                       "|| caracao from car where carcod = 500");
    }
    QString pedidos() const
    {
        // One "code:status:loading:original loading" entry per order, in code order. A released
        // order reads like "1:AA:0:500".
        return noBanco("select string_agg(pvcod || ':' || pvsta || ':' || coalesce(pvcarcod, 0) || ':' || "
                       "coalesce(pvcarcodorig, 0), ',' order by pvcod) from pv");
    }
    QString nota() const
    {
        return noBanco("select coalesce(nfcarcod, 0) || ':' || coalesce(nfpvcarcod, 0) from nf where nfcod = 900");
    }
};

TEST_F(ExclusaoCarregamento, StatusAndConfigurationDecideAndTheOrdersGoWhereTheCompanyLoadsFrom)
{
    struct Caso {
        const char *status, *excluiMapeado, *statusPedido, *bloqueio;
        // The configuration columns are confexccarmap, confcarregpvsta and conf_usa_bloq_pv.
        // naCarga sets the status orders 1 and 2 have on the loading before the deletion.
        const char *pedidos;  // empty: refused, nothing written
        const char *nota;
        const char *naCarga = "MT";  // the status of orders 1 and 2 on the loading
    };
    const Caso casos[] = {
        {"MT", "N", "A", "N", "1:AA:0:500,2:AA:0:500,4:AA:0:0", "500:500"},
        {"MT", "N", "M", "N", "1:MP:0:500,2:MP:0:500,4:AA:0:0", "500:500"},
        // Loaded after invoicing, the orders stay invoiced and their
        // invoices leave the loading with them; an assembled order is
        // never invoiced by a release.
        {"MT", "N", "F", "N", "1:FT:0:500,2:FT:0:500,4:AA:0:0", "0:0", "FT"},
        {"MT", "N", "F", "N", "1:AA:0:500,2:AA:0:500,4:AA:0:0", "500:500"},
        {"MT", "N", "X", "S", "1:AB:0:500,2:AB:0:500,4:AA:0:0", "500:500"},
        {"MT", "N", "X", "N", "1:AA:0:500,2:AA:0:500,4:AA:0:0", "500:500"},
        {"MP", "S", "A", "N", "1:AA:0:500,2:AA:0:500,4:AA:0:0", "500:500"},
        {"MP", "N", "A", "N", "", "500:500"},
        {"FT", "S", "A", "N", "", "500:500"},
        // Past the invoicing a loading is on its way or settled; once
        // deleted it stays as the first deletion left it.
        {"AT", "S", "A", "N", "", "500:500"},
        {"EF", "S", "A", "N", "", "500:500"},
        {"EX", "S", "A", "N", "", "500:500"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.status) + c.excluiMapeado + c.statusPedido + c.bloqueio + c.naCarga);
        // Each case resets the loading, orders 1 and 2, the invoice and the configuration, so no
        // case depends on the one before. Order 4 is never touched and must stay "4:AA:0:0".
        tdb.exec(QStringLiteral("update car set carsta = '%1', cartmecod = null, caraltusuparcod = null, caracao = "
                                "'MONTAGEM';"
                                KV_CARGA_STATUS "update pv set pvsta = '%5', pvcarcod = 500, pvcarcodorig = null where pvcod in (1, 2);"
                                "update nf set nfcarcod = 500;"
                                "update conf set confexccarmap = '%2', confcarregpvsta = '%3', conf_usa_bloq_pv = '%4'")
                     .arg(QLatin1String(c.status), QLatin1String(c.excluiMapeado), QLatin1String(c.statusPedido),
                          QLatin1String(c.bloqueio), QLatin1String(c.naCarga)));
        // The snapshot proves that a refusal writes nothing to the orders.
        const QString antes = pedidos();
        try {
            TServicoCarregamento(500, 1).Excluir(7);
            EXPECT_STRNE(c.pedidos, "") << "deleted";
            // On success the status is 'EX', with reason 7, user 3 (CodigoUsuario) and an action
            // that is no longer 'MONTAGEM'.
            EXPECT_EQ(carregamento(), "EX:7:3:EXCLUSÃO");
            EXPECT_EQ(pedidos(), c.pedidos);
        } catch (const Exception &e) {
            EXPECT_STREQ(c.pedidos, "") << e.message().toStdString();
            EXPECT_EQ(e.message(), kRecusada);
            EXPECT_EQ(carregamento(), QStringLiteral("%1:0:0:MONTAGEM").arg(QLatin1String(c.status)));
            EXPECT_EQ(pedidos(), antes);
        }
        EXPECT_EQ(nota(), c.nota);
        // Whether it succeeded or was refused, the service must have closed the transaction it
        // opened.
        EXPECT_FALSE(db.InTransaction());
    }
}

TEST_F(ExclusaoCarregamento, OrdersOfAnotherCompanyFollowTheirOwnAndAnEmptyLoadingIsStillMarked)
{
    // The order's own company decides its status; the blocking fallback is
    // the current company's.
    kv::test::CriaPedido(tdb, 3, 100, 1, 5, 2, QStringLiteral("pvsta = 'MT', pvcarcod = 500"));
    tdb.exec("update conf set confcarregpvsta = 'M' where confempparcod = 2");
    TServicoCarregamento(500, 1).Excluir(7);
    // Order 3 follows company 2's 'M' setting and becomes 'MP', while company 1's orders become
    // 'AA'. All three keep 500 as their original loading.
    EXPECT_EQ(noBanco("select string_agg(pvcod || ':' || pvempparcod || ':' || pvsta, ',' order by pvcod) from pv "
                      "where pvcarcodorig = 500"),
              "1:1:AA,2:1:AA,3:2:MP");

    tdb.exec("insert into car (carcod, carempparcod, carnum, carsta) values (501, 1, 2, 'MT')");
    // A loading with no orders is still marked 'EX' with its reason.
    TServicoCarregamento(501, 1).Excluir(7);
    EXPECT_EQ(noBanco("select carsta || ':' || cartmecod from car where carcod = 501"), "EX:7");
}

TEST_F(ExclusaoCarregamento, AFailureOnTheSecondOrderLeavesEverythingAsItWas)
{
    // The trigger fails only when order 2 is released. Nothing written earlier in the deletion,
    // the loading's mark included, may survive the failure.
    tdb.exec("create function falha_pv() returns trigger language plpgsql as $$ begin "
             "if new.pvcod = 2 and new.pvcarcod is null then raise exception 'falha injetada'; end if; "
             "return new; end $$;"
             "create trigger falha_pv before update on pv for each row execute function falha_pv()");
    const QString antes = pedidos();
    EXPECT_THROW(TServicoCarregamento(500, 1).Excluir(7), kv::BaseException);
    EXPECT_EQ(carregamento(), "MT:0:0:MONTAGEM");
    EXPECT_EQ(pedidos(), antes);
    EXPECT_FALSE(db.InTransaction());

    // Inside an outer owner's transaction the deletion joins it and leaves
    // the decision to the owner.
    tdb.exec("drop trigger falha_pv on pv");
    // The address of dono serves as the owner token. The service joins the open transaction
    // without committing, so the owner's rollback undoes the deletion.
    const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    TServicoCarregamento(500, 1).Excluir(7);
    EXPECT_TRUE(db.InTransaction());
    TControleTransacao::DesfazerTransacao(&dono);
    EXPECT_EQ(carregamento(), "MT:0:0:MONTAGEM");
}

TEST_F(ExclusaoCarregamento, TheAssemblyScreenDeletesThroughTheRegisteredRoutine)
{
    kv::RegistraExclusaoCarregamento();
    FormCar = new TFormCar();
    kv::test::showActive(FormCar);
    // The screen must hold loading 500 before its delete button can act on it.
    kv::ReabreCarregamento(FormCar->QueryCar, 500, 1);
    {
        kv::ModalScript script;
        // The dialog is answered with reason 7 and a text, then confirmed. The following "&OK"
        // closes the success message.
        script.with<TFormExc>([](TFormExc &d) {
            d.EditMot->SetText(QStringLiteral("7"));
            d.Memo1->SetText(QStringLiteral("CARGA CANCELADA PELO CLIENTE"));
            d.ToolButton5->Click();
        });
        script.press("&OK");
        FormCar->tbExcluir->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "Exclusão efetuada.");
    }
    EXPECT_EQ(carregamento(), "EX:7:3:EXCLUSÃO");
    EXPECT_EQ(pedidos(), "1:AA:0:500,2:AA:0:500,4:AA:0:0");
    EXPECT_TRUE(FormCar->QueryCar.IsEmpty()) << "the screen shows no loading after the deletion";
    delete FormCar;
    // Removes both routines registered above, so later tests start without them.
    kv::RetiraExclusao(QStringLiteral("formcar"));
    kv::RetiraExclusao(QStringLiteral("formcarpv"));
}

// A mapped and invoiced loading, which may be dispatched and (the company
// deleting mapped loadings) deleted.
struct DespachoEExclusao : ExclusaoCarregamento {
    DespachoEExclusao()
    {
        // History of loading 500: 'MT' closed, 'FT' open and two 'MP' rows open. With
        // confexccarmap set to 'S', the 'MP' loading may be deleted.
        tdb.exec("update conf set confexccarmap = 'S';"
                 "update car set carsta = 'MP' where carcod = 500;"
                 "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi, carsdhf) values "
                 "(500, 1, 'MT', '2026-03-01 08:00', '2026-03-01 09:00'), (500, 1, 'FT', '2026-03-01 09:00', null), "
                 "(500, 1, 'MP', '2026-03-01 10:00', null), (500, 1, 'MP', '2026-03-02 10:00', null)");
    }
    // Deletion on a second workstation, its transaction kept open.
    void excluiNaOutraEstacao(TDatabase &outra)
    {
        // The second connection deletes loading 500 on the same database. Pointing vuzov and the
        // transaction control at it makes the service run there. Both are then restored, leaving
        // that transaction open and its locks held.
        outra.SetConnectionString(tdb.conninfo());
        outra.Open();
        outra.StartTransaction();
        vuzov = &outra;
        TControleTransacao::DefineDatabase(&outra);
        TServicoCarregamento(500, 1).Excluir(7);
        vuzov = &db;
        TControleTransacao::DefineDatabase(&db);
    }
};

TEST_F(DespachoEExclusao, DispatchClosesTheCurrentStatusRowsAndRefusesASecondOne)
{
    // Only the open 'MP' rows get an end time. The open 'FT' row stays open, and one 'AT' row with
    // the dispatch note and user 3 is added.
    kv::ExpedeCarregamento(500, 1, 3);
    EXPECT_EQ(noBanco("select string_agg(carscarsta || ':' || (carsdhf is not null) || ':' || coalesce(carsobs, '') "
                      "|| ':' || coalesce(carsparcod, 0), ',' order by carsdhi) from cars"),
              "MT:true::0,FT:false::0,MP:true::0,MP:true::0,AT:false:Carregamento Expedido.:3");
    EXPECT_EQ(noBanco("select carsta from car"), "AT");
    // No end time may fall before its start.
    EXPECT_EQ(noBanco("select count(*) from cars where carsdhf < carsdhi"), "0");
    try {
        kv::ExpedeCarregamento(500, 1, 3);
        ADD_FAILURE() << "dispatched twice";
    } catch (const kv::ERecusaExpedicao &e) {
        EXPECT_EQ(e.message(), "Este carregamento já foi Expedido.");
    }
    EXPECT_EQ(noBanco("select count(*) from cars where carscarsta = 'AT'"), "1");
    EXPECT_FALSE(db.InTransaction());

    // Offered: invoiced and mapped, never dispatched, not deleted.
    tdb.exec("insert into car (carcod, carempparcod, carsta) values (501, 1, 'FT'), (502, 1, 'MP'), (503, 1, 'EX'), "
             "(504, 1, 'FT');"
             "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values (501, 1, 'FT', now()), "
             "(502, 1, 'MP', now()), (502, 1, 'FT', now()), (503, 1, 'FT', now()), (503, 1, 'MP', now()), "
             "(504, 1, 'FT', now()), (504, 1, 'MP', now())");
    // Running the search outside the screen requires replacing its parameter with a literal. 501
    // lacks 'MP', 503 is 'EX' and 500 is already 'AT', so only 502 and 504 are offered.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(carcod::text, ',') from (%1) c")
                          .arg(kv::SqlBuscaExpedicao(1).replace(QStringLiteral(":0"), QStringLiteral("'%'")))),
              "504,502");
}

TEST_F(DespachoEExclusao, AFailingDispatchLeavesTheHistoryAndTheStatusAsTheyWere)
{
    tdb.exec("create function falha_car() returns trigger language plpgsql as $$ begin "
             "if new.carsta = 'AT' then raise exception 'falha injetada'; end if; return new; end $$;"
             "create trigger falha_car before update on car for each row execute function falha_car()");
    EXPECT_THROW(kv::ExpedeCarregamento(500, 1, 3), kv::BaseException);
    EXPECT_EQ(noBanco("select carsta from car"), "MP");
    // Still four rows with the fixture's single end time: closing the 'MP' rows was rolled back
    // along with the status.
    EXPECT_EQ(noBanco("select count(*) || ':' || count(carsdhf) from cars"), "4:1");
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(DespachoEExclusao, ADispatchWaitingForADeletionIsRefused)
{
    TDatabase outra;
    excluiNaOutraEstacao(outra);
    std::thread termina([&] {
        // Commits the other deletion only once this connection is waiting on its lock. The
        // dispatch then reads the committed 'EX' and must refuse.
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    try {
        kv::ExpedeCarregamento(500, 1, 3);
        ADD_FAILURE() << "dispatched a deleted loading";
    } catch (const kv::ERecusaExpedicao &e) {
        EXPECT_EQ(e.message(), "Este carregamento não está mais disponível para expedição.");
    }
    termina.join();
    EXPECT_EQ(noBanco("select carsta from car"), "EX");
    // No 'AT' row was added and both 'MP' rows are still open, which makes two.
    EXPECT_EQ(noBanco("select count(*) from cars where carscarsta = 'AT' or carsdhf is null and carscarsta = 'MP'"),
              "2");
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(DespachoEExclusao, ADeletionWaitingForADispatchIsRefused)
{
    // The other workstation is dispatching: loading locked, 'AT' written,
    // not committed yet.
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    // Locking the row first makes the deletion wait, just as it would behind a real dispatch.
    outra.Execute(QStringLiteral("select carsta from car where carcod = 500 and carempparcod = 1 for update"));
    outra.Execute(QStringLiteral("insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values "
                                 "(500, 1, 'AT', now()); update car set carsta = 'AT' where carcod = 500"));
    std::thread termina([&] {
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    try {
        TServicoCarregamento(500, 1).Excluir(7);
        ADD_FAILURE() << "deleted a dispatched loading";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), kRecusada);
    }
    termina.join();
    EXPECT_EQ(noBanco("select carsta || ':' || coalesce(cartmecod, 0) from car"), "AT:0");
    // The refused deletion released no order: both are still 'MT' on loading 500, with no original
    // loading.
    EXPECT_EQ(pedidos(), "1:MT:500:0,2:MT:500:0,4:AA:0:0");
}

} // namespace
