/*
 * Tests the SQL helper routines against a scratch database: single-value reads, existence checks,
 * statements run for effect, opening queries, the server date and time, and the text builders
 * ValorSQL and EscapaLike. The fixture opens a connection and installs it with a company and a
 * login in the session globals, which the routines read without arguments. Its destructor clears
 * them so nothing leaks into the next test. Other tests fix the exact messages a failed statement
 * produces. They also check that routines which stop at the first row return what the whole
 * result's first row held.
 */
#include "core/SqlHelpers.h"
#include "core/DataServidor.h"

#include "core/Sessao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"
#include "tests/support/TestDatabase.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using kv::Decimal;

namespace {


// Returning the message, or a marker when nothing was thrown, lets a test compare messages with
// EXPECT_EQ and see a missing exception in the diff.
QString messageOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const kv::BaseException &e) {
        return e.message();
    }
    return QStringLiteral("(no exception)");
}

} // namespace

struct SqlHelpersTest : ::testing::Test {
    // tdb owns the scratch database, and db is the connection the routines use. Since db is
    // declared after tdb, it is destroyed first.
    kv::test::TestDatabase tdb;
    TDatabase db;

    SqlHelpersTest()
    {
        db.DatabaseName = QStringLiteral("vuzov");
        db.SetConnectionString(tdb.conninfo());
        db.Open();
        // The routines take the connection, company and login from these globals, so every test
        // depends on this set-up.
        vuzov = &db;
        CodigoEmpresa = 10;
        LoginUsuario = QStringLiteral("kelvora");
    }
    ~SqlHelpersTest() override
    {
        vuzov = nullptr;
        CodigoEmpresa = 0;
        LoginUsuario.clear();
    }
};

TEST_F(SqlHelpersTest, NullAndMissingRowsBecomeTheDefaultOfTheColumnType)
{
    struct Case {
        const char *type;
        QVariant expected;
    } cases[] = {
        {"varchar(10)", QString(QLatin1String(""))},
        {"char(3)", QString(QLatin1String(""))},
        {"text", QString(QLatin1String(""))},
        {"bytea", QString(QLatin1String(""))},
        {"smallint", 0},
        {"integer", 0},
        {"bigint", qlonglong(0)},
        {"numeric", Decimal().toVariant()},
        {"numeric(14,2)", Decimal().toVariant()},
        {"float8", Decimal().toVariant()},
        {"boolean", false},
        {"date", QDate(1500, 1, 1)},
        {"time", QTime(0, 0, 0)},
        {"timestamp", QDateTime(QDate(1500, 1, 1), QTime(0, 0))},
        {"int[]", QVariant()},  // a type with no default stays unassigned
    };
    for (const auto &c : cases) {
        // Each type is checked twice, because a row holding null and a statement returning no row
        // must give the same default.
        for (const char *tail : {"", " where false"}) {
            const QString sql = QStringLiteral("select cast(null as %1)%2").arg(QLatin1String(c.type), QLatin1String(tail));
            const QVariant v = RetornaValor(sql);
            // The type id is checked on its own, so bigint must give a qlonglong and numeric a
            // Decimal, not just an equal value.
            EXPECT_EQ(v.typeId(), c.expected.typeId()) << sql.toStdString();
            EXPECT_EQ(v, c.expected) << sql.toStdString();
        }
    }
}

TEST_F(SqlHelpersTest, RoutinesOnTheSessionTables)
{
    // These rows match the fixture's session values: company 10 and login kelvora.
    tdb.exec(QStringLiteral("insert into par (parcod, pardes, parfan) values (10, 'EMPRESA DEMO LTDA', 'DEMO');"
                            "insert into usu (usuid, usulogin, usufunparcod) values (1, 'kelvora', 77);"));
    EXPECT_EQ(EmpresaAtual(), QVariant(10));
    EXPECT_EQ(NomeEmpresa(), QStringLiteral("EMPRESA DEMO LTDA"));
    EXPECT_EQ(FantasiaEmpresa(), QStringLiteral("DEMO"));
    EXPECT_EQ(FuncionarioUsuario(), QVariant(77));  // usulogin is char(15): compared without its blanks

    // With session values matching no row, the routines fall back to column defaults: an empty
    // name, 0 for a number and 1 January 1500 for a date.
    CodigoEmpresa = 999;
    LoginUsuario = QStringLiteral("ninguem");
    EXPECT_EQ(FantasiaEmpresa(), QString());
    EXPECT_EQ(FuncionarioUsuario(), QVariant(0));
    EXPECT_EQ(RetornaValor(QStringLiteral("Select parcod from par where parcod = :0"), 999), QVariant(0));
    EXPECT_EQ(RetornaValor(QStringLiteral("Select pardcad from par where parcod = :0"), 999), QVariant(QDate(1500, 1, 1)));
}

TEST_F(SqlHelpersTest, SeveralColumnsGiveAnArrayWithDefaultsPerElement)
{
    // Three columns give a QVariantList in column order. Each null is replaced by its type's
    // default, and a numeric comes back as a Decimal equal to 2.5.
    const QVariant v = RetornaValor(QStringLiteral("select 'x' as a, cast(null as date) as b, 2.50 as c"));
    ASSERT_EQ(v.typeId(), QMetaType::QVariantList);
    const QVariantList list = v.toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], QVariant(QStringLiteral("x")));
    EXPECT_EQ(list[1], QVariant(QDate(1500, 1, 1)));
    EXPECT_EQ(list[2].value<Decimal>(), Decimal::fromString(u"2.5"));
    // Only the first row counts.
    EXPECT_EQ(RetornaValor(QStringLiteral("select x from generate_series(5, 9) x")), QVariant(5));
}

TEST_F(SqlHelpersTest, ParametersBindByPositionFromOneValueOrAnArray)
{
    const QDate day(2024, 3, 5);
    // The placeholders :0, :1 and :2 take the list elements by position, and a single value binds
    // :0 alone.
    const QVariantList parts = RetornaValor(QStringLiteral("select extract(Day from :0),extract(Month from :1),"
                                                           "extract(Year from :2)"),
                                            QVariantList{day, day, day})
                                   .toList();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].toInt(), 5);
    EXPECT_EQ(parts[1].toInt(), 3);
    EXPECT_EQ(parts[2].toInt(), 2024);
    EXPECT_EQ(RetornaValor(QStringLiteral("select :0::int * 2"), 21), QVariant(42));
    EXPECT_EQ(RetornaValor(QStringLiteral("select :0::int + :1::int"), QVariantList{2, 3}), QVariant(5));
    // An empty list suits a statement with no parameters, and count(*) comes back as qlonglong.
    EXPECT_EQ(RetornaValor(QStringLiteral("select count(*) from par"), QVariantList{}), QVariant(qlonglong(0)));

    // A single value for a statement without parameters is ignored.
    EXPECT_EQ(RetornaValor(QStringLiteral("select 5"), QStringLiteral("ignored")), QVariant(5));
    tdb.exec(QStringLiteral("create table kv_log (x int)"));
    // ExecutaSQL also ignores a value when the statement has no placeholder, and it accepts the
    // trailing semicolon.
    ExecutaSQL(QStringLiteral("insert into kv_log values (1);"), 7);
    EXPECT_TRUE(ExisteRegistro(QStringLiteral("select 1 from kv_log where x = 1"), QStringLiteral("")));

    // Binding errors are the class library's.
    EXPECT_EQ(messageOf([] { ExisteRegistro(QStringLiteral("select :0"), QVariantList{1, 2}); }),
              QStringLiteral("List index out of bounds (1)"));
    EXPECT_EQ(messageOf([] { ExisteRegistro(QStringLiteral("select :0, :1"), 1); }),
              QStringLiteral("No value for parameter '1'"));
}

TEST_F(SqlHelpersTest, AFailingOpenShowsTheEngineMessageAndLogsTheStatement)
{
    // The statement goes to the log, never into the message a user reads.
    static QStringList registrado;
    registrado.clear();
    // Only the kelvora.sql category is captured, and the previous handler is restored right after
    // the call.
    const QtMessageHandler anterior =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &c, const QString &m) {
            if (qstrcmp(c.category, "kelvora.sql") == 0)
                registrado << m;
        });
    const QString mensagem = messageOf([] {
        // ':1' in quotes is text, so the logged statement must show only the two real placeholders
        // turned into ?.
        RetornaValor(QStringLiteral("select * from no_such where a = :0 and b = ':1' and c = :1"), QVariantList{1, 2});
    });
    qInstallMessageHandler(anterior);
    // The user reads a fixed heading and the engine's message, never the statement.
    EXPECT_EQ(mensagem, QStringLiteral("Erro na abertura da tabela\n\nrelation \"no_such\" does not exist"));
    ASSERT_EQ(registrado.size(), 1);
    EXPECT_TRUE(registrado.first().endsWith("select * from no_such where a = ? and b = ':1' and c = ?"))
        << registrado.first().toStdString();
    // The other routines let the engine's error pass unchanged.
    try {
        AbreConsulta(QStringLiteral("select * from no_such"));
        FAIL();
    } catch (const EDBEngineError &e) {
        // 42P01 is the standard SQLSTATE for an undefined table, so the engine's error arrives
        // here unwrapped.
        EXPECT_EQ(e.SqlState(), QStringLiteral("42P01"));
    }
    EXPECT_THROW(ExisteRegistro(QStringLiteral("select * from no_such")), EDBEngineError);
    EXPECT_THROW(ExecutaSQL(QStringLiteral("delete from no_such")), EDBEngineError);
}

// A statement that writes and fails is reported as the write it is, the
// engine's own message (with its detail) kept; a read keeps the opening's
// message.
TEST_F(SqlHelpersTest, AFailedWriteIsNamedAsAWriteNotAsAnOpening)
{
    // kv_w starts with key 1, so inserting 1 again breaks the primary key and y = -1 breaks the
    // check. kv_grava writes from inside a function, which the text of a select does not reveal.
    tdb.exec(QStringLiteral("create table kv_w (x int primary key, y int check (y > 0)); insert into kv_w values (1, 1); "
                            "create function kv_grava(v int) returns int language sql as "
                            "$$ insert into kv_w values (v, 1) returning x $$;"));
    const struct {
        QString sql;
        QString mensagem;
    } casos[] = {
        {QStringLiteral("insert into kv_w values (1, 2) returning x"),
         QStringLiteral("Erro ao gravar na tabela kv_w\n\nduplicate key value violates unique constraint "
                        "\"kv_w_pkey\"\nKey (x)=(1) already exists.")},
        {QStringLiteral("  UPDATE kv_w set y = -1 where x = :0 returning x"),
         QStringLiteral("Erro ao gravar na tabela kv_w\n\nnew row for relation \"kv_w\" violates check constraint "
                        "\"kv_w_y_check\"\nFailing row contains (1, -1).")},
        {QStringLiteral("delete from only kv_nada where x = :0 returning x"),
         QStringLiteral("Erro ao gravar na tabela kv_nada\n\nrelation \"kv_nada\" does not exist")},
        // A select that merely reads an "update" column is still a read.
        {QStringLiteral("select update_x from kv_w where x = :0"),
         QStringLiteral("Erro na abertura da tabela\n\ncolumn \"update_x\" does not exist")},
    };
    // The heading names the table taken from the statement despite leading blanks, upper case or
    // "only". The engine's detail line follows its message.
    for (const auto &c : casos)
        EXPECT_EQ(messageOf([&] { RetornaValor(c.sql, 1); }), c.mensagem) << c.sql.toStdString();

    // A server function that writes is named by its caller.
    EXPECT_EQ(messageOf([] { kv::GravaRetornando(QStringLiteral("o teste"), QStringLiteral("select kv_grava(:0)"), 1); }),
              QStringLiteral("Erro ao gravar o teste\n\nduplicate key value violates unique constraint \"kv_w_pkey\"\n"
                             "Key (x)=(1) already exists."));
    // With a new key the same call succeeds and returns the function's result.
    EXPECT_EQ(kv::GravaRetornando(QStringLiteral("o teste"), QStringLiteral("select kv_grava(:0)"), 2), QVariant(2));

    TQuery escrita;
    escrita.SetDatabase(&db);
    escrita.SQL.SetText(QStringLiteral("insert into kv_w values (2, 1) returning x"));
    // AbreTabela reports a query whose text writes as a write, too.
    EXPECT_EQ(messageOf([&] { AbreTabela(&escrita); }),
              QStringLiteral("Erro ao gravar na tabela kv_w\n\nduplicate key value violates unique constraint "
                             "\"kv_w_pkey\"\nKey (x)=(2) already exists."));
}

TEST_F(SqlHelpersTest, AbreTabelaShowsTheHourglassOnlyWhileItOpens)
{
    // Starting with no override cursor is what makes the final checks meaningful.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    TQuery q;
    q.SetDatabase(&db);
    q.SQL.SetText(QStringLiteral("select parcod from par"));
    Qt::CursorShape during = Qt::ArrowCursor;
    // BeforeOpen runs while the query opens, so the shape seen there is the one AbreTabela set.
    q.BeforeOpen = [&](TDataSet *) { during = QGuiApplication::overrideCursor()->shape(); };
    EXPECT_TRUE(AbreTabela(&q));
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Already open: no reopening, no cursor change.
    tdb.exec(QStringLiteral("insert into par (parcod) values (1)"));
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    int opens = 0;
    q.BeforeOpen = [&](TDataSet *) { ++opens; };
    EXPECT_TRUE(AbreTabela(&q));
    EXPECT_EQ(opens, 0);
    EXPECT_TRUE(q.IsEmpty());
    // The caller's own override cursor is neither replaced nor removed.
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();

    TQuery bad;
    bad.SetDatabase(&db);
    bad.SQL.SetText(QStringLiteral("select * from no_such"));
    // A failed open still takes the hourglass away.
    EXPECT_THROW(AbreTabela(&bad), Exception);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(SqlHelpersTest, AbreConsultaHandsAnOpenQueryOnItsFirstRow)
{
    // Of 1, 2 and 3, only 2 and 3 pass x >= 2, and the query comes back active on the row holding
    // 2.
    auto q = AbreConsulta(QStringLiteral("select x from generate_series(1, 3) x where x >= :0 order by x"), 2);
    ASSERT_TRUE(q->Active());
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->Fields()[0]->AsInteger(), 2);
}

// Both routines stop the server at the first row of a plain select; what
// they hand back must be what the whole result's first row held.
TEST_F(SqlHelpersTest, FirstRowRoutinesKeepTheFirstRowTheTypesAndTheStatementsMeaning)
{
    // Every d is null, so the date column must come back as its default.
    tdb.exec(QStringLiteral("create table kv_rows (id int primary key, nome varchar(7), d date);"
                            "insert into kv_rows select g, 'N' || g, null from generate_series(1, 5000) g;"));
    // order, parameters, a trailing ";" and repeated column names
    EXPECT_EQ(RetornaValor(QStringLiteral("select nome from kv_rows where id > :0 order by id desc;"), 10), "N5000");
    // The two columns named nome stay separate elements, and the null date becomes 1 January 1500.
    EXPECT_EQ(RetornaValor(QStringLiteral("select a.nome, b.nome, a.d from kv_rows a join kv_rows b on b.id = a.id + 1 "
                                          "order by a.id")),
              QVariant(QVariantList{QStringLiteral("N1"), QStringLiteral("N2"), QDate(1500, 1, 1)}));
    EXPECT_TRUE(ExisteRegistro(QStringLiteral("select 1 from kv_rows where nome like :0"), QStringLiteral("N4%")));
    EXPECT_FALSE(ExisteRegistro(QStringLiteral("select 1 from kv_rows where id < :0"), 0));

    // A locking select still locks every row it matches, so a second
    // workstation cannot take any of them.
    db.StartTransaction();
    EXPECT_TRUE(ExisteRegistro(QStringLiteral("select 1 from kv_rows where id <= 3 for update")));
    TDatabase other;
    other.SetConnectionString(tdb.conninfo());
    EXPECT_THROW(other.Execute("select 1 from kv_rows where id = 3 for update nowait"), EDBEngineError);
    db.Rollback();
}

// However the statement is cut to its first row (a limit after its last
// clause, its own bound kept or wrapped), the server takes the text sent and
// both routines hand back what the whole result's first row held.
TEST_F(SqlHelpersTest, FirstRowRoutinesAgreeWithTheWholeResultWhateverItsOwnBound)
{
    tdb.exec(QStringLiteral("create table kv_cut (id int primary key, grupo int);"
                            "insert into kv_cut select g, g % 3 from generate_series(1, 50) g;"));
    // The list covers comments at the end, unions, a CTE with its own limit, limit 0, offsets past
    // the result, fetch first and a locking clause. None of them may change which first row comes
    // back.
    const char *statements[] = {
        "select id from kv_cut where grupo = :0 order by id desc",
        "select id from kv_cut where grupo = :0 order by id -- the end",
        "select id from kv_cut where grupo = :0 union select id + 100 from kv_cut where id < 5 order by 1 desc",
        "with x as (select id from kv_cut where grupo = :0 order by id limit 5) select max(id) from x",
        "select grupo, count(*) from kv_cut where id > :0 group by grupo order by 2 desc, 1",
        "select id from kv_cut where grupo = :0 order by id limit 1 offset 2",
        "select id from kv_cut where grupo = :0 order by id limit 0",
        "select id from kv_cut where grupo = :0 order by id limit 3 offset 4;",
        "select id from kv_cut where grupo = :0 order by id offset 7",
        "select id from kv_cut where grupo = :0 order by id offset 90",
        "select id from kv_cut where grupo = :0 order by id fetch first 2 rows only",
        "select id from kv_cut where grupo = :0 order by id limit all /* a note */",
        "select id from kv_cut where grupo = :0 union all select 0 order by 1 limit 1 offset 1",
        "select s.id from (select id from kv_cut where grupo = :0 order by id limit 1) s order by 1 desc",
        "select id from kv_cut where grupo = :0 order by id desc for share",
    };
    for (const char *text : statements) {
        const QString sql = QString::fromLatin1(text);
        const auto whole = AbreConsulta(sql, 1);
        // With no rows, RetornaValor gives the integer default 0, and a two-column result compares
        // as a two-element list.
        QVariant first = 0;  // an integer column's value for no row
        if (!whole->IsEmpty() && whole->FieldCount() == 1) {
            first = whole->Fields()[0]->Value();
        } else if (!whole->IsEmpty()) {
            first = QVariantList{whole->Fields()[0]->Value(), whole->Fields()[1]->Value()};
        }
        EXPECT_EQ(RetornaValor(sql, 1), first) << text;
        EXPECT_EQ(ExisteRegistro(sql, 1), !whole->IsEmpty()) << text;
    }
}

TEST_F(SqlHelpersTest, ExecutaSqlRunsInsideTheCallersTransaction)
{
    tdb.exec(QStringLiteral("create table kv_log (x int)"));
    db.StartTransaction();
    // ExecutaSQL joins the caller's open transaction, so the rollback also undoes its insert.
    ExecutaSQL(QStringLiteral("insert into kv_log values (:0)"), 1);
    EXPECT_TRUE(ExisteRegistro(QStringLiteral("select 1 from kv_log")));
    db.Rollback();
    EXPECT_FALSE(ExisteRegistro(QStringLiteral("select 1 from kv_log")));
}

TEST_F(SqlHelpersTest, DataHoraServidorReadsTheServerClockAsLocalTime)
{
    const QDateTime server = DataHoraServidor();
    EXPECT_EQ(server.timeSpec(), Qt::LocalTime);
    EXPECT_LT(std::abs(server.secsTo(QDateTime::currentDateTime())), 60);
}

TEST_F(SqlHelpersTest, TheServerDayIsTheSessionsWhateverTheWorkstationZone)
{
    // 22:00 in Sao Paulo is already 01:00 of the next day in UTC: the
    // documents of the day are dated the 10th, and so is "today".
    kv::test::FixaRelogio(tdb, QStringLiteral("2026-03-10 22:00:00-03"));
    const kv::test::FusoEstacao utc("UTC");
    ASSERT_EQ(QDateTime::currentDateTime().offsetFromUtc(), 0);
    EXPECT_EQ(DataHoraServidor(), QDateTime(QDate(2026, 3, 10), QTime(22, 0)));
    EXPECT_EQ(DataServidor(), QDate(2026, 3, 10));
    // The date, passed back as a parameter, equals the server's own current date.
    EXPECT_EQ(RetornaValor(QStringLiteral("select cast(now() as date) = :0"), DataServidor()).toBool(), true);
}

TEST(ValorSQL, WritesFourDecimalsWithAPointAndNoLeadingZero)
{
    struct Case {
        double value;
        const char *expected;
    } cases[] = {
        {1234.5, "1234.5000"}, {0.5, ".5000"}, {0, ".0000"}, {-0.25, "-.2500"},
        // A half of the fourth decimal goes to the even digit.
        {2.00005, "2.0000"},   {2.00015, "2.0002"}, {-1e-7, ".0000"}, {1234567.125, "1234567.1250"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ValorSQL(c.value), QString::fromLatin1(c.expected)) << c.value;
    // Decimal values take the same path: 0.12345 gives .1234 and 0.12355 gives .1236.
    EXPECT_EQ(ValorSQL(Decimal::fromString(u"0.12345")), QStringLiteral(".1234"));
    EXPECT_EQ(ValorSQL(Decimal::fromString(u"0.12355")), QStringLiteral(".1236"));
}

TEST_F(SqlHelpersTest, EscapedTextMatchesItselfInALikePatternAndNothingElse)
{
    const struct {
        const char *texto, *valor;
        bool casa;
    } casos[] = {
        {"A_B", "A_B", true},     {"A_B", "AXB", false},   {"50%", "50%", true},   {"50%", "500", false},
        {"A\\B", "A\\B", true},   {"A\\B", "AB", false},   {"A\\_", "A\\_", true}, {"A\\_", "A\\X", false},
        {"D'AGUA", "D'AGUA", true}, {"ÇÃO_É", "ÇÃO_É", true}, {"ÇÃO_É", "ÇÃOXÉ", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.texto) + " / " + c.valor);
        // Wrapping the escaped text in % makes the match a substring test. The cases cover _, %,
        // backslash, a quote and accented letters.
        const QString padrao = QLatin1Char('%') + EscapaLike(QString::fromUtf8(c.texto)) + QLatin1Char('%');
        const QVariantList valores{QString::fromUtf8(c.valor), padrao};
        EXPECT_EQ(RetornaValor(QStringLiteral("select cast(:0 as text) like cast(:1 as text)"), valores).toBool(),
                  c.casa);
    }
    EXPECT_EQ(EscapaLike(QString()), "");
    // A backslash is put before each of %, _ and backslash.
    EXPECT_EQ(EscapaLike(QStringLiteral("%_\\")), "\\%\\_\\\\");
}
