/*
 * Tests how TControleTransacao shares one transaction among nested savers and how the save
 * routines behave inside it. The fixture makes two tables in a fresh test database and sets its
 * TDatabase as both vuzov and the controller's database. Any address serves as an owner token: the
 * first IniciarTransacao with no transaction open makes its caller owner, and only that owner's
 * ConfirmarTransacao or DesfazerTransacao ends it. linhas counts on the test database's own
 * connection, so it sees only committed rows.
 */
#include "core/TControleTransacao.h"

#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// A fresh database as vuzov and the controller's database.
class TransacaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec("create table t_mestre (id integer primary key, nome varchar(20))");
        db.exec("create table t_detalhe (id integer primary key, mestre integer)");
        database.SetConnectionString(db.conninfo());
        database.Open();
        vuzov = &database;
        TControleTransacao::DefineDatabase(&database);
    }
    void TearDown() override
    {
        // Both point at this fixture's database, which is destroyed with the test, so they are
        // cleared.
        vuzov = nullptr;
        TControleTransacao::DefineDatabase(nullptr);
    }
    // A query with cached updates written to the table by its "id" key.
    void abreEmCache(TQuery &q, const char *tabela)
    {
        q.SetDatabase(&database);
        q.SQL.SetText(QStringLiteral("select * from %1 order by id").arg(tabela));
        q.SetCachedUpdates(true);
        q.SetTableName(tabela);
        q.SetKeyFieldNames("id");
        q.Open();
    }
    QString linhas(const char *tabela) const
    {
        // Read on the fixture's own connection: only committed rows show.
        return db.scalar(QStringLiteral("select count(*) from %1").arg(tabela));
    }

    kv::test::TestDatabase db;
    TDatabase database;
};

TEST_F(TransacaoTest, NestedOwnersNeitherCommitNorRollBack)
{
    int a = 0;
    int b = 0;
    TControleTransacao::IniciarTransacao(&a);
    EXPECT_TRUE(database.InTransaction());
    ExecutaSQL("insert into t_mestre values (1, 'A')");

    TControleTransacao::IniciarTransacao(&b);
    // The second caller does not take over: a stays owner.
    EXPECT_EQ(TControleTransacao::Dono(), &a);
    ExecutaSQL("insert into t_mestre values (2, 'B')");
    // b is not owner, so both its confirm and its undo are ignored and nothing is committed yet.
    TControleTransacao::ConfirmarTransacao(&b);
    TControleTransacao::DesfazerTransacao(&b);
    EXPECT_TRUE(database.InTransaction());
    EXPECT_EQ(linhas("t_mestre"), "0");

    TControleTransacao::ConfirmarTransacao(&a);
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    EXPECT_EQ(linhas("t_mestre"), "2");
}

TEST_F(TransacaoTest, OuterOwnerRollsBackTheFailedNestedSave)
{
    int a = 0;
    int b = 0;
    TControleTransacao::IniciarTransacao(&a);
    ExecutaSQL("insert into t_mestre values (1, 'A')");
    try {
        TControleTransacao::IniciarTransacao(&b);
        ExecutaSQL("insert into t_mestre values (1, 'duplicate')");
        TControleTransacao::ConfirmarTransacao(&b);
        FAIL() << "the duplicate key must raise";
    } catch (const Exception &) {
        TControleTransacao::DesfazerTransacao(&b);
        EXPECT_TRUE(database.InTransaction()) << "only the owner ends the transaction";
        // The owner's rollback also removes row 1, written before the nested failure.
        TControleTransacao::DesfazerTransacao(&a);
    }
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(linhas("t_mestre"), "0");

    // The controller is free again for the next save.
    TControleTransacao::IniciarTransacao(&b);
    // b called when no transaction was open, so it is owner now.
    EXPECT_EQ(TControleTransacao::Dono(), &b);
    TControleTransacao::ConfirmarTransacao(&b);
}

TEST_F(TransacaoTest, TransactionBegunElsewhereIsNotTakenOver)
{
    int a = 0;
    database.StartTransaction();
    TControleTransacao::IniciarTransacao(&a);
    // A transaction started directly on the database gets no owner, so no confirm below ends it.
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    ExecutaSQL("insert into t_mestre values (1, 'A')");
    TControleTransacao::ConfirmarTransacao(&a);
    // A null owner does not match the missing owner either.
    TControleTransacao::ConfirmarTransacao(nullptr);
    EXPECT_TRUE(database.InTransaction());
    database.Rollback();
    EXPECT_EQ(linhas("t_mestre"), "0");
}

TEST_F(TransacaoTest, FailedApplyKeepsChangesPendingForASecondSave)
{
    db.exec("insert into t_mestre values (1, 'EXISTE')");
    TQuery q;
    abreEmCache(q, "t_mestre");
    TDataSource fonte(&q);

    q.Append();
    q.FieldByName("id")->SetAsInteger(2);
    q.FieldByName("nome")->SetAsString("NOVO");
    q.Post();
    q.Append();
    q.FieldByName("id")->SetAsInteger(1); // the key exists
    q.FieldByName("nome")->SetAsString("REPETIDO");
    q.Post();

    // The duplicate key fails the save: the row with id 2 is rolled back too, the transaction is
    // closed and both rows stay pending.
    EXPECT_THROW(GravaDados(&fonte), Exception);
    EXPECT_FALSE(database.InTransaction());
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(linhas("t_mestre"), "1") << "the row written before the failure was rolled back";

    // The last row is the duplicate; giving it key 3 lets the second save apply both pending rows.
    q.Last();
    q.Edit();
    q.FieldByName("id")->SetAsInteger(3);
    q.Post();
    GravaDados(&fonte);
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(db.scalar("select string_agg(id || nome, ',' order by id) from t_mestre"),
              "1EXISTE,2NOVO,3REPETIDO");
}

TEST_F(TransacaoTest, GravaPendentesRefreshesOnlyWhenAsked)
{
    TQuery q;
    abreEmCache(q, "t_mestre");
    int rolagens = 0;
    q.AfterScroll = [&rolagens](TDataSet *) { ++rolagens; };
    TDataSource fonte(&q);

    // Nothing pending and no refresh asked: the dataset does not scroll.
    GravaPendentes(&fonte, false);
    EXPECT_EQ(rolagens, 0);
    q.Append();
    q.FieldByName("id")->SetAsInteger(5);
    q.Post();
    rolagens = 0;
    // Asked to refresh after applying, the query scrolls exactly once.
    GravaPendentes(&fonte, true);
    EXPECT_EQ(rolagens, 1);
    EXPECT_EQ(linhas("t_mestre"), "1");
}

TEST_F(TransacaoTest, DetailRowsTakeTheMasterKeyInsideTheCallersTransaction)
{
    TQuery mestre;
    mestre.SetDatabase(&database);
    mestre.SQL.SetText("select 7 as id");
    mestre.Open();

    TQuery detalhe;
    abreEmCache(detalhe, "t_detalhe");
    // Pairs of detail id and master key: 0 and -1 take the master's 7 while 5 is kept, as the
    // expected "1:7,2:7,3:5,4:7" shows.
    const int chaves[][2] = {{1, 0}, {2, -1}, {3, 5}, {4, 0}};
    for (const auto &c : chaves) {
        detalhe.Append();
        detalhe.FieldByName("id")->SetAsInteger(c[0]);
        detalhe.FieldByName("mestre")->SetAsInteger(c[1]);
        detalhe.Post();
    }
    detalhe.Append();
    detalhe.FieldByName("id")->SetAsInteger(5); // a NULL key counts as 0
    detalhe.Post();

    int dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    // Runs inside the test's transaction, so it only writes; the commit is left to the owner.
    GravaDetalheComChave(&detalhe, mestre.FieldByName("id"), detalhe.FieldByName("mestre"));
    EXPECT_TRUE(database.InTransaction()) << "the detail commits nothing of its own";
    EXPECT_EQ(linhas("t_detalhe"), "0");
    TControleTransacao::ConfirmarTransacao(&dono);
    // Clears the detail's cached changes once the owner has committed.
    detalhe.CommitUpdates();
    EXPECT_EQ(db.scalar("select string_agg(id || ':' || mestre, ',' order by id) from t_detalhe"),
              "1:7,2:7,3:5,4:7,5:7");
}

} // namespace
