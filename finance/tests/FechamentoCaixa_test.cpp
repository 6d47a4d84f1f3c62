// Closing a register day by day and reopening it: the balances, the days
// refused, a failure in the middle, and two workstations closing, posting
// and deleting at once.

#include "finance/cash/FechamentoCaixa.h"

#include "core/SqlHelpers.h"
#include "finance/cash/LancamentoManual.h"
#include "finance/cash/RegrasCaixa.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/RotinasCadastros.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test starts with register 1 closed up to 10/03 at 100,00 and its later movements
// reconciled. `dono` is passed by address as the owner of every closing, posting and reversal.
struct FechamentoDias : ::testing::Test, kv::test::BancoCaixa {
    const int dono = 0;

    FechamentoDias()
    {
        // Register 1 closed up to 10/03 with 100,00.
        tdb.exec("update cxf set cxfsaldo = 100, cxfdlanc = '2026-03-10 18:30' where cxfcxcod = 1 and "
                 "cxfdfech = '2026-03-10'");
        Movimento(300, 1, "BR", 1, "80", "2026-03-11");
        Movimento(301, 1, "BP", 2, "30", "2026-03-11");
        // Its direction stored against its account's: the account counts.
        tdb.exec("update cxmv set cxmvtipo = 'C' where cxmvcod = 301");
        Movimento(302, 1, "BR", 3, "20.125", "2026-03-13");
        Movimento(303, 1, "BR", 1, "1000", "2026-03-13");
        // The reversed 1000 of 13/03 must stay out of that day's balance.
        tdb.exec("update cxmv set cxmvsta = 'X' where cxmvcod = 303");
        Movimento(304, 1, "BR", 0, "500", "2026-03-12");  // no management account: out, by its direction
        Movimento(305, 2, "BR", 1, "70", "2026-03-22");   // another register
        // Reconciles every movement so closings are not refused for pending ones. Tests that add
        // movements later either call it again or leave them pending on purpose.
        concilia();
    }
    // Only rows still without a check moment get one, so rows reconciled earlier keep theirs.
    void concilia() const { tdb.exec("update cxmv set cxmvcheckdt = '2026-03-20 10:00' where cxmvcheckdt is null"); }
    // The closings of register 1 after 10/03: day=balance.
    QString fechamentos() const
    {
        // `coalesce` turns "no closings" into an empty string, and the company 10 filter keeps out
        // the other company's rows that `EstornoFechamento` adds.
        return noBanco("select coalesce(string_agg(to_char(cxfdfech, 'DD') || '=' || cxfsaldo, ' ' order by "
                       "cxfdfech), '') from cxf where cxfcxcod = 1 and cxfdfech > '2026-03-10' and cxfcxempparcod = 10");
    }
};

TEST_F(FechamentoDias, EachDayGetsItsBalanceCountedByTheMovementsAccount)
{
    EXPECT_EQ(kv::UltimoDiaFechado(1), QDate(2026, 3, 10));
    // Day 13 is -350 + 20.125 = -329.875, and rounding half to even turns the 7 into 8, giving
    // -329.88.
    kv::GerarFechamento(&dono, 1, QDate(2026, 3, 14));
    // 100 + 80 - 30; day 12 takes 500 out; day 13 adds 20,125 to the cent,
    // half to even; day 14 carries it.
    EXPECT_EQ(fechamentos(), "11=150.00 12=-350.00 13=-329.88 14=-329.88");
    // Every new row carries functionary 101 and a posting moment.
    EXPECT_EQ(noBanco("select count(*) from cxf where cxfcxcod = 1 and cxfdfech > '2026-03-10' and cxfcxempparcod = 10 "
                      "and cxffunparcod = 101 and cxfdlanc is not null"),
              "4");
    EXPECT_EQ(kv::UltimoDiaFechado(1), QDate(2026, 3, 14));

    // The next run starts from the last closing's balance.
    Movimento(306, 1, "BR", 1, "0.015", "2026-03-15");
    // Reconciles 306 so the second run is not refused.
    concilia();
    kv::GerarFechamento(&dono, 1, QDate(2026, 3, 15));
    // The run starts from the stored -329.88: adding 0.015 gives -329.865, which rounds half to
    // even to -329.86.
    EXPECT_EQ(fechamentos(), "11=150.00 12=-350.00 13=-329.88 14=-329.88 15=-329.86");

    // A day closed is never closed again.
    EXPECT_EQ(recusa([&] { kv::GerarFechamento(&dono, 1, QDate(2026, 3, 15)); }),
              "Os movimentos desta data já foram fechados neste caixa!");
    // Seven rows: the two on or before 10/03 plus the five closings; the refused run added none.
    EXPECT_EQ(noBanco("select count(*) from cxf where cxfcxcod = 1"), "7");
}

TEST_F(FechamentoDias, ARegisterNeverClosedStartsTheDayBeforeItsFirstMovement)
{
    // Register 3's reversed movement on 04/03 does not count, so its last closed day is 04/03, the
    // day before its valid first movement on 05/03. Register 4 gets no date at all.
    const struct {
        int caixa;
        QDate ultimo;
    } casos[] = {
        {3, QDate(2026, 3, 4)},  // first movement on 05/03
        {4, QDate()},            // neither closings nor movements
    };
    // Register 4 is new, and register 3 is moved to company 10.
    tdb.exec("insert into cx (cxempparcod, cxcod, cxdes, cxtipo, cxsta) values (10, 4, 'CAIXA NOVO', 'CAIXA', 'A'); "
             "update cx set cxempparcod = 10 where cxcod = 3");
    Movimento(310, 3, "BR", 1, "40", "2026-03-05");
    Movimento(311, 3, "BR", 1, "99", "2026-03-04");
    tdb.exec("update cxmv set cxmvsta = 'X' where cxmvcod = 311");
    concilia();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caixa);
        EXPECT_EQ(kv::UltimoDiaFechado(c.caixa), c.ultimo);
    }
    // Closing to 06/03 writes days 05 and 06 for register 3, both at 40. For register 4, which has
    // no start day, it writes only the target day, at 0,00.
    kv::GerarFechamento(&dono, 3, QDate(2026, 3, 6));
    kv::GerarFechamento(&dono, 4, QDate(2026, 3, 6));
    EXPECT_EQ(noBanco("select string_agg(cxfcxcod || ':' || to_char(cxfdfech, 'DD') || '=' || cxfsaldo, ' ' order by "
                      "cxfcxcod, cxfdfech) from cxf where cxfcxcod in (3, 4)"),
              "3:05=40.00 3:06=40.00 4:06=0.00");
}

TEST_F(FechamentoDias, AMovementNotReconciledStopsTheClosingNamingItsNumber)
{
    Movimento(320, 1, "BR", 1, "5", "2026-03-10");  // on the last closing day itself
    Movimento(321, 1, "BR", 1, "5", "2026-03-14");
    Movimento(322, 1, "BR", 1, "5", "2026-03-15");  // after the target
    // 320 on the last closing day and 321 before the target are counted, and 322 after the target
    // is not. The document list ends in a comma and the lines break with CRLF.
    const QString esperado = QStringLiteral(
        "Existem 2 movimentos não conciliados para o caixa selecionado no periodo de 10/03/2026 até 14/03/2026.\r\n"
        "Títulos: DOC320,DOC321,\r\nPor favor, realize a conciliação dos movimentos antes de fechar a movimentação "
        "do caixa selecionado.");
    EXPECT_EQ(kv::PendenciasConciliacao(1, QDate(2026, 3, 10), QDate(2026, 3, 14)), esperado);
    // Checked again under the register's lock.
    EXPECT_EQ(recusa([&] { kv::GerarFechamento(&dono, 1, QDate(2026, 3, 14)); }), esperado);
    // The refusal writes no closing.
    EXPECT_EQ(fechamentos(), "");
    // Reversing 320 and reconciling 321 leaves nothing pending, which reads as an empty string.
    ReescreveHistorico("update cxmv set cxmvsta = 'X' where cxmvcod = 320; update cxmv set cxmvcheckdt = now() where "
                       "cxmvcod = 321");
    EXPECT_EQ(kv::PendenciasConciliacao(1, QDate(2026, 3, 10), QDate(2026, 3, 14)), "");
}

TEST_F(FechamentoDias, AFailureOnTheLastDayLeavesNoRowOfTheRun)
{
    // The trigger fails only the insert for 14/03, which comes after days 11, 12 and 13 were
    // written in the same run.
    tdb.exec("create function falha_fechamento() returns trigger language plpgsql as $$ begin "
             "if new.cxfdfech = '2026-03-14' then raise exception 'falha no disco'; end if; return new; end $$;"
             "create trigger falha_fechamento before insert on cxf for each row execute function falha_fechamento()");
    EXPECT_TRUE(recusa([&] { kv::GerarFechamento(&dono, 1, QDate(2026, 3, 14)); }).contains("falha no disco"));
    // None of the three earlier days survives, and no transaction owner is left behind.
    EXPECT_EQ(fechamentos(), "");
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    // Once mended, the same run goes through.
    tdb.exec("drop trigger falha_fechamento on cxf");
    kv::GerarFechamento(&dono, 1, QDate(2026, 3, 14));
    // Gives the same balances as a run that never failed.
    EXPECT_EQ(fechamentos(), "11=150.00 12=-350.00 13=-329.88 14=-329.88");
}

// Two workstations at once: B keeps its transaction open while A runs.
struct DuasEstacoes : FechamentoDias, kv::test::SegundaEstacao {
    // `SegundaEstacao` receives this fixture's own `BancoCaixa` base, which the cast picks out
    // among the bases.
    DuasEstacoes() : SegundaEstacao(static_cast<kv::test::BancoCaixa &>(*this)) {}
    // A manual movement of 12,00 of register `caixa` reconciled on the day,
    // saved as the posting screen saves it.
    void lanca(int movimento, int caixa, const QDate &dia)
    {
        // Builds the row through a cached-update query on `vuzov` and hands it to
        // `GravaLancamentoManual`, whose refusals the tests below compare.
        TQuery q;
        TUpdateSQL us;
        q.SetDatabase(vuzov);
        q.SQL.SetText("select * from cxmv where cxmvcod = :0 and cxmvempparcod = :1");
        q.Params[0].SetAsInteger(0);
        q.Params[1].SetAsInteger(0);
        q.SetCachedUpdates(true);
        q.SetUpdateObject(&us);
        // Lists the columns the update writes and, last, the two that key the row.
        kv::DefineAtualizacao(us, "cxmv",
                              {"cxmvempparcod", "cxmvcod", "cxmvtcxmvcod", "cxmvsta", "cxmvtipo", "cxmvcxcod",
                               "cxmvdlanc", "cxmvv", "cxmv_conta_id", "cxmv_d_conc"},
                              {"cxmvempparcod", "cxmvcod"});
        q.Open();
        q.Insert();
        q.FieldByName("cxmvempparcod")->SetAsInteger(10);
        q.FieldByName("cxmvcod")->SetAsInteger(movimento);
        q.FieldByName("cxmvtcxmvcod")->SetValue(RetornaValor("select tcxmvcod from tcxmv where tcxmvsigla = 'BR'"));
        q.FieldByName("cxmvsta")->SetAsString("B");
        q.FieldByName("cxmvtipo")->SetAsString("C");
        q.FieldByName("cxmvcxcod")->SetAsInteger(caixa);
        q.FieldByName("cxmvdlanc")->SetAsDateTime(dia.startOfDay());
        q.FieldByName("cxmvv")->SetAsInteger(12);
        q.FieldByName("cxmv_conta_id")->SetAsInteger(1);
        // Sets `cxmv_d_conc` but never `cxmvcheckdt`, so a closing that sees this movement reports
        // it as not reconciled.
        q.FieldByName("cxmv_d_conc")->SetAsDate(dia);
        q.Post();
        kv::GravaLancamentoManual(q, &dono, QString(), false);
    }
};

// B closes to 14/03 and keeps its transaction open. A's closing of the same days waits, then finds
// them closed and is refused, so each day is written once.
TEST_F(DuasEstacoes, TwoClosingsOfOneRegisterToOneDayWriteEachDayOnce)
{
    emB([&] { kv::GerarFechamento(&dono, 1, QDate(2026, 3, 14)); });
    EXPECT_EQ(emAEnquantoBTermina([&] { kv::GerarFechamento(&dono, 1, QDate(2026, 3, 14)); }),
              "Os movimentos desta data já foram fechados neste caixa!");
    EXPECT_EQ(fechamentos(), "11=150.00 12=-350.00 13=-329.88 14=-329.88");
}

TEST_F(DuasEstacoes, APostingWaitsForAClosingOfItsDayAndIsRefused)
{
    emB([&] { kv::GerarFechamento(&dono, 1, QDate(2026, 3, 14)); });
    // The posting on 12/03 waits for B's closing and is then refused, leaving no row in `cxmv` or
    // in `cxmvs`.
    EXPECT_EQ(emAEnquantoBTermina([&] { lanca(330, 1, QDate(2026, 3, 12)); }),
              "Data de Conciliação não permitida. Caixa fechado.");
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvcod = 330"), "0");
    EXPECT_EQ(noBanco("select count(*) from cxmvs where cxmvscxmvcod = 330"), "0");
    // The day after is open.
    lanca(331, 1, QDate(2026, 3, 15));
    // 15/03 lies after the closing, so 331 is saved with status B.
    EXPECT_EQ(noBanco("select cxmvsta from cxmv where cxmvcod = 331"), "B");
}

TEST_F(DuasEstacoes, AClosingWaitsForAPostingOfItsPeriodAndSeesIt)
{
    emB([&] { lanca(332, 1, QDate(2026, 3, 12)); });
    // The closing waits for B's posting on 12/03 and then counts it as pending, because it has no
    // check moment.
    EXPECT_TRUE(emAEnquantoBTermina([&] { kv::GerarFechamento(&dono, 1, QDate(2026, 3, 14)); })
                    .startsWith("Existem 1 movimentos não conciliados"));
    EXPECT_EQ(fechamentos(), "");
}

TEST_F(DuasEstacoes, APostingAndTheDeletionOfItsRegisterWaitForEachOther)
{
    // Registers 5 and 6 start with no movements.
    tdb.exec("insert into cx (cxempparcod, cxcod, cxdes, cxtipo, cxsta) values (10, 5, 'CAIXA A APAGAR', 'CAIXA', "
             "'A'), (10, 6, 'OUTRO A APAGAR', 'CAIXA', 'A')");
    // Deletes the register row in the cached query and passes it to `ExcluiCaixa` with the
    // register and company codes.
    auto exclui = [&](int caixa) {
        TQuery q;
        TUpdateSQL us;
        q.SetDatabase(vuzov);
        q.SQL.SetText("select * from cx where cxcod = :0");
        q.Params[0].SetAsInteger(caixa);
        q.SetCachedUpdates(true);
        q.SetUpdateObject(&us);
        kv::DefineAtualizacao(us, "cx", {"cxempparcod", "cxcod", "cxdes"}, {"cxcod"});
        q.Open();
        q.Delete();
        kv::ExcluiCaixa(q, caixa, 10, &dono);
    };
    // The posting first: the deletion waits and then finds its movement.
    emB([&] { lanca(340, 5, QDate(2026, 3, 12)); });
    // Once the posting commits, the deletion sees its movement and refuses, so register 5 stays.
    EXPECT_EQ(emAEnquantoBTermina([&] { exclui(5); }), "Esse caixa não pode ser excluído pois possui movimentos.");
    EXPECT_EQ(noBanco("select count(*) from cx where cxcod = 5"), "1");
    // The deletion first: the posting waits and then finds no register.
    emB([&] { exclui(6); });
    // Once the deletion commits, the posting finds no register 6 and writes nothing.
    EXPECT_EQ(emAEnquantoBTermina([&] { lanca(341, 6, QDate(2026, 3, 12)); }), "Código \"Caixa\" inexistente!");
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvcod = 341"), "0");
}

struct EstornoFechamento : FechamentoDias {
    EstornoFechamento()
    {
        // Register 1 is closed to 14/03 for company 10. Company 20's rows on 12/03 and 20/03 then
        // show that a reversal touches only its own company.
        kv::GerarFechamento(&dono, 1, QDate(2026, 3, 14));
        // Closings of register 1 that another company recorded.
        tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech, cxfsaldo) values (20, 1, '2026-03-12', 7), "
                 "(20, 1, '2026-03-20', 8)");
    }
    // Each copied row reads as day=balance:who closed:who reversed:whether a reversal moment is
    // set.
    QString historico() const
    {
        return noBanco("select coalesce(string_agg(to_char(hcxfdfech, 'DD') || '=' || hcxfsaldo || ':' || "
                       "hcxffunparcod || ':' || hcxffun_estornou || ':' || (hcxfdata_estorno is not null), ' ' order "
                       "by hcxfdfech), '') from hcxf");
    }
};

TEST_F(EstornoFechamento, TheCompanysClosingsFromTheDayOnAreCopiedAndRemoved)
{
    EXPECT_TRUE(kv::HaFechamentoAPartirDe(1, QDate(2026, 3, 13)));
    // Removes company 10's closings of 13 and 14 and copies each into `hcxf` with 101 as both
    // closer and reverser, leaving company 20's 12/03 and 20/03 rows in place.
    kv::EstornaFechamentos(&dono, 1, QDate(2026, 3, 13));
    EXPECT_EQ(fechamentos(), "11=150.00 12=-350.00");
    EXPECT_EQ(historico(), "13=-329.88:101:101:true 14=-329.88:101:101:true");
    EXPECT_EQ(noBanco("select string_agg(to_char(cxfdfech, 'DD'), ' ' order by cxfdfech) from cxf where "
                      "cxfcxempparcod = 20"),
              "12 20");
    // The reopened day takes postings again.
    EXPECT_NO_THROW(kv::ConfereConciliacaoAberta(10, 1, QDate(2026, 3, 13)));
    EXPECT_THROW(kv::ConfereConciliacaoAberta(10, 1, QDate(2026, 3, 12)), Exception);

    // After every closing of the company there is nothing to reverse, even
    // where another company closed later.
    EXPECT_FALSE(kv::HaFechamentoAPartirDe(1, QDate(2026, 3, 13)));
    EXPECT_EQ(recusa([&] { kv::EstornaFechamentos(&dono, 1, QDate(2026, 3, 13)); }),
              "Não há estorno para ser realizado!");

    // From before the first closing every day becomes open, the register's
    // first closing row included; each removal is copied once.
    kv::EstornaFechamentos(&dono, 1, QDate(2026, 3, 1));
    EXPECT_EQ(noBanco("select count(*) from cxf where cxfcxempparcod = 10 and cxfcxcod = 1"), "0");
    EXPECT_EQ(noBanco("select count(*) from hcxf"), "6");
}

TEST_F(EstornoFechamento, AFailureBetweenCopyAndRemovalLeavesBothAsTheyWere)
{
    tdb.exec("create function falha_estorno() returns trigger language plpgsql as $$ begin "
             "raise exception 'falha no disco'; end $$;"
             "create trigger falha_estorno before delete on cxf for each row execute function falha_estorno()");
    // The trigger fails the first delete after the copies were made, and both the copies and the
    // closings go back.
    EXPECT_TRUE(recusa([&] { kv::EstornaFechamentos(&dono, 1, QDate(2026, 3, 13)); }).contains("falha no disco"));
    EXPECT_EQ(fechamentos(), "11=150.00 12=-350.00 13=-329.88 14=-329.88");
    EXPECT_EQ(historico(), "");
}

} // namespace
