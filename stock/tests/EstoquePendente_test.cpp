/*
 * Tests the release of pending stock and the SQL that lists pending products. Each test starts
 * with product 100 of company 10 holding 5 pending units of its 10, and checks refusals by their
 * message. Movement checks skip rows whose routine is 'TESTE', so they see only what a release
 * wrote. outraEstacao gives a second connection that acts as another workstation, and a thread
 * commits it only once the main connection waits on its lock.
 */
#include "stock/EstoquePendente.h"

#include "platform/db/TQuery.h"
#include "platform/util/BaseException.h"
#include "stock/tests/ApoioContagem.h"
#include "stock/tests/ApoioProducao.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::test::dec;
using kv::test::recusa;

// Product 100 of company 10 holds 5 pending units of its 10.
struct EstoquesPendentes : ::testing::Test, kv::test::BancoContagem {
    EstoquesPendentes() { tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtdepend', 5) from est where estprocod = 100 and estempparcod = 10"); }
};

TEST_F(EstoquesPendentes, AReleaseLowersThePendingQuantityByExactlyItAndMoreIsRefused)
{
    EXPECT_EQ(recusa([&] { kv::LiberaEstoquePendente(10, 100, dec("6"), 55); }),
              "As quantidades não pode ser maior que que as quatidades pendentes do produto.\r\nPendente: 5\r\n"
              "Contagem: 6");
    // The refused release of 6 wrote no pending movement.
    EXPECT_EQ(noBanco("select count(*) from estpendmv where estpendmvrotina is distinct from 'TESTE'"), "0");
    // 5 - 1.5 leaves 3.5 pending, while the stock of 10 is untouched: a release lowers only the
    // pending quantity.
    kv::LiberaEstoquePendente(10, 100, dec("1.5"), 55);
    EXPECT_EQ(estoque(100, "estqtdepend"), "3.50");
    EXPECT_EQ(estoque(100), "10.00");
    // The remaining 3.5 brings pending to exactly 0: releasing all that is pending is allowed.
    kv::LiberaEstoquePendente(10, 100, dec("3.5"), 55);
    EXPECT_EQ(estoque(100, "estqtdepend"), "0.00");
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', estpendmvprocod, estpendmvuvecod, estpendmvuvedes, "
                      "estpendmvuvemult, estpendmvnatcod, estpendmvesp, estpendmvqtde, estpendmvrotina, "
                      "estpendmvhistorico, estpendmvcadusuparcod), ',' order by estpendmvcod) from estpendmv "
                      "where estpendmvrotina is distinct from 'TESTE'"),
              QString::fromUtf8("100|1001|FARDO|1|S|GC|1.5|MANUTENÇÃO DE ESTOQUE PENDENTE [V21.08.12.01]|LANCAMENTO DE MANUTENÇÃO DE "
              "ESTOQUE PENDENTE|55,100|1001|FARDO|1|S|GC|3.5|MANUTENÇÃO DE ESTOQUE PENDENTE [V21.08.12.01]|LANCAMENTO "
              "DE MANUTENÇÃO DE ESTOQUE PENDENTE|55"));
}

// Another workstation releasing 3 of the 5 at the same moment: this release
// of 4 waits for its row, reads the 2 left and is refused.
TEST_F(EstoquesPendentes, TwoWorkstationsCannotReleaseMoreThanIsPending)
{
    auto b = outraEstacao();
    b->StartTransaction();
    {
        TQuery q;
        q.SetDatabase(b.get());
        // The select locks product 100's stock row with for update and records 3 pending units in
        // the same statement, so B holds the lock until it commits.
        q.SQL.SetText("select f_insert_estpendmv(10, 100, 1001, 'FARDO', 'FD', 1, 'S', 'GC', 3, 'X', 'X', 0, 66) "
                      "from est where estprocod = 100 and estempparcod = 10 for update");
        q.Open();
    }
    // Committing before the main connection blocks would let the release read 2 without ever
    // waiting, and the wait would go untested.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        b->Commit();
    });
    // Blocks on B's lock until the thread commits, then must read 2 rather than the 5 it would
    // have seen before, and refuse 4.
    const QString m = recusa([&] { kv::LiberaEstoquePendente(10, 100, dec("4"), 55); });
    terminaB.join();
    EXPECT_TRUE(m.endsWith("Pendente: 2\r\nContagem: 4")) << m.toStdString();
    EXPECT_EQ(estoque(100, "estqtdepend"), "2.00");
    EXPECT_EQ(noBanco("select string_agg(estpendmvcadusuparcod::text, ',') from estpendmv where estpendmvrotina is distinct "
                      "from 'TESTE'"), "66");
}

TEST_F(EstoquesPendentes, TheListShowsOnlyPendingProductsOfTheCompanyUnderItsFilters)
{
    // Products 200 and 300 get 2 pending in every company, every product of company 20 gets 9, and
    // product 200 moves to brand 2, so each filter has rows to leave out.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtdepend', 2) from est where estprocod in (200, 300); select teste_estoque(estempparcod, estprocod, 'estqtdepend', 9) from est "
             "where estempparcod = 20; update pro set promarcascod = 2 where procod = 200");
    struct Caso {
        kv::FiltroEstoquePendente filtro;
        const char *produtos;
    } casos[] = {
        {{}, "100,200,300"},
        {{.marca = 2}, "200,300"},
        {{.fornecedor = 700}, ""},
        {{.fornecedor = 600, .marca = 1}, "100"},
    };
    for (const Caso &c : casos) {
        TQuery q;
        q.SetDatabase(&db);
        q.SQL.SetText(kv::SqlEstoquePendente(c.filtro));
        for (int i = 0; i < q.Params.Count(); ++i)
            q.Params[i].SetAsInteger(10);
        q.Open();
        QStringList produtos;
        for (; !q.Eof(); q.Next())
            produtos << q.FieldByName("estprocod")->AsString();
        // Sorted, so only which products come back is compared, not their order.
        produtos.sort();
        EXPECT_EQ(produtos.join(','), c.produtos);
    }
}

} // namespace
