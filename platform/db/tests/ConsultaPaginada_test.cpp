// A listing read a page at a time by its order key: which statements can be
// so read and by which column; the pages of a register with ties across
// page ends and keys that are NULL, in both directions, giving the rows a
// whole read gives; marks and filters of a cached listing across pages.

#include "platform/db/ConsultaPaginada.h"

#include "platform/db/TDatabase.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(PlanoPaginas, WhichStatementsAreReadInPagesAndByWhichColumn)
{
    struct Caso
    {
        const char *sql;
        const char *chave; // nullptr: read whole
        bool decrescente;
    };
    const Caso casos[] = {
        {"select cast('' as varchar(1)) as check, parcod as Codigo,pardes  from par  where cast(parcod as "
         "varchar(20)) like :0  order by parcod",
         "codigo", false},
        {"SELECT CAST('' AS VARCHAR(1)) AS CHECK, PARCOD AS CODIGO,PARDES  FROM PAR  WHERE "
         "UPPER(cast(PARDES as varchar(254))) LIKE :0  ORDER BY PARDES DESC ",
         "pardes", true},
        {"select p.parcod, p.pardes from par p where p.pardes like :0 order by p.pardes, p.parcod;", "pardes", false},
        {"select parcod, upper(pardes) as nome from par order by upper(pardes) asc", "nome", false},
        {"select parcod, pardes from par order by 2 desc", "pardes", true},
        {"select \"Código\" from t order by \"Código\"", "Código", false},
        // The server makes only the letters A to Z of a name small.
        {"SELECT LPCOD AS CÓDIGO, LPDES AS DESCRIÇÃO FROM LP ORDER BY DESCRIÇÃO", "descriÇÃo", false},
        {"select a as b, b as a from t order by a", "a", false},
        {"select x from (select x from t order by y) s where x like :0 order by x", "x", false},
        {"select parcod from par where parcod in (select 1 from t limit 1) order by parcod", "parcod", false},
        {"select parcod from par order by parcod; -- the end\n", "parcod", false},
        {"select parcod from par order by parcod; /* open", nullptr, false},
        {"select parcod, pardes from par", nullptr, false},
        {"select parcod, pardes from par order by pardes limit 50", nullptr, false},
        {"select parcod, pardes from par order by pardes nulls first", nullptr, false},
        {"select parcod from par order by parcod for update", nullptr, false},
        {"select parcod from par union select 1 order by 1", nullptr, false},
        {"select parcod from par order by parcod; delete from par", nullptr, false},
        {"select parcod, pardes from par order by length(pardes)", nullptr, false},
        {"select parcod as x, pardes as x from par order by x", nullptr, false},
        {"select distinct on (parcod) parcod from par order by parcod", nullptr, false},
        {"update par set pardes = '' where parcod = 1", nullptr, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.sql);
        const std::optional<kv::PlanoPaginas> plano = kv::PlanejaPaginas(QString::fromUtf8(c.sql));
        ASSERT_EQ(plano.has_value(), c.chave != nullptr);
        if (plano) {
            EXPECT_EQ(plano->chave, QString::fromUtf8(c.chave));
            EXPECT_EQ(plano->decrescente, c.decrescente);
        }
    }
}

struct ConsultaPaginadaTest : ::testing::Test
{
    kv::test::TestDatabase tdb;
    TDatabase db;

    ConsultaPaginadaTest()
    {
        db.DatabaseName = QStringLiteral("paginas");
        db.SetConnectionString(tdb.conninfo());
        db.Open();
        // 40 rows; names repeat in groups of three, so ties cross every page
        // end of a page of four, and three rows have no name.
        tdb.exec(QStringLiteral(
            "create table kv_pag (cod integer primary key, nome varchar(20));"
            "insert into kv_pag select g, case when g % 13 = 0 then null else 'N' || lpad(((g + 1) / 3)::text, 2, "
            "'0') end from generate_series(1, 40) g;"));
    }

    // The rows as "cod:nome" in the order read.
    static QStringList linhas(TDataSet &q)
    {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("cod"))->AsString() + QLatin1Char(':') +
                     q.FieldByName(QStringLiteral("nome"))->AsString();
        return r;
    }

    static QStringList nomes(const QStringList &linhas)
    {
        QStringList r;
        for (const QString &l : linhas)
            r << l.section(QLatin1Char(':'), 1);
        return r;
    }
};

TEST_F(ConsultaPaginadaTest, PagesGiveTheRowsOfAWholeReadInItsOrder)
{
    for (const char *ordem : {"nome", "nome desc", "cod desc"}) {
        SCOPED_TRACE(ordem);
        const QString sql =
            QStringLiteral("select cod, nome from kv_pag where cast(cod as varchar(20)) like :0 order by %1")
                .arg(QLatin1String(ordem));
        TQuery inteira;
        inteira.SetDatabase(&db);
        inteira.SQL.SetText(sql);
        inteira.ParamByName(QStringLiteral("0"))->SetAsString(QStringLiteral("%"));
        inteira.Open();
        const QStringList esperadas = linhas(inteira);
        ASSERT_EQ(esperadas.size(), 40);

        kv::ConsultaPaginada q;
        q.TamanhoPagina = 4;
        q.SetDatabase(&db);
        q.SQL.SetText(sql);
        q.ParamByName(QStringLiteral("0"))->SetAsString(QStringLiteral("%"));
        q.Open();
        // A page holds its four rows and whatever ties with the last.
        EXPECT_GE(q.RecordCount(), 3);
        EXPECT_LE(q.RecordCount(), 6);
        EXPECT_TRUE(q.CanFetchMore());
        int paginas = 1;
        while (q.CanFetchMore()) {
            const int antes = q.RecordCount();
            const int novas = q.FetchMore();
            EXPECT_EQ(q.RecordCount(), antes + novas);
            ++paginas;
        }
        EXPECT_GT(paginas, 5);
        EXPECT_EQ(q.FetchMore(), 0);
        const QStringList lidas = linhas(q);
        // Rows that tie may come in another order; the keys may not.
        EXPECT_EQ(nomes(lidas), nomes(esperadas));
        QStringList a = lidas, b = esperadas;
        a.sort();
        b.sort();
        EXPECT_EQ(a, b);
    }
}

TEST_F(ConsultaPaginadaTest, StatementsOfOtherShapesAreReadWholeAndMarksSurviveNewPages)
{
    kv::ConsultaPaginada q;
    q.TamanhoPagina = 4;
    q.SetDatabase(&db);
    q.SQL.SetText(QStringLiteral("select cod, nome from kv_pag order by cod limit 30"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 30);
    EXPECT_FALSE(q.CanFetchMore());
    q.Close();

    // Marks of a cached listing stay on their rows while pages come, and
    // the filter shows the marked rows of every page.
    q.SQL.SetText(QStringLiteral("select cast('' as varchar(1)) as marca, cod from kv_pag order by cod"));
    q.SetCachedUpdates(true);
    q.OnFilterRecord = [](TDataSet *ds, bool &aceita) {
        aceita = ds->FieldByName(QStringLiteral("marca"))->AsString() == QLatin1String("X");
    };
    q.Open();
    ASSERT_EQ(q.RecordCount(), 4);
    q.SetRecNo(2);
    q.Edit();
    q.FieldByName(QStringLiteral("marca"))->SetAsString(QStringLiteral("X"));
    q.Post();
    q.LeTudo();
    EXPECT_EQ(q.RecordCount(), 40);
    q.SetRecNo(40);
    q.Edit();
    q.FieldByName(QStringLiteral("marca"))->SetAsString(QStringLiteral("X"));
    q.Post();
    q.SetFiltered(true);
    QStringList marcadas;
    for (q.First(); !q.Eof(); q.Next())
        marcadas << q.FieldByName(QStringLiteral("cod"))->AsString();
    EXPECT_EQ(marcadas, (QStringList{QStringLiteral("2"), QStringLiteral("40")}));
}

} // namespace
