/*
 * Exercises kv::AlteraStatusNF, which sets an invoice's status in nf and records the change in its
 * nfs history, where a null nfsdhf marks an open row. Results are read through tdb, a connection
 * apart from the routine's, so only committed data shows. The tests cover a change, a repeated
 * change, key resolution, refusal, a trigger-forced failure outside and inside a caller's
 * transaction, and two connections changing one invoice at once.
 */
#include "core/StatusNotaFiscal.h"

#include "core/SqlHelpers.h"
#include "core/tests/ApoioSessao.h"
#include "platform/db/Exceptions.h"
#include "tests/support/LockWait.h"

#include <thread>

namespace {

class StatusNotaFiscalTest : public kv::test::SessaoTest
{
protected:
    StatusNotaFiscalTest()
    {
        // Invoice 77 of partner 500 invoiced at 08:00, with a stray open row
        // of another status; invoice 78 is another invoice's history.
        tdb.exec(R"(insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta) values
                      (1, 10, 500, 77, '1', 'FT'), (2, 10, 500, 78, '1', 'FT');
                    insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsdhf) values
                      (10, 500, 77, '1', 'FT', '2020-03-01 08:00', null),
                      (10, 500, 77, '1', 'NA', '2020-03-01 07:00', null),
                      (10, 500, 78, '1', 'FT', '2020-03-01 08:00', null))");
    }

    // The history of an invoice, oldest first: status, open or closed, user.
    QString historico(int numero) const
    {
        // Joins every history row of the number into one string, ordered by start time and then
        // status, with a null nfsparcod shown as '-'; seeded invoice 77 reads "NA aberto -; FT
        // aberto -", the 07:00 row first.
        return tdb.scalar(QStringLiteral("select string_agg(nfsnfsta || case when nfsdhf is null then ' aberto' else "
                                         "' fechado' end || ' ' || coalesce(nfsparcod::text, '-'), '; ' order by "
                                         "nfsdhi, nfsnfsta) from nfs where nfsnfnum = %1")
                              .arg(numero));
    }
    // Reads the header status by nfcod: in the seeded data 1 is invoice 77 and 2 is invoice 78.
    QString status(int nfcod) const { return tdb.scalar(QStringLiteral("select nfsta from nf where nfcod = %1").arg(nfcod)); }

    // Key parts in the order company, partner, number, series, the same order the not-found
    // message names them.
    const kv::ChaveNF nota77{10, 500, 77, QStringLiteral("1")};
};

TEST_F(StatusNotaFiscalTest, AChangeLeavesOneOpenRowOfTheNewStatusAndNoneOfTheOldOnes)
{
    EXPECT_TRUE(kv::AlteraStatusNF(nota77, "IM"));
    EXPECT_EQ(status(1), "IM");
    // Both open rows of invoice 77 are closed whatever their status, and the new row carries 101
    // in nfsparcod where the seeded rows had none.
    EXPECT_EQ(historico(77), "NA fechado -; FT fechado -; IM aberto 101");
    EXPECT_EQ(tdb.scalar("select nfsobs from nfs where nfsnfnum = 77 and nfsnfsta = 'IM'"), "");
    // The new row begins when the old ones end.
    EXPECT_EQ(tdb.scalar("select count(distinct t) from (select nfsdhf t from nfs where nfsnfnum = 77 and nfsnfsta <> 'IM'"
                         " union all select nfsdhi from nfs where nfsnfnum = 77 and nfsnfsta = 'IM') x"),
              "1");
    // Invoice 78 shares company, partner and series but not the number, so neither its header nor
    // its history may change.
    EXPECT_EQ(status(2), "FT");
    EXPECT_EQ(historico(78), "FT aberto -");
    EXPECT_FALSE(database.InTransaction());
}

TEST_F(StatusNotaFiscalTest, PrintingAPrintedInvoiceAgainWritesNothing)
{
    ASSERT_TRUE(kv::AlteraStatusNF(nota77, "IM"));
    const QString antes = tdb.scalar("select string_agg(nfsnfsta || nfsdhi::text || coalesce(nfsdhf::text, '-'), ';' "
                                     "order by nfsdhi) from nfs");
    // The overload taking nfcod 1 reaches the same invoice, already IM, so it returns false and
    // writes no row.
    EXPECT_FALSE(kv::AlteraStatusNF(1, "IM"));
    EXPECT_EQ(tdb.scalar("select string_agg(nfsnfsta || nfsdhi::text || coalesce(nfsdhf::text, '-'), ';' order by "
                         "nfsdhi) from nfs"),
              antes);
    EXPECT_FALSE(database.InTransaction());
}

TEST_F(StatusNotaFiscalTest, TheLiveInvoiceOfAKeyIsMeantAndAnUnknownOneIsRefused)
{
    // A cancelled invoice with the same number keeps its status.
    tdb.exec("update nf set nfsta = 'EX' where nfcod = 1;"
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta) values (5, 10, 500, 77, '1', 'FT')");
    // Two nf rows now share the key 10/500/77/'1'; only row 5 changes, so the row set to 'EX' is
    // passed over.
    EXPECT_TRUE(kv::AlteraStatusNF(nota77, "IM", "IMPRESSA"));
    EXPECT_EQ(status(1), "EX");
    EXPECT_EQ(status(5), "IM");
    EXPECT_EQ(tdb.scalar("select nfsobs from nfs where nfsnfsta = 'IM'"), "IMPRESSA");

    const QString antes = historico(77);
    try {
        // Series "2" matches no row: the routine throws an Exception whose message names all four
        // key parts.
        kv::AlteraStatusNF(kv::ChaveNF{10, 500, 77, QStringLiteral("2")}, "IM");
        ADD_FAILURE() << "an unknown invoice was changed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Nota fiscal não encontrada: empresa 10, parceiro 500, número 77, série 2");
    }
    EXPECT_THROW(kv::AlteraStatusNF(999, "EX"), Exception);
    EXPECT_EQ(historico(77), antes);
    EXPECT_FALSE(database.InTransaction());
}

// A failure in the middle of the change: the history row cannot be written.
class StatusNotaFiscalFalha : public StatusNotaFiscalTest
{
protected:
    StatusNotaFiscalFalha()
    {
        // The trigger raises on every insert into nfs, so each status change fails when it writes
        // history, surfacing as EDBEngineError.
        tdb.exec(R"(create function f_teste_falha() returns trigger language plpgsql as $$
                    begin raise exception 'historico indisponivel'; end $$;
                    create trigger nfs_teste_falha before insert on nfs for each row execute function f_teste_falha())");
    }
};

TEST_F(StatusNotaFiscalFalha, AFailureOnItsOwnLeavesStatusAndHistoryAsTheyWere)
{
    const QString antes = historico(77);
    EXPECT_THROW(kv::AlteraStatusNF(nota77, "IM"), EDBEngineError);
    EXPECT_EQ(status(1), "FT");
    EXPECT_EQ(historico(77), antes);
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

TEST_F(StatusNotaFiscalFalha, InsideTheCallersTransactionAFailureUndoesOnlyTheChange)
{
    // Only the address of dono matters: it marks the caller as owner of the transaction.
    const int dono = 0;
    const QString antes = historico(77);
    TControleTransacao::IniciarTransacao(&dono);
    // Work done before the failing call; it and the later update must both be committed in the
    // end.
    ExecutaSQL("update nf set nfobs = 'ANTES' where nfcod = 2");
    EXPECT_THROW(kv::AlteraStatusNF(nota77, "IM"), EDBEngineError);
    // The caller's transaction is still its own and still usable.
    EXPECT_TRUE(database.InTransaction());
    ExecutaSQL("update nf set nfobs = nfobs || ' E DEPOIS' where nfcod = 2");
    TControleTransacao::ConfirmarTransacao(&dono);
    EXPECT_EQ(tdb.scalar("select nfobs from nf where nfcod = 2"), "ANTES E DEPOIS");
    EXPECT_EQ(status(1), "FT");
    EXPECT_EQ(historico(77), antes);
}

TEST_F(StatusNotaFiscalTest, InsideTheCallersTransactionTheCallerDecides)
{
    const int dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    ASSERT_TRUE(kv::AlteraStatusNF(nota77, "IM"));
    EXPECT_TRUE(database.InTransaction()) << "the routine ended the caller's transaction";
    // Not committed: another connection still sees the invoice as it was.
    EXPECT_EQ(status(1), "FT");
    TControleTransacao::DesfazerTransacao(&dono);
    EXPECT_EQ(status(1), "FT");
    // After the caller's rollback both seeded rows are still open: the change was wholly undone.
    EXPECT_EQ(historico(77), "NA aberto -; FT aberto -");
}

TEST_F(StatusNotaFiscalTest, TwoWorkstationsPrintingOneInvoiceAtOnceWriteOneRow)
{
    // A prints the invoice in a transaction still open when B prints it too.
    database.StartTransaction();
    // A's change keeps its lock on the invoice until A commits in the thread below.
    ASSERT_TRUE(kv::AlteraStatusNF(nota77, "IM"));
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    // From here the routine and the controller use B's connection, so the next call runs as
    // workstation B.
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    bool esperou = false;
    // Once B is seen waiting on A's lock, A commits and B can go on.
    std::thread terminaA([&] {
        kv::test::waitForLockWaiter(tdb);
        esperou = kv::test::lockWaiterPresent(tdb);
        database.Commit();
    });
    // Blocks until A commits, then finds the invoice already IM and returns false.
    const bool imprimiuB = kv::AlteraStatusNF(nota77, "IM");
    terminaA.join();
    EXPECT_TRUE(esperou) << "B did not wait for A's lock on the invoice";
    EXPECT_FALSE(imprimiuB);
    EXPECT_EQ(historico(77), "NA fechado -; FT fechado -; IM aberto 101");
}

} // namespace
