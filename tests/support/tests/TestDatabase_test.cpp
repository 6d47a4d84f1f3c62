#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QUuid>

#include <chrono>
#include <future>

using kv::test::TestDatabase;

// The cluster must format numbers the Brazilian way, which the reports' SQL
// relies on through to_char's G and D.
TEST(TestCluster, FormatsNumbersWithBrazilianSeparators)
{
    TestDatabase db;
    EXPECT_EQ(db.scalar("select to_char(1234.5, 'FM9G999D00')"), "1.234,50");
}

TEST(TestCluster, EachTestGetsItsOwnDatabase)
{
    TestDatabase a, b;
    a.exec("create table only_in_a (x int)");
    EXPECT_EQ(a.scalar("select count(*) from pg_class where relname = 'only_in_a'"), "1");
    EXPECT_EQ(b.scalar("select count(*) from pg_class where relname = 'only_in_a'"), "0");
}

// A call's connection is kept for the next call, reset to what a new
// connection would find: what one call leaves must not reach the next.
TEST(TestCluster, NothingACallLeavesReachesTheNextCall)
{
    TestDatabase db;
    const QString estiloDatas = db.scalar("show datestyle");
    struct Caso {
        const char *deixa;
        const char *consulta;
        QString esperado;
    };
    const Caso casos[] = {
        {"begin; create table aberta (x int)", "select count(*) from pg_class where relname = 'aberta'", "0"},
        {"set datestyle = 'SQL, YMD'", "show datestyle", estiloDatas},
        {"create temporary table temporaria (x int)", "select count(*) from pg_class where relname = 'temporaria'", "0"},
        // Tests running beside this one hold advisory locks of their own,
        // each in its own database.
        {"select pg_advisory_lock(76)",
         "select count(*) from pg_locks where locktype = 'advisory' "
         "and database = (select oid from pg_database where datname = current_database())",
         "0"},
    };
    for (const Caso &c : casos) {
        db.exec(c.deixa);
        EXPECT_EQ(db.scalar(c.consulta), c.esperado) << c.deixa;
    }
}

// A kept connection that someone ended (a test of lost connections does
// that) is replaced, and the statement runs once, on the new one.
TEST(TestCluster, AKeptConnectionEndedFromOutsideIsReplaced)
{
    TestDatabase db, outro;
    db.exec("create table vezes (x int)");
    const QString pid = db.scalar("select pg_backend_pid()");
    ASSERT_EQ(outro.scalar(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)), "t");
    db.exec("insert into vezes values (1)");
    EXPECT_EQ(db.scalar("select count(*) from vezes"), "1");
    EXPECT_NE(db.scalar("select pg_backend_pid()"), pid);
}

// Calls from two threads at once run on two connections: a call may watch
// another that waits for a lock (as LockWait.h does) instead of queueing
// behind it.
TEST(TestCluster, CallsAtOnceRunOnConnectionsOfTheirOwn)
{
    TestDatabase db;
    db.exec("create table disputada (x int)");
    PGconn *dono = PQconnectdb(db.conninfo().toUtf8().constData());
    ASSERT_EQ(PQstatus(dono), CONNECTION_OK);
    PQclear(PQexec(dono, "begin; lock table disputada"));

    auto espera = std::async(std::launch::async, [&] { db.exec("insert into disputada values (1)"); });
    auto observa = std::async(std::launch::async, [&] { kv::test::waitForLockWaiter(db); });
    const bool viu = observa.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    PQclear(PQexec(dono, "commit"));
    PQfinish(dono);
    espera.get();
    observa.get();
    EXPECT_TRUE(viu) << "the second call queued behind the first";
    EXPECT_EQ(db.scalar("select count(*) from disputada"), "1");
}

// A fixture is loaded once and copied after that: a second database with the
// same text holds the very rows of the first (the moment they were written,
// not a moment of its own), each copy is its own database, and a fixture of
// another text is loaded for itself.
TEST(TestCluster, AFixtureIsLoadedOnceAndEachDatabaseGetsACopy)
{
    // New to this run's cluster, so the first database below loads it.
    const QString marca = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString fixture =
        QStringLiteral("create table carga (marca text, quando timestamptz); insert into carga values ('%1', "
                       "clock_timestamp());")
            .arg(marca);
    TestDatabase primeira(fixture);
    const QString quando = primeira.scalar("select quando from carga");
    ASSERT_FALSE(quando.isEmpty());
    primeira.exec("insert into carga values ('so na primeira', now())");

    TestDatabase segunda(fixture);
    EXPECT_EQ(segunda.scalar("select string_agg(marca || ' ' || quando, ',') from carga"), marca + ' ' + quando);
    EXPECT_NE(segunda.name(), primeira.name());
    // The whole schema is there too.
    EXPECT_EQ(segunda.scalar("select count(*) from pg_class where relname = 'nf'"), "1");

    TestDatabase outra(fixture + QStringLiteral(" insert into carga values ('outra', null);"));
    EXPECT_NE(outra.scalar("select quando from carga where marca = '" + marca + "'"), quando);
    EXPECT_EQ(outra.scalar("select count(*) from carga"), "2");
}

// A fixture that fails throws the server's message and leaves nothing a
// later database could copy: the same text fails again, and once mended it
// loads.
TEST(TestCluster, AFailingFixtureThrowsAndIsNeverCopiedHalfLoaded)
{
    const QString marca = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString errada = QStringLiteral("create table meia (x text); insert into meia values ('%1'); "
                                          "insert into tabela_que_nao_existe values (1);")
                               .arg(marca);
    for (int vez = 1; vez <= 2; ++vez) {
        try {
            TestDatabase db(errada);
            ADD_FAILURE() << "attempt " << vez << ": a failing fixture made " << db.name().toStdString();
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find("tabela_que_nao_existe"), std::string::npos) << e.what();
        }
    }
    TestDatabase certa(QStringLiteral("create table meia (x text); insert into meia values ('%1');").arg(marca));
    EXPECT_EQ(certa.scalar("select x from meia"), marca);
}

// Tests of several processes ask for a new fixture at the same moment: one
// loads it while the others wait, and every database holds the one load.
TEST(TestCluster, DatabasesAskedAtOnceShareOneLoadOfTheirFixture)
{
    const QString fixture =
        QStringLiteral("create table carga (marca text, quando timestamptz); insert into carga values ('%1', "
                       "clock_timestamp()); select pg_sleep(0.5);")
            .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto le = [&] {
        TestDatabase db(fixture);
        return db.scalar("select quando from carga");
    };
    auto a = std::async(std::launch::async, le);
    auto b = std::async(std::launch::async, le);
    const QString quandoA = a.get(), quandoB = b.get();
    EXPECT_FALSE(quandoA.isEmpty());
    EXPECT_EQ(quandoA, quandoB);
}
