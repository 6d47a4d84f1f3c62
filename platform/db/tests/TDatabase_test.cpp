/*
 * Runs TDatabase against a live PostgreSQL test database from TestDatabase, covering how it
 * connects, the session settings it sets up, the errors it raises and how it handles transactions.
 * A connection is made in one of three ways: by an alias read from an odbc.ini file named in the
 * ODBCINI environment variable, by host, port, name and user, or by a full connection string.
 * Failures arrive as EDBEngineError, carrying a message and SQL state that the tests compare word
 * for word. The scalar helper reads one cell through the TDatabase, while TestDatabase's own exec
 * and scalar act on the server from outside it, to set up or inspect state.
 */
#include "platform/db/TDatabase.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/socket.h>

namespace {

// Returns the first column of the first row as UTF-8 text, or a null QString when the statement
// yields no rows; errors from Execute reach the test uncaught.
QString scalar(TDatabase &db, const char *sql)
{
    auto r = db.Execute(QString::fromLatin1(sql));
    return r->rows() > 0 ? QString::fromUtf8(r->value(0, 0)) : QString();
}

} // namespace

// The data source's UID is a different user from the one in Params, so the user the session
// reports shows that USER NAME in Params takes precedence over the alias file's UID.
TEST(TDatabase, ConnectsThroughTheAliasDataSource)
{
    kv::test::TestDatabase tdb;
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("odbc.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[Kelvora]\nDatabase=%1\nServername=%2\nPort=%3\nUID=nobody\nPassword=\n")
                .arg(tdb.name(), tdb.host())
                .arg(tdb.port())
                .toUtf8());
    f.close();
    // ODBCINI is set only around Open and unset right after it, so later tests in the same process
    // do not resolve aliases through this temporary file.
    qputenv("ODBCINI", ini.toUtf8());

    TDatabase db;
    // DatabaseName is the name the program knows the connection by, separate from the server
    // database; FindDatabase finds it regardless of case, since VUZOV finds vuzov.
    db.DatabaseName = QStringLiteral("vuzov");
    db.AliasName = QStringLiteral("Kelvora");
    db.Params = QStringList{QStringLiteral("USER NAME=kelvora"), QStringLiteral("PASSWORD=")};
    db.Open();
    qunsetenv("ODBCINI");
    EXPECT_TRUE(db.Connected());
    // The server database comes from the alias's Database entry, as no server name is given
    // directly.
    EXPECT_EQ(db.ServerDatabase(), tdb.name());
    EXPECT_EQ(db.UserName(), QStringLiteral("kelvora"));
    EXPECT_EQ(TDatabase::FindDatabase(QStringLiteral("VUZOV")), &db);
    // The datasets' conversions rely on the session's formats.
    EXPECT_EQ(scalar(db, "select '2024-03-05'::date"), QStringLiteral("2024-03-05"));
    EXPECT_EQ(scalar(db, "show client_encoding"), QStringLiteral("UTF8"));
    EXPECT_EQ(scalar(db, "show timezone"), QStringLiteral("America/Sao_Paulo"));  // the company's zone
    db.Close();
    EXPECT_FALSE(db.Connected());
}

TEST(TDatabase, TheSessionRunsInTheCompanysZoneOnAServerSetToUtc)
{
    kv::test::TestDatabase tdb;
    // A server (here its database's default) on UTC.
    tdb.exec(QStringLiteral("alter database \"%1\" set timezone to 'UTC'").arg(tdb.name()));
    {
        // This plain session resets its time zone to the database default, which proves the server
        // side really is on UTC before TDatabase is tried.
        TDatabase servidor;
        servidor.SetConnectionString(tdb.conninfo());
        servidor.Open();
        servidor.Execute("reset timezone");
        ASSERT_EQ(scalar(servidor, "show timezone"), QStringLiteral("UTC"));
    }

    TDatabase db;
    db.SetConnection(tdb.host(), tdb.port(), tdb.name(), tdb.user(), QString());
    db.Open();
    // The zone comes from TDatabase's own session setup, not from the server, which stays on UTC.
    EXPECT_EQ(scalar(db, "show timezone"), QStringLiteral("America/Sao_Paulo"));
    // "Now" and the day are the company's: the local time of Sao Paulo, not
    // the server's UTC.
    EXPECT_EQ(scalar(db, "select localtimestamp = (now() at time zone 'America/Sao_Paulo')"), QStringLiteral("t"));
    EXPECT_EQ(scalar(db, "select current_date = cast(now() at time zone 'America/Sao_Paulo' as date)"),
              QStringLiteral("t"));
    // Worked example: an instant at 01:30 UTC reads as 22:30 of the previous day in Sao Paulo,
    // three hours behind.
    EXPECT_EQ(scalar(db, "select cast(timestamptz '2026-03-10 01:30:00+00' as timestamp)"),
              QStringLiteral("2026-03-09 22:30:00"));
    db.Close();

    // A company elsewhere names its zone; the data source's key does too.
    db.Params = QStringList{QStringLiteral("TIME ZONE=America/Manaus")};
    db.Open();
    EXPECT_EQ(scalar(db, "show timezone"), QStringLiteral("America/Manaus"));
    db.Close();

    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("odbc.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The TimeZone key of the data source section picks the zone when connecting by alias.
    f.write(QStringLiteral("[Kelvora]\nDatabase=%1\nServername=%2\nPort=%3\nUID=kelvora\nPassword=\n"
                           "TimeZone=America/Cuiaba\n")
                .arg(tdb.name(), tdb.host())
                .arg(tdb.port())
                .toUtf8());
    f.close();
    qputenv("ODBCINI", ini.toUtf8());
    TDatabase alias;
    alias.AliasName = QStringLiteral("Kelvora");
    alias.Open();
    qunsetenv("ODBCINI");
    EXPECT_EQ(scalar(alias, "show timezone"), QStringLiteral("America/Cuiaba"));
    alias.Close();

    // A zone the server does not know is a failed connection, not a
    // session left on the server's zone.
    TDatabase errada;
    errada.SetConnection(tdb.host(), tdb.port(), tdb.name(), tdb.user(), QString());
    // An unknown zone name makes Open throw with the same connection-failure first line, and the
    // object stays disconnected.
    errada.Params = QStringList{QStringLiteral("TIME ZONE=Lua/Base_Tranquilidade")};
    try {
        errada.Open();
        FAIL() << "connected with an unknown time zone";
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("could not connect to the server\n"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(errada.Connected());
}

TEST(TDatabase, ConnectionFailuresUseTheTextsTheTranslatorKnows)
{
    kv::test::TestDatabase tdb;
    TDatabase db;
    // A missing database keeps the fixed first line, with the server's detail, including the
    // database name, on the lines after it.
    db.SetConnection(tdb.host(), tdb.port(), QStringLiteral("no_such_database_here"), tdb.user(), QString());
    try {
        db.Open();
        FAIL() << "opened a database that does not exist";
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("could not connect to the server\n"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no_such_database_here")));
    }
    EXPECT_FALSE(db.Connected());

    TDatabase stranger;
    stranger.SetConnection(tdb.host(), tdb.port(), tdb.name(), QStringLiteral("nobody_at_all"), QString());
    try {
        stranger.Open();
        FAIL() << "an unknown user connected";
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Unknown user name or password\n"))) << e.Message().toStdString();
    }

    TDatabase noAlias;
    noAlias.AliasName = QStringLiteral("Alias_that_no_file_has");
    // Pointing ODBCINI at a path that does not exist leaves the alias unresolved, and Open raises
    // an engine error instead of connecting.
    qputenv("ODBCINI", "/nonexistent/odbc.ini");
    EXPECT_THROW(noAlias.Open(), EDBEngineError);
    qunsetenv("ODBCINI");
}

TEST(TDatabase, LostConnectionsAreReportedByHowTheyWereLost)
{
    kv::test::TestDatabase tdb;
    TDatabase db;
    db.SetConnectionString(tdb.conninfo());
    db.Open();

    // Terminated by the administrator: the server says so.
    const QString pid = scalar(db, "select pg_backend_pid()");
    // The backend is killed from TestDatabase's separate session, using the pid read through the
    // TDatabase.
    tdb.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    try {
        db.Execute(QStringLiteral("select 1"));
        FAIL();
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("this connection has been terminated by the administrator"));
        EXPECT_EQ(e.SqlState(), QStringLiteral("57P01"));
    }
    // Any statement on the dead connection.
    try {
        // After the termination the link is dead, so a further statement fails before reaching the
        // server, with a fixed client-side text.
        db.Execute(QStringLiteral("select 1"));
        FAIL();
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Could not send Query to backend"));
    }

    // The link breaks under a statement with no word from the server.
    db.Close();
    // Close followed by Open reconnects on the same object after a lost link.
    db.Open();
    ::shutdown(PQsocket(db.Handle()), SHUT_RDWR);
    try {
        db.Execute(QStringLiteral("select 1"));
        FAIL();
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No response from the backend"));
    }
}

// No Open is called here: Execute connects on its own, and the server's error still arrives with
// its SQL state.
TEST(TDatabase, ServerErrorsCarryMessageAndSqlState)
{
    kv::test::TestDatabase tdb;
    TDatabase db;
    db.SetConnectionString(tdb.conninfo());
    try {
        db.Execute(QStringLiteral("select * from no_such_table"));
        FAIL();
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("relation \"no_such_table\" does not exist"));
        EXPECT_EQ(e.SqlState(), QStringLiteral("42P01"));
    }
}

TEST(TDatabase, TransactionsCommitRollBackAndRefuseToNest)
{
    kv::test::TestDatabase tdb;
    tdb.exec(QStringLiteral("create table kv_tx (x int primary key)"));
    TDatabase db;
    db.SetConnectionString(tdb.conninfo());
    db.Open();

    EXPECT_FALSE(db.InTransaction());
    db.StartTransaction();
    EXPECT_TRUE(db.InTransaction());
    // Nesting is refused with EDatabaseError, not an engine error, and the open transaction is
    // left as it was.
    EXPECT_THROW(db.StartTransaction(), EDatabaseError);
    db.Execute(QStringLiteral("insert into kv_tx values (1)"));
    db.Rollback();
    EXPECT_FALSE(db.InTransaction());
    // Counting through TestDatabase's session shows that the rolled-back insert never reached the
    // table.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from kv_tx")), QStringLiteral("0"));

    db.StartTransaction();
    db.Execute(QStringLiteral("insert into kv_tx values (2)"));
    db.Commit();
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from kv_tx")), QStringLiteral("1"));

    // A commit after a failed statement would silently roll back: it raises.
    db.StartTransaction();
    db.Execute(QStringLiteral("insert into kv_tx values (3)"));
    EXPECT_THROW(db.Execute(QStringLiteral("insert into kv_tx values (2)")), EDBEngineError);
    // The duplicate key aborts the transaction; Commit then throws and still ends the transaction,
    // so the earlier insert of 3 is discarded and the count stays 1.
    EXPECT_THROW(db.Commit(), EDBEngineError);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from kv_tx")), QStringLiteral("1"));

    // Commit and rollback without a transaction do nothing.
    db.Commit();
    db.Rollback();
}

// A failure that something on the way drops (a control's handler shows and
// swallows what it raises) still aborts the transaction: the next statement
// and the commit raise that first failure, not "current transaction is
// aborted", so the save reports what went wrong. A return to a savepoint
// and the transaction's end forget it.
TEST(TDatabase, StatementsAfterAFailureInsideATransactionRaiseThatFailure)
{
    kv::test::TestDatabase tdb;
    tdb.exec(QStringLiteral("create table kv_tx (x int primary key); insert into kv_tx values (1)"));
    TDatabase db;
    db.SetConnectionString(tdb.conninfo());
    db.Open();
    // Returns the SQL state and message of the engine error a statement raises, joined by a space,
    // or ok when it succeeds.
    const auto falha = [&db](const char *sql) {
        try {
            db.Execute(QString::fromLatin1(sql));
        } catch (const EDBEngineError &e) {
            return e.SqlState() + QLatin1Char(' ') + e.Message();
        }
        return QStringLiteral("ok");
    };
    // The server's detail line follows the message after a newline, so the whole text is compared,
    // not just its first line.
    const QString duplicada = QStringLiteral("23505 duplicate key value violates unique constraint \"kv_tx_pkey\"\n"
                                             "Key (x)=(1) already exists.");

    db.StartTransaction();
    EXPECT_EQ(falha("insert into kv_tx values (1)"), duplicada);
    // The server itself would answer with its aborted-transaction error here; the test expects the
    // first failure repeated instead.
    EXPECT_EQ(falha("select 1"), duplicada);
    EXPECT_EQ(falha("insert into kv_tx values (2)"), duplicada);
    try {
        db.Commit();
        ADD_FAILURE() << "committed";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.SqlState() + QLatin1Char(' ') + e.Message(), duplicada);
    }
    EXPECT_FALSE(db.InTransaction());

    // The next transaction starts clean.
    db.StartTransaction();
    EXPECT_EQ(falha("select 1"), "ok");
    db.Rollback();

    // Back at a savepoint, the transaction goes on and a later failure is
    // its own.
    db.StartTransaction();
    db.Execute(QStringLiteral("savepoint p"));
    EXPECT_EQ(falha("insert into kv_tx values (1)"), duplicada);
    // Rolling back to the savepoint clears the remembered failure, so the insert of 3 succeeds and
    // division by zero becomes the new one reported.
    db.Execute(QStringLiteral("rollback to savepoint p"));
    EXPECT_EQ(falha("insert into kv_tx values (3)"), "ok");
    EXPECT_EQ(falha("select 1/0"), "22012 division by zero");
    EXPECT_EQ(falha("select 1"), "22012 division by zero");
    db.Rollback();
    // The final rollback also drops the insert of 3, leaving only the row created at setup.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select string_agg(x::text, ',') from kv_tx")), QStringLiteral("1"));
}
