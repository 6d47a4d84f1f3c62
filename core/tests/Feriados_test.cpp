/*
 * Covers the holiday routines at two levels. FeriadosGerados computes the Easter-based dates with
 * no database. The fixture cases seed the feriados, feriadosmv and conf tables and check
 * generation, renewal, lookup and working-day counts. SetUp publishes the connection through vuzov
 * and TControleTransacao for company 1, and TearDown withdraws both. The last case opens a second
 * connection to show that two concurrent generations of one year leave a single set of rows.
 */
#include "core/Feriados.h"

#include "core/Sessao.h"
#include "core/TControleTransacao.h"

#include "platform/db/TDatabase.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// FeriadosGerados needs no database and, for every year tested, returns four entries in a fixed
// order: Carnival, Good Friday, Easter and Corpus Christi.
TEST(Feriados, EasterBasedHolidaysOfSeveralYears)
{
    struct Caso {
        int ano;
        QDate carnaval, sextaSanta, pascoa, corpusChristi;
    };
    const Caso casos[] = {
        {2024, {2024, 2, 13}, {2024, 3, 29}, {2024, 3, 31}, {2024, 5, 30}},
        {2025, {2025, 3, 4}, {2025, 4, 18}, {2025, 4, 20}, {2025, 6, 19}},
        {2026, {2026, 2, 17}, {2026, 4, 3}, {2026, 4, 5}, {2026, 6, 4}},
        // Easter on 1 April: Good Friday falls in March.
        {2029, {2029, 2, 13}, {2029, 3, 30}, {2029, 4, 1}, {2029, 5, 31}},
        {2038, {2038, 3, 9}, {2038, 4, 23}, {2038, 4, 25}, {2038, 6, 24}},
        {2008, {2008, 2, 5}, {2008, 3, 21}, {2008, 3, 23}, {2008, 5, 22}},
    };
    for (const auto &c : casos) {
        const auto f = kv::FeriadosGerados(c.ano);
        ASSERT_EQ(f.size(), 4u);
        EXPECT_EQ(f[0].descricao, "CARNAVAL");
        EXPECT_EQ(f[0].data, c.carnaval) << c.ano;
        EXPECT_EQ(f[1].descricao, "SEXTA-FEIRA SANTA");
        EXPECT_EQ(f[1].data, c.sextaSanta) << c.ano;
        EXPECT_EQ(f[2].descricao, "PASCOA");
        EXPECT_EQ(f[2].data, c.pascoa) << c.ano;
        EXPECT_EQ(f[3].descricao, "CORPUS CRISTI");
        EXPECT_EQ(f[3].data, c.corpusChristi) << c.ano;
    }
}

class FeriadosDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Company 1 is configured with Saturday not worked; the month-calendar case later switches
        // this flag.
        db.exec("insert into conf (confempparcod, conf_trab_sabado) values (1, 'N')");
        database.SetConnectionString(db.conninfo());
        database.Open();
        vuzov = &database;
        TControleTransacao::DefineDatabase(&database);
        CodigoEmpresa = 1;
    }
    void TearDown() override
    {
        vuzov = nullptr;
        TControleTransacao::DefineDatabase(nullptr);
        CodigoEmpresa = 0;
    }
    // Inserts an active FIXO row with day and month as text. Without a year the row applies to
    // every year. The day may also hold a rule such as 2D.
    void fixo(const char *dia, const char *mes, const char *ano = nullptr)
    {
        db.exec(QStringLiteral("insert into feriados values (nextval('seq_feriados'), 'FIXO', 'S', '%1', '%2', %3)")
                    .arg(dia, mes, ano ? QStringLiteral("'%1'").arg(ano) : QStringLiteral("null")));
    }

    kv::test::TestDatabase db;
    TDatabase database;
};

TEST_F(FeriadosDbTest, GeneratesTheYearOnceAndRenewsTheYearsAround)
{
    // Generated rows are stored with fer_fixo N, and a second call for the same year adds nothing.
    GeraFeriadosAno(2026);
    EXPECT_EQ(db.scalar("select string_agg(fer_desc || ' ' || fer_dia || '/' || fer_mes || '/' || fer_ano"
                        " || ' ' || fer_fixo, ', ' order by fer_id) from feriados"),
              "CARNAVAL 17/2/2026 N, SEXTA-FEIRA SANTA 3/4/2026 N, PASCOA 5/4/2026 N, "
              "CORPUS CRISTI 4/6/2026 N");
    GeraFeriadosAno(2026);
    EXPECT_EQ(db.scalar("select count(*) from feriados"), "4");

    fixo("1", "1", "2024");
    fixo("25", "12");
    GeraFeriadosAno(2024);
    // Renewing around 2026 leaves 2025, 2026 and 2027 with four generated rows each. It drops
    // every 2024 row, including the fixed one tied to that year, and keeps the yearless fixed row,
    // which the query shows as "-".
    kv::RenovaFeriados(2026);
    EXPECT_EQ(db.scalar("select string_agg(coalesce(fer_ano, '-') || ':' || n, ',' order by coalesce(fer_ano, '-')) from "
                        "(select fer_ano, count(*) n from feriados group by fer_ano) t"),
              "-:1,2025:4,2026:4,2027:4");
}

TEST_F(FeriadosDbTest, FeriadoReadsOnlyTheTable)
{
    // Feriado reads fixed rows with or without a year, the movable rows of feriadosmv, and
    // second-Sunday rules.
    fixo("21", "4");
    fixo("2D", "5"); // second Sunday of May
    // feriadosmv holds a timestamp, but only its date matters: 20/11/2026 is a holiday and 21/11
    // is not.
    db.exec("insert into feriadosmv values (1, '2026-11-20 10:00')");
    GeraFeriadosAno(2026);

    struct Caso {
        QDate data;
        bool feriado;
    };
    const Caso casos[] = {
        {{2026, 4, 21}, true},
        {{2031, 4, 21}, true},
        {{2026, 4, 20}, false},
        {{2026, 4, 3}, false}, // generated rows count only in the month calendar
        {{2026, 11, 20}, true},
        {{2026, 11, 21}, false},
        {{2026, 5, 10}, true}, // 1 May 2026 is a Friday
        {{2026, 5, 3}, false},
        {{2027, 5, 9}, true},
        {{2026, 6, 14}, false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Feriado(c.data), c.feriado) << qPrintable(c.data.toString(Qt::ISODate));
}

// With true the holiday table counts; with false only the weekend does, so 20/04/2026 is a working
// day only when holidays are ignored. ProximoDiaUtil returns the day itself when it qualifies.
// From Saturday 18/04 it gives Monday 20 when holidays are ignored and Tuesday 21 when they count.
TEST_F(FeriadosDbTest, WorkingDaysAndTheNextOne)
{
    fixo("20", "4");  // a Monday in 2026
    fixo("12", "10"); // 12/10/2029 is a Friday
    EXPECT_FALSE(DiaUtil({2026, 4, 18}, false)); // Saturday
    EXPECT_FALSE(DiaUtil({2026, 4, 18}, true));
    EXPECT_TRUE(DiaUtil({2026, 4, 20}, false));
    EXPECT_FALSE(DiaUtil({2026, 4, 20}, true));
    EXPECT_EQ(ProximoDiaUtil({2026, 4, 17}, true), QDate(2026, 4, 17));
    EXPECT_EQ(ProximoDiaUtil({2026, 4, 18}, true), QDate(2026, 4, 21));
    EXPECT_EQ(ProximoDiaUtil({2026, 4, 18}, false), QDate(2026, 4, 20));
    // The holiday on Friday 12/10/2029 moves the answer over the weekend to Monday 15.
    EXPECT_EQ(ProximoDiaUtil({2029, 10, 12}, true), QDate(2029, 10, 15));
}

TEST_F(FeriadosDbTest, DiasUteisDoMesLeavesOutWeekendsAndHolidays)
{
    // Generated rows count here. April loses Good Friday 03/04, 21 (every year) and 23 (2026
    // only), while 22 stays because its row belongs to 2025.
    GeraFeriadosAno(2026);
    fixo("21", "4");         // every year
    fixo("22", "4", "2025"); // another year: still a working day
    fixo("23", "4", "2026");
    fixo("2D", "5");         // a second-Sunday row does not break May

    EXPECT_EQ(DiasUteisDoMes(2026, 4),
              QList<int>({1, 2, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17, 20, 22, 24, 27, 28, 29, 30}));
    // Carnival is the only holiday of February 2026.
    EXPECT_EQ(DiasUteisDoMes(2026, 2),
              QList<int>({2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 16, 18, 19, 20, 23, 24, 25, 26, 27}));
    // 21 is every weekday of May 2026; the second-Sunday row lands on a Sunday, which is already
    // excluded.
    EXPECT_EQ(DiasUteisDoMes(2026, 5).size(), 21);

    // With Saturdays worked, 4, 11, 18 and 25 of April join the list.
    db.exec("update conf set conf_trab_sabado = 'S'");
    EXPECT_EQ(DiasUteisDoMes(2026, 4),
              QList<int>({1, 2, 4, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 20, 22, 24, 25, 27, 28,
                          29, 30}));
}

} // namespace

TEST_F(FeriadosDbTest, TwoWorkstationsGeneratingTheSameYearWriteItOnce)
{
    // A's start has generated the year in a transaction still open when B's
    // start generates it too.
    database.StartTransaction();
    // Connection database plays workstation A. Its generation of 2030 stays uncommitted, holding
    // whatever it locked.
    GeraFeriadosAno(2030);
    TDatabase estacaoB;
    estacaoB.SetConnectionString(db.conninfo());
    estacaoB.Open();
    // The globals now point at estacaoB, so the second GeraFeriadosAno runs on B's connection and
    // has to wait for A.
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    std::thread terminaA([this] {
        // Until B waits for A, then A's transaction ends.
        kv::test::waitForLockWaiter(db);
        database.Commit();
    });
    GeraFeriadosAno(2030);
    terminaA.join();
    // Four rows for 2030 means B found A's rows after the commit and added none, and B left no
    // transaction open.
    EXPECT_EQ(db.scalar("select count(*) from feriados where fer_ano = '2030'"), "4");
    EXPECT_FALSE(estacaoB.InTransaction());
}
