/*
 * Tests the text handling behind database parameters: parseSql, the TParams and TParam classes,
 * and firstRowStatement, which cuts a statement down to its first row. parseSql finds colon
 * parameters outside string literals, quoted names, comments, dollar quotes, casts and array
 * slices, and renumbers each occurrence as $1, $2 and so on, in order. It also builds a display
 * text with a question mark in place of each parameter. The TParams tests cover lookup by index
 * and by name and the type a value gives a parameter. firstRowStatement appends limit 1 to a plain
 * select, wraps it when it has a bound of its own, and returns an empty result for anything else.
 */
#include "platform/db/TParams.h"

#include "platform/db/Exceptions.h"
#include "platform/db/PrimeiraLinha.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(TParams, FindsParametersOutsideQuotesCommentsAndCasts)
{
    struct Case {
        const char *sql;
        const char *names;     // "|"-joined
        // numbered is the text after each parameter is replaced by its positional $n placeholder.
        const char *numbered;
    } cases[] = {
        {"select * from par where parcod = :0", "0", "select * from par where parcod = $1"},
        {"select extract(Day from :0),extract(Month from :1),extract(Year from :2)", "0|1|2",
         "select extract(Day from $1),extract(Month from $2),extract(Year from $3)"},
        // each occurrence is its own parameter, numbered by position
        {"where a = :0 or b = :0", "0|0", "where a = $1 or b = $2"},
        {"update t set x = :x where k = :OLD_k", "x|OLD_k", "update t set x = $1 where k = $2"},
        {"select ':0', 'it''s :1', :2", "2", "select ':0', 'it''s :1', $1"},
        {"select \"a:b\", :c", "c", "select \"a:b\", $1"},
        {"select :0::date, x::text", "0", "select $1::date, x::text"},
        {"select 1 -- :0 ignored\n, :1", "1", "select 1 -- :0 ignored\n, $1"},
        {"select /* :0 /* nested :1 */ still */ :2", "2", "select /* :0 /* nested :1 */ still */ $1"},
        {"select $$ :0 $$, $f$ :1 $f$, :2", "2", "select $$ :0 $$, $f$ :1 $f$, $1"},
        {"select E'\\' :0', :1", "1", "select E'\\' :0', $1"},
        {"select arr[1:2], :n", "n", "select arr[1:2], $1"},
        {"select 1", "", "select 1"},
        {"insert into t values(:0,:1);", "0|1", "insert into t values($1,$2);"},
    };
    // Each case's SQL is attached to a failure, so the failing input shows up in the report.
    for (const auto &c : cases) {
        const kv::ParsedSql p = kv::parseSql(QString::fromLatin1(c.sql));
        EXPECT_EQ(p.names.join(QLatin1Char('|')), QString::fromLatin1(c.names)) << c.sql;
        EXPECT_EQ(p.numbered, QString::fromLatin1(c.numbered)) << c.sql;
    }
}

TEST(TParams, DisplayTextShowsAQuestionMarkForEachParameter)
{
    // The quoted :1 is literal text and keeps its form; only the two real parameters become
    // question marks.
    EXPECT_EQ(kv::parseSql(QStringLiteral("select * from t where a = :0 and b = ':1' and c = :2")).display,
              QStringLiteral("select * from t where a = ? and b = ':1' and c = ?"));
}

TEST(TParams, IndexAndNameLookups)
{
    TParams params;
    // Parameters take indices in creation order, so Nome is index 1, and ParamByName finds it
    // ignoring case.
    params.CreateParam(QStringLiteral("0"));
    params.CreateParam(QStringLiteral("Nome"));
    EXPECT_EQ(params.ParamByName(QStringLiteral("nome")), &params[1]);
    try {
        params[2];
        FAIL() << "index 2 is out of range";
    } catch (const EListError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (2)"));
    }
    // An unknown name raises EDatabaseError, while a bad index raises EListError whose message
    // carries the index.
    EXPECT_THROW(params.ParamByName(QStringLiteral("x")), EDatabaseError);
}

TEST(TParams, ValueTypeGivesTheParameterType)
{
    struct Case {
        QVariant value;
        TFieldType type;
    } cases[] = {
        {QVariant(5), ftInteger},
        {QVariant(qlonglong(5)), ftLargeint},
        {QVariant(1.5), ftFloat},
        {QVariant(QStringLiteral("x")), ftString},
        {QVariant(true), ftBoolean},
        {QVariant(QDate(2024, 1, 2)), ftDate},
        {QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4))), ftDateTime},
        {kv::Decimal(3).toVariant(), ftFloat},
    };
    // Setting any value marks the parameter bound, and its data type follows the QVariant's type;
    // a Decimal maps to ftFloat.
    for (const auto &c : cases) {
        TParam p(QStringLiteral("0"));
        p.SetValue(c.value);
        EXPECT_EQ(p.DataType(), c.type) << c.value.typeName();
        EXPECT_TRUE(p.Bound());
    }
    TParam unbound(QStringLiteral("1"));
    EXPECT_FALSE(unbound.Bound());
}

// A plain select loses its trailing semicolons, spaces and comments, keeps its leading spaces, and
// gets limit 1 appended. A limit of one or zero is sent as it is, even with an offset. Any other
// limit, offset or fetch is wrapped in an outer select limited to one row. Anything that is not a
// single plain select gives an empty result: locking clauses, into, data-changing statements,
// unbalanced brackets, an unclosed comment, or no statement at all.
TEST(TParams, OnlyAPlainSelectIsCutToItsFirstRow)
{
    struct Case {
        const char *sql;
        const char *sent;  // nullptr: run as written
    } cases[] = {
        {"select descr from t where id = $1 order by descr", "select descr from t where id = $1 order by descr limit 1"},
        {"  SELECT 1;  ", "  SELECT 1 limit 1"},
        {"select 1; -- the end\n", "select 1 limit 1"},
        {"select 1 -- a note", "select 1 limit 1"},                  // not inside the note
        {"with x as (select 1 a) select a from x", "with x as (select 1 a) select a from x limit 1"},
        {"with x as (select a from t limit 5) select a from x",     // the inner bound is not the statement's
         "with x as (select a from t limit 5) select a from x limit 1"},
        {"select a from t union select b from u order by 1", "select a from t union select b from u order by 1 limit 1"},
        {"select 'update; into' as \"delete\" from t", "select 'update; into' as \"delete\" from t limit 1"},  // words inside quotes do not count
        {"select $$ for update $$", "select $$ for update $$ limit 1"},
        {"/* a note */ select 1", "/* a note */ select 1 limit 1"},
        {"select a from t where b = :x order by a", "select a from t where b = :x order by a limit 1"},
        {"select a from t /* a note */ ;", "select a from t limit 1"},
        {"select a from t where b = 'it''s' or c = E'x\\'y'", "select a from t where b = 'it''s' or c = E'x\\'y' limit 1"},
        {"select a as \"limit\", t.limit from t", "select a as \"limit\", t.limit from t limit 1"},  // names, not clauses
        {"select a from (select a from t limit 1) s", "select a from (select a from t limit 1) s limit 1"},
        // a bound of its own: sent as it is when it stops at one row
        {"select a from t order by a limit 1;", "select a from t order by a limit 1"},
        {"select a from t LIMIT 00 offset $1", "select a from t LIMIT 00 offset $1"},
        {"select a from t offset 3 limit 1 -- a note", "select a from t offset 3 limit 1"},
        {"select a from t limit all", "select * from (\nselect a from t limit all\n) as kv_primeira limit 1"},
        {"select a from t limit :n", "select * from (\nselect a from t limit :n\n) as kv_primeira limit 1"},
        {"select a from t limit 10", "select * from (\nselect a from t limit 10\n) as kv_primeira limit 1"},
        {"select a from t limit 1 + $1", "select * from (\nselect a from t limit 1 + $1\n) as kv_primeira limit 1"},
        {"select a from t limit 1.5", "select * from (\nselect a from t limit 1.5\n) as kv_primeira limit 1"},
        {"select a from t offset 2;", "select * from (\nselect a from t offset 2\n) as kv_primeira limit 1"},
        {"select a from t fetch first 2 rows only",
         "select * from (\nselect a from t fetch first 2 rows only\n) as kv_primeira limit 1"},
        {"select 1; select 2", nullptr},                              // a second statement
        {"select * from t for update", nullptr},                      // locks every row it reads
        {"select * from t for no key update of t", nullptr},
        {"select * from t for share", nullptr},
        {"select x into novo from t", nullptr},                       // creates a table
        {"with d as (delete from t returning *) select * from d", nullptr},
        {"update t set x = 1 returning x", nullptr},
        {"insert into t values ($1)", nullptr},
        {"(select 1) union (select 2)", nullptr},
        {"values (1)", nullptr},
        {"select f(1", nullptr},                                      // the server names the fault in the caller's text
        {"select f(1))", nullptr},
        {"select 1 /* open", nullptr},                                // must stay an error, not lose its tail
        {"select 1; /* open /* nested */", nullptr},
        {"select * from t order by a limit 1 for key share", nullptr},
        {"select * from t -- a note\rfor update", nullptr},          // a carriage return ends the note
        {"", nullptr},
        {"-- only a comment", nullptr},
    };
    // A case with no expected text must produce an empty string, the signal that the statement
    // should not be cut.
    for (const auto &c : cases) {
        const QString cut = kv::firstRowStatement(QString::fromLatin1(c.sql));
        EXPECT_EQ(cut, c.sent ? QString::fromLatin1(c.sent) : QString()) << c.sql;
    }
}
