/*
 * Exercises TQuery against a test database that each fixture instance creates. Each test makes its
 * tables through tdb.exec, builds an unopened query with the fixture's query helper, and binds
 * Params by position or by name. It then runs Open or ExecSQL and reads the results through
 * FieldByName or Fields. The checks cover how column types map to field types, exact decimals in
 * both directions, parameter binding and its error messages, and how parameters are rebuilt when
 * the text changes. They also cover affected-row counts, duplicate column names, and queries that
 * must refuse to open.
 */
#include "platform/db/TQuery.h"

#include "platform/db/TDatabase.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using kv::Decimal;

namespace {


// Builds an exact Decimal from a literal, so expected values never pass through binary floating
// point.
Decimal D(const char *t)
{
    return Decimal::fromString(QString::fromLatin1(t));
}

} // namespace

// The TDatabase is registered under the name "qtest", and queries reach it only through that name,
// so the name here and the one set in query() must match.
struct QueryTest : ::testing::Test {
    // Declared before db, so it is constructed first, which lets the constructor read conninfo().
    // It is also destroyed after db.
    kv::test::TestDatabase tdb;
    TDatabase db;
    QueryTest()
    {
        db.DatabaseName = QStringLiteral("qtest");
        db.SetConnectionString(tdb.conninfo());
        db.Open();
    }
    // Returns the query unopened, so the caller can bind parameters before Open or ExecSQL.
    std::unique_ptr<TQuery> query(const QString &sql)
    {
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName(QStringLiteral("qtest"));
        q->SQL.SetText(sql);
        return q;
    }
};

TEST_F(QueryTest, ColumnsBecomeTypedFieldsWithExactValues)
{
    // The second insert leaves every column NULL, which the checks after Next rely on.
    tdb.exec(QStringLiteral(R"(
        create table kv_types (i int, s smallint, b bigint, n numeric(20,10), c numeric(14,2), u numeric,
                               f float8, bo boolean, d date, t time, ts timestamp, tz timestamptz,
                               vc varchar(10), ch char(5), tx text, by bytea);
        insert into kv_types values (42, -7, 9000000000, 1234567890.0123456789, 19.90, 0.1, 0.5, true,
                                     '1500-01-01', '13:45:10', '2024-02-29 23:59:58', '2024-06-01 12:00:00+00',
                                     'Ação', 'kv', 'long text', '\x00ff');
        insert into kv_types default values;)"));
    // "nulls last" puts the row with i = 42 first and the all-NULL row second.
    auto q = query(QStringLiteral("select * from kv_types order by i nulls last"));
    q->Open();
    // Expected DataType and Value per column. numeric(14,2) maps to ftCurrency, while
    // unconstrained numeric and float8 map to ftFloat. All three still compare equal to Decimal
    // variants, and 19.90 matches D("19.9").
    struct Case {
        const char *field;
        TFieldType type;
        QVariant value;
    } cases[] = {
        {"i", ftInteger, 42},
        {"s", ftSmallint, -7},
        {"b", ftLargeint, qlonglong(9000000000)},
        {"n", ftFloat, D("1234567890.0123456789").toVariant()},
        {"c", ftCurrency, D("19.9").toVariant()},
        {"u", ftFloat, D("0.1").toVariant()},
        {"f", ftFloat, D("0.5").toVariant()},
        {"bo", ftBoolean, true},
        {"d", ftDate, QDate(1500, 1, 1)},
        {"t", ftTime, QTime(13, 45, 10)},
        {"ts", ftDateTime, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58))},
        // Read as local time (the tests run in America/Sao_Paulo, UTC-3).
        {"tz", ftDateTime, QDateTime(QDate(2024, 6, 1), QTime(9, 0))},
        {"vc", ftString, QStringLiteral("Ação")},
        {"ch", ftFixedChar, QStringLiteral("kv")},  // without the padding blanks
        {"tx", ftMemo, QStringLiteral("long text")},
        {"by", ftBlob, QByteArray("\x00\xff", 2)},
    };
    for (const auto &c : cases) {
        TField *f = q->FieldByName(QString::fromLatin1(c.field));
        EXPECT_EQ(f->DataType(), c.type) << c.field;
        EXPECT_EQ(f->Value(), c.value) << c.field;
    }
    // Size is the declared varchar length (10), not the length of the stored value (4).
    EXPECT_EQ(q->FieldByName(QStringLiteral("vc"))->Size(), 10);
    // AsString formats with a comma as the decimal separator and dd/MM/yyyy for dates, and keeps
    // all ten fractional digits.
    EXPECT_EQ(q->FieldByName(QStringLiteral("n"))->AsString(), QStringLiteral("1234567890,0123456789"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("d"))->AsString(), QStringLiteral("01/01/1500"));

    // Moves to the all-NULL row. Every field must report IsNull and hold an invalid QVariant.
    q->Next();
    for (const auto &c : cases) {
        TField *f = q->FieldByName(QString::fromLatin1(c.field));
        EXPECT_TRUE(f->IsNull()) << c.field;
        EXPECT_FALSE(f->Value().isValid()) << c.field;
    }
    // The typed accessors on NULL give zero, an empty string or a default Decimal instead of
    // raising.
    EXPECT_EQ(q->FieldByName(QStringLiteral("i"))->AsInteger(), 0);
    EXPECT_EQ(q->FieldByName(QStringLiteral("vc"))->AsString(), QString());
    EXPECT_EQ(q->FieldByName(QStringLiteral("n"))->AsDecimal(), Decimal());
}

TEST_F(QueryTest, ExactDecimalsRoundTripThroughNumeric)
{
    tdb.exec(QStringLiteral("create table kv_money (k int primary key, v numeric(20,10))"));
    // These cover the smallest step of numeric(20,10), its largest value, and a repeating fraction
    // whose triple, 99.9999999999, is still exact.
    const char *values[] = {"0.1", "0.2", "0.3", "-0.0000000001", "1234567890.0123456789", "9999999999.9999999999",
                            "33.3333333333"};
    int k = 0;
    for (const char *v : values) {
        auto ins = query(QStringLiteral("insert into kv_money values (:0, :1)"));
        // Placeholder :0 is Params[0]. Keys 1 to 7 keep the insert order for the later "order by
        // k".
        ins->Params[0].SetAsInteger(++k);
        ins->Params[1].SetAsDecimal(D(v));
        ins->ExecSQL();
    }
    // The server computes "triple", and the test compares it with the client-side Decimal
    // multiply.
    auto q = query(QStringLiteral("select v, v * 3 as triple from kv_money order by k"));
    q->Open();
    for (const char *v : values) {
        EXPECT_EQ(q->FieldByName(QStringLiteral("v"))->AsDecimal(), D(v)) << v;
        EXPECT_EQ(q->FieldByName(QStringLiteral("triple"))->AsDecimal(), D(v).multiply(Decimal(3))) << v;
        q->Next();
    }
    // The server adds them without drift too.
    auto sum = query(QStringLiteral("select sum(v) from kv_money where k <= 3"));
    sum->Open();
    // 0.1 + 0.2 + 0.3 must give exactly 0.6, a sum that doubles do not reproduce.
    EXPECT_EQ(sum->Fields()[0]->AsDecimal(), D("0.6"));
}

TEST_F(QueryTest, ParametersAreBoundByPositionAndTypedByValue)
{
    // The placeholders :0 to :4 take their SQL types from the QVariant bound to each. For example,
    // :2 bound to 41 gives n = 42.
    auto q = query(QStringLiteral("select extract(Day from :0)::int as d, extract(Month from :1)::int as m, "
                                  ":2::int + 1 as n, :3 || 'x' as t, :4 as b"));
    const QDate day(2024, 3, 5);
    q->Params[0].SetValue(day);
    // A QDateTime parameter works where a date is expected; its month, 3, comes back as m.
    q->Params[1].SetValue(QDateTime(day, QTime(10, 0)));
    q->Params[2].SetValue(41);
    // A non-ASCII character survives the round trip: "ã" || 'x' returns "ãx".
    q->Params[3].SetValue(QStringLiteral("ã"));
    q->Params[4].SetValue(true);
    q->Open();
    EXPECT_EQ(q->FieldByName(QStringLiteral("d"))->AsInteger(), 5);
    EXPECT_EQ(q->FieldByName(QStringLiteral("m"))->AsInteger(), 3);
    EXPECT_EQ(q->FieldByName(QStringLiteral("n"))->AsInteger(), 42);
    EXPECT_EQ(q->FieldByName(QStringLiteral("t"))->AsString(), QStringLiteral("ãx"));
    EXPECT_TRUE(q->FieldByName(QStringLiteral("b"))->AsBoolean());
}

TEST_F(QueryTest, UnboundParametersAndUnknownFieldsRaiseTheClassLibraryMessages)
{
    // Only Params[0] is set, so Open must fail with the query's Name and the index of the unbound
    // parameter.
    auto q = query(QStringLiteral("select :0 as a, :1 as b"));
    q->SetName(QStringLiteral("QTeste"));
    q->Params[0].SetValue(1);
    try {
        q->Open();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("QTeste: No value for parameter '1'"));
    }
    // Text() shows the statement with its placeholders rewritten to '?', even after the failed
    // Open.
    EXPECT_EQ(q->Text(), QStringLiteral("select ? as a, ? as b"));
    q->Params[1].Clear();  // NULL is a value
    q->Open();
    EXPECT_TRUE(q->FieldByName(QStringLiteral("b"))->IsNull());
    try {
        // FieldByName raises for an unknown name instead of returning null.
        q->FieldByName(QStringLiteral("c"));
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("QTeste: Field 'c' not found"));
    }
}

TEST_F(QueryTest, ChangingTheTextClosesAndKeepsValuesByName)
{
    auto q = query(QStringLiteral("select :a::int as x"));
    q->ParamByName(QStringLiteral("a"))->SetAsInteger(7);
    q->Open();
    // Setting new text on an open query closes it and rebuilds Params in order of appearance. :b
    // comes first and is unbound, while :a moves to index 1 and keeps its 7 by name.
    q->SQL.SetText(QStringLiteral("select :b::int as y, :a::int as x"));
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(q->ParamCount(), 2);
    EXPECT_FALSE(q->Params[0].Bound());
    EXPECT_EQ(q->Params[1].AsInteger(), 7);
}

TEST_F(QueryTest, ExecSqlCountsRowsAndCharColumnsCompareWithoutPadding)
{
    // char(15) stores 'kelvora' padded with blanks.
    tdb.exec(QStringLiteral("create table kv_login (login char(15), n int); "
                            "insert into kv_login values ('kelvora', 1), ('outro', 2), ('kelvora', 3)"));
    auto up = query(QStringLiteral("update kv_login set n = n + 10 where login = :0"));
    up->Params[0].SetValue(QStringLiteral("kelvora"));
    up->ExecSQL();
    // Both 'kelvora' rows match a string parameter despite the padding (n goes 1→11 and 3→13).
    EXPECT_EQ(up->RowsAffected(), 2);
    auto q = query(QStringLiteral("select login from kv_login where n = 11"));
    q->Open();
    // The value comes back without its padding blanks.
    EXPECT_EQ(q->Fields()[0]->AsString(), QStringLiteral("kelvora"));
}

TEST_F(QueryTest, RepeatedColumnNamesGetASuffix)
{
    auto q = query(QStringLiteral("select 1 as x, 2 as x"));
    q->Open();
    EXPECT_EQ(q->FieldByName(QStringLiteral("x"))->AsInteger(), 1);
    // The second "x" is renamed "x_1", so both columns stay reachable.
    EXPECT_EQ(q->FieldByName(QStringLiteral("x_1"))->AsInteger(), 2);
}

TEST_F(QueryTest, AQueryWithoutADatabaseOrResultRefusesToOpen)
{
    // No database name is set, so Open has no connection and raises.
    TQuery q;
    q.SQL.SetText(QStringLiteral("select 1"));
    EXPECT_THROW(q.Open(), EDatabaseError);
    auto cmd = query(QStringLiteral("create temp table kv_t (x int)"));
    EXPECT_THROW(cmd->Open(), EDatabaseError);  // a command yields no cursor
}
