// The reversal of a cash movement: the other half of a transfer with it,
// both or neither; the status history; a closed day; a movement already
// reversed, also by another workstation at the same moment.

#include "finance/cash/TServicoEstornoLancamentoMovCaixa.h"

#include "finance/tests/ApoioCaixa.h"
#include "platform/db/Exceptions.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct EstornoMovimento : ::testing::Test, kv::test::BancoCaixa {
    EstornoMovimento()
    {
        tdb.exec("insert into tme (tmecod, tmedes, tmettme) values (5, 'LANCAMENTO ERRADO', 'L'), "
                 "(9, 'DIGITACAO', 'L')");
        // A transfer from register 1 to register 2: each half names the other.
        Movimento(100, 1, "TR", 4, "50", "2026-03-25", 10, 101);
        Movimento(101, 2, "TR", 3, "50", "2026-03-25", 10, 100);
        // A plain movement with an older interval in effect already closed.
        Movimento(102, 1, "BR", 1, "80", "2026-03-25");
        tdb.exec("insert into cxmvs values (10, 102, 'B', '2026-03-24 09:00', '2026-03-24 10:00', 'Anterior', 101)");
    }
    QString situacao() const
    {
        return noBanco("select string_agg(cxmvcod || cxmvsta || coalesce(cxmvtmecod, 0), ' ' order by cxmvcod) "
                       "from cxmv");
    }
    // Each history row of the movement: status, remark, and whether it
    // ends at the reversal's time.
    QString historico(int movimento) const
    {
        return noBanco(QStringLiteral("select string_agg(cxmvscxmvsta || ':' || cxmvsobs || ':' || "
                                      "case when cxmvsdhf = (select cxmvsdhi from cxmvs where cxmvscxmvcod = %1 and "
                                      "cxmvscxmvsta = 'X') then 'fim' else coalesce(cxmvsdhf::text, 'aberto') end, "
                                      "' | ' order by cxmvsdhi) from cxmvs where cxmvscxmvcod = %1")
                           .arg(movimento));
    }
    QString recusa(int movimento) const
    {
        try {
            TServicoEstornoLancamentoMovCaixa().Estornar(10, movimento, QStringLiteral("ERRO"), 5);
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
};

TEST_F(EstornoMovimento, OneHalfOfATransferReversesTheOtherAndEveryIntervalInEffectEndsThen)
{
    TServicoEstornoLancamentoMovCaixa().Estornar(10, 101, QStringLiteral("LANCADO EM DUPLICIDADE"), 5);
    EXPECT_EQ(situacao(), "100X5 101X5 102B0");
    EXPECT_EQ(historico(101), "B:Lancamento no Caixa:fim | X:LANCADO EM DUPLICIDADE:fim");
    EXPECT_EQ(historico(100), "B:Lancamento no Caixa:fim | X:LANCADO EM DUPLICIDADE Estornado automaticamente pelo "
                              "estorno do movimento: 101:fim");
    EXPECT_EQ(noBanco("select cxmvsparcod from cxmvs where cxmvscxmvcod = 100 and cxmvscxmvsta = 'X'"), "101");

    // A plain movement alone; its earlier interval in effect ends too.
    TServicoEstornoLancamentoMovCaixa().Estornar(10, 102, QStringLiteral("ERRO"), 5);
    EXPECT_EQ(situacao(), "100X5 101X5 102X5");
    EXPECT_EQ(historico(102), "B:Anterior:fim | B:Lancamento no Caixa:fim | X:ERRO:fim");

    // Reversed once, never again.
    EXPECT_EQ(recusa(102), "Exclusão Rejeitada. Movimento já estornado.");
    EXPECT_EQ(noBanco("select count(*) from cxmvs where cxmvscxmvcod = 102 and cxmvscxmvsta = 'X'"), "1");
}

TEST_F(EstornoMovimento, AClosedDayOfEitherHalfKeepsBothAsTheyWere)
{
    const struct {
        const char *conciliacao100, *conciliacao101;
        const char *mensagem;
    } casos[] = {
        // Register 2 is closed up to 20/03: the other half's day refuses both.
        {"2026-03-25", "2026-03-20", "Exclusão Rejeitada. Caixa fechado."},
        // Register 1 is closed up to 10/03: its own day refuses, the next is open.
        {"2026-03-10", "2026-03-25", "Exclusão Rejeitada. Caixa fechado."},
        {"2026-03-11", "2026-03-21", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.conciliacao100 + std::string(" ") + c.conciliacao101);
        ReescreveHistorico(QStringLiteral("update cxmv set cxmvsta = 'B', cxmvtmecod = null; delete from cxmvs where "
                                "cxmvscxmvsta = 'X'; update cxmvs set cxmvsdhf = null where cxmvsobs <> 'Anterior';"
                                "update cxmv set cxmv_d_conc = '%1' where cxmvcod = 100;"
                                "update cxmv set cxmv_d_conc = '%2' where cxmvcod = 101")
                     .arg(QLatin1String(c.conciliacao100), QLatin1String(c.conciliacao101)));
        EXPECT_EQ(recusa(100), QString::fromUtf8(c.mensagem));
        const bool estornados = *c.mensagem == '\0';
        EXPECT_EQ(situacao(), estornados ? "100X5 101X5 102B0" : "100B0 101B0 102B0");
        EXPECT_EQ(noBanco("select count(*) from cxmvs where cxmvsdhf is null"), estornados ? "1" : "3");
    }
}

TEST_F(EstornoMovimento, AHalfReversedOnItsOwnBeforeIsLeftAsItWas)
{
    tdb.exec("update cxmv set cxmvsta = 'X', cxmvtmecod = 9 where cxmvcod = 100");
    TServicoEstornoLancamentoMovCaixa().Estornar(10, 101, QStringLiteral("ERRO"), 5);
    EXPECT_EQ(situacao(), "100X9 101X5 102B0");
    EXPECT_EQ(noBanco("select count(*) from cxmvs where cxmvscxmvcod = 100"), "1");
}

TEST_F(EstornoMovimento, TwoWorkstationsReversingOneMovementReverseItOnce)
{
    // Workstation B reverses the movement in its open transaction; A asks
    // meanwhile, waits for B's lock, and finds it reversed.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    TServicoEstornoLancamentoMovCaixa().Estornar(10, 102, QStringLiteral("ESTACAO B"), 5);
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);

    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const QString mensagem = recusa(102);
    terminaB.join();
    EXPECT_EQ(mensagem, "Exclusão Rejeitada. Movimento já estornado.");
    EXPECT_EQ(noBanco("select string_agg(cxmvsobs, ',') from cxmvs where cxmvscxmvcod = 102 and cxmvscxmvsta = 'X'"),
              "ESTACAO B");
}

} // namespace
