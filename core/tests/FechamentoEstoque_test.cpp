/*
 * Exercises the daily stock snapshot against a test database: stock rows for two companies are
 * seeded, the session globals are set, GeraFechamentoEstoqueDiario is called, and the estfech
 * headers and estfechi items are read back with SQL. The fixture publishes its connection through
 * vuzov and TControleTransacao before any call and withdraws both in its destructor. Earlier
 * snapshots are planted under user 1, so only the rows the routine writes under user 101 are
 * counted.
 */
#include "core/FechamentoEstoque.h"

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

const QDate kHoje(2024, 3, 15);
const QDateTime kAgora(kHoje, QTime(10, 30));

// Company 10 stocks two products, company 20 one.
class FechamentoEstoqueTest : public ::testing::Test
{
protected:
    FechamentoEstoqueTest()
    {
        // Company 10 gets products 1 and 2 and company 20 gets product 3, with quantities and
        // costs that reappear unchanged in the snapshot items.
        tdb.exec(R"(
insert into est (estprocod, estempparcod, estqtde, estqtdecont, estcustocompra, estcustoreal) values
  (1, 10, 12.5, 12, 3.1234, 3.5), (2, 10, 0, 1, 0, 0), (3, 20, 7, 7, 1, 1);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
        db.SetConnectionString(tdb.conninfo());
        db.Open();
        // The routine reads these globals, so all four are set before any call: the connection,
        // the transaction controller's database, company 10 and user 101.
        vuzov = &db;
        TControleTransacao::DefineDatabase(&db);
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
    }
    ~FechamentoEstoqueTest() override
    {
        TControleTransacao::DefineDatabase(nullptr);
        vuzov = nullptr;
    }

    // A snapshot as an earlier start left it, taken at 08:00 of that day.
    void fechamentoAnterior(int empresa, const QDate &dia) const
    {
        // Written under user 1, so diasGravados, which filters on user 101, never counts these
        // planted rows.
        tdb.exec(QStringLiteral("insert into estfech (estfechcod, estfechcadusuparcod, estfechcadhorario, estfechacao,"
                                " estfechempparcod, estfechdt, estfechsta) values (nextval('estfech_estfechcod_seq'),"
                                " 1, '%1 08:00', 'INSERT DIARIO', %2, '%1', 'AA')")
                     .arg(dia.toString(Qt::ISODate))
                     .arg(empresa));
    }

    // The days written for company 10 after the fixture's own rows.
    QString diasGravados() const
    {
        // coalesce turns no rows into an empty string, which matches the empty expectation of the
        // cases that write nothing.
        return tdb.scalar("select coalesce(string_agg(to_char(estfechdt, 'DD/MM'), ' ' order by estfechdt), '')"
                          " from estfech where estfechempparcod = 10 and estfechcadusuparcod = 101");
    }

    kv::test::TestDatabase tdb;
    TDatabase db;
};

TEST_F(FechamentoEstoqueTest, FillsEachMissingDayUpToTodayOnce)
{
    const struct {
        const char *caso;
        int ultimo;  // days from today of the last snapshot; 99 for none
        const char *dias;
    } casos[] = {
        {"three days ago", -3, "13/03 14/03 15/03"},
        {"none yet", 99, "15/03"},
        {"yesterday", -1, "15/03"},
        {"today already", 0, ""},
        {"in the future (clock set back)", 2, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case starts from empty snapshot tables, so nothing carries over from the previous
        // case.
        tdb.exec("delete from estfechi; delete from estfech");
        // Another company's recent snapshot never counts for this one.
        fechamentoAnterior(20, kHoje);
        if (c.ultimo != 99)
            fechamentoAnterior(10, kHoje.addDays(c.ultimo));

        // The first call fills every day after the last snapshot up to today, and the second must
        // add nothing. For example, a snapshot on 12/03 yields 13/03, 14/03 and 15/03.
        kv::GeraFechamentoEstoqueDiario(kAgora);
        EXPECT_EQ(diasGravados(), c.dias);
        kv::GeraFechamentoEstoqueDiario(kAgora.addSecs(6 * 3600));  // a second start that day
        EXPECT_EQ(diasGravados(), c.dias);
    }
}

TEST_F(FechamentoEstoqueTest, EachDayCopiesTheCompanysStockAsItIsNow)
{
    // The last snapshot is on 12/03, so three days are filled.
    fechamentoAnterior(10, kHoje.addDays(-3));
    kv::GeraFechamentoEstoqueDiario(kAgora);
    // Each header is stamped at midnight of its own day, not at the 10:30 call time.
    EXPECT_EQ(tdb.scalar("select string_agg(concat_ws('|', estfechdt, estfechcadhorario, estfechacao, estfechsta,"
                         " estfechcadusuparcod), ' ' order by estfechdt) from estfech where estfechcadusuparcod = 101"),
              "2024-03-13|2024-03-13 00:00:00|INSERT DIARIO|AA|101 2024-03-14|2024-03-14 00:00:00|INSERT DIARIO|AA|101"
              " 2024-03-15|2024-03-15 00:00:00|INSERT DIARIO|AA|101");
    // All three days hold the same quantities: the stock of the moment.
    EXPECT_EQ(tdb.scalar("select string_agg(distinct concat_ws('|', estfechiprocod, estfechiqtde, estfechiqtdecont,"
                         " estfechicustocompra, estfechicustoreal), ' ') from estfechi join estfech on"
                         " estfechcod = estfechiestfechcod where estfechcadusuparcod = 101"),
              "1|12.5|12|3.1234|3.5 2|0|1|0|0");
    // 6 is two company-10 products times three days. Company 20's product and the header-only
    // planted rows add no items.
    EXPECT_EQ(tdb.scalar("select count(*) from estfechi"), "6");
}

TEST_F(FechamentoEstoqueTest, AFailedDayLeavesNothingOfItselfAndTheNextStartGoesOn)
{
    fechamentoAnterior(10, kHoje.addDays(-3));
    // The trigger refuses the items of 14/03 only, so the first day succeeds and the second fails
    // partway through.
    tdb.exec(R"(
create function f_falha_dia() returns trigger language plpgsql as $$
begin
  if (select estfechdt from estfech where estfechcod = new.estfechiestfechcod) = '2024-03-14' then
    raise exception 'disco cheio';
  end if;
  return new;
end $$;
create trigger falha_dia before insert on estfechi for each row execute function f_falha_dia();
)");
    EXPECT_THROW(kv::GeraFechamentoEstoqueDiario(kAgora), Exception);
    // The day before stays whole; the failed day left no header without items.
    EXPECT_EQ(diasGravados(), "13/03");
    // The two items are those of 13/03. The failure rolled back only 14/03, header included.
    EXPECT_EQ(tdb.scalar("select count(*) from estfechi"), "2");
    // No transaction may stay open on the shared connection after the exception.
    EXPECT_FALSE(db.InTransaction());

    tdb.exec("drop trigger falha_dia on estfechi");
    // Once the trigger is gone, a new start resumes after 13/03 and fills 14/03 and 15/03.
    kv::GeraFechamentoEstoqueDiario(kAgora);
    EXPECT_EQ(diasGravados(), "13/03 14/03 15/03");
}

} // namespace
