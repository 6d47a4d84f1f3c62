// A grid over a listing read in pages asks for the next page when it is
// scrolled to its last row: the new rows come below, the current row stays.

#include "platform/db/ConsultaPaginada.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/DBGrids.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(GradePaginada, FetchesTheNextPageWhenScrolledToItsEnd)
{
    kv::test::TestDatabase tdb;
    TDatabase db;
    db.SetConnectionString(tdb.conninfo());
    db.Open();
    tdb.exec("create table kv_pag (cod integer primary key, nome varchar(20))");
    tdb.exec("insert into kv_pag select g, 'N' || g from generate_series(1, 40) g");

    kv::ConsultaPaginada q;
    q.TamanhoPagina = 5;
    q.SetDatabase(&db);
    q.SQL.SetText(QStringLiteral("select cod, nome from kv_pag order by cod"));
    TDataSource fonte;
    fonte.SetDataSet(&q);
    TDBGrid grade;
    grade.SetDataSource(&fonte);
    q.Open();
    QAbstractItemModel *modelo = grade.model();
    ASSERT_EQ(modelo->rowCount(), 5);
    q.SetRecNo(3);
    ASSERT_TRUE(modelo->canFetchMore({}));
    modelo->fetchMore({});
    EXPECT_EQ(modelo->rowCount(), 10);
    EXPECT_EQ(q.RecNo(), 3);
    EXPECT_EQ(grade.currentIndex().row(), 2);
    EXPECT_EQ(modelo->data(modelo->index(9, 0)).toString(), QStringLiteral("10"));
    while (modelo->canFetchMore({}))
        modelo->fetchMore({});
    EXPECT_EQ(modelo->rowCount(), 40);
    EXPECT_FALSE(q.CanFetchMore());

    // Scrolled by the user: the view asks the model itself.
    q.Close();
    q.Open();
    grade.resize(300, 200);
    grade.show();
    ASSERT_EQ(modelo->rowCount(), 5);
    grade.scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_GT(modelo->rowCount(), 5);
}

} // namespace
