// What the divergence saves write besides their cached rows: the lots
// message, and the touched orders of a loading revalued, those left with
// nothing loaded taken out of it.
#include "logistics/loading/Divergencias.h"

#include "core/TControleTransacao.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/tests/DadosCarregamento.h"


#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::Decimal;

TEST(LotesDivergentes, OneBlockPerMismatchingItem)
{
    EXPECT_EQ(kv::MensagemLotesDivergentes({{QStringLiteral("ARROZ"), Decimal(5), Decimal(5)}}), QString());
    EXPECT_EQ(kv::MensagemLotesDivergentes({{QStringLiteral("ARROZ"), Decimal(1234), Decimal::fromString(u"1233.5")},
                                            {QStringLiteral("FEIJAO"), Decimal(2), Decimal(2)},
                                            {QStringLiteral("OLEO"), Decimal(3), Decimal(0)}}),
              QStringLiteral("\r\nProduto :ARROZ\r\nQtde    :1.234,00\r\nLotes   :1.233,50"
                             "\r\nProduto :OLEO\r\nQtde    :3,00\r\nLotes   :0,00"));
}

struct DivergenciaCarregamento : ::testing::Test, kv::test::BancoDeTela {
    DivergenciaCarregamento()
    {
        kv::test::CriaBaseCarregamento(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        tdb.exec("insert into car (carcod, carempparcod, carsta) values (500, 1, 'MP')");
        kv::test::CriaPedido(tdb, 1, 100, 10, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 500"));
        kv::test::CriaPedido(tdb, 2, 101, 4, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 500, pvobsmapa = 'URGENTE '"));
        kv::test::CriaPedido(tdb, 3, 102, 1, 5, 1, QStringLiteral("pvsta = 'FT', pvcarcod = 500"));
        tdb.exec("update pv set pvvltotalatecar = 1");
    }
    ~DivergenciaCarregamento() override
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Runs the work as another workstation inside its open transaction,
    // which commits once this workstation waits for its lock.
    template <class F>
    std::thread outraEstacao(TDatabase &outra, F trabalho)
    {
        return kv::test::OutraEstacao(tdb, db, outra, trabalho);
    }
};

TEST_F(DivergenciaCarregamento, OrdersAtZeroLeaveTheLoadingAsPending)
{
    tdb.exec("update pvi set pviqtdeatecar = 7 where pvipvcod = 1; update pvi set pviqtdeatecar = 0 where pvipvcod in (2, 3)");
    db.StartTransaction();
    EXPECT_EQ(kv::ConcluiDivergenciaCarregamento(500, 1, {1}), (QList<int>{2}));
    db.Commit();
    EXPECT_EQ(noBanco("select string_agg(pvcod || ':' || pvsta || ':' || pvcarcod || ':' || coalesce(pvcarcodorig, -1) || "
                      "':' || pvvltotalatecar, ',' order by pvcod) from pv"),
              "1:MP:500:-1:35.00,2:AP:0:500:0.00,3:FT:500:-1:0.00")
        << "an invoiced order stays on the loading";
    EXPECT_EQ(noBanco("select pvobsmapa from pv where pvcod = 2"),
              "URGENTE - Pedido removido automaticamente do carregamento pela rotina de lançamento de divergência.");
}

TEST_F(DivergenciaCarregamento, TwoWorkstationsSavingOneLoadingTakeAnOrderOutOnce)
{
    tdb.exec("update pvi set pviqtdeatecar = 0 where pvipvcod = 2");
    static const char dono = 0;
    TDatabase outra;
    QList<int> primeira;
    std::thread termina =
        outraEstacao(outra, [&] { primeira = kv::GravaDivergenciaCarregamento(500, 1, {1}, {}, &dono); });
    // This one waits for the other's save and then finds the order gone.
    const QList<int> segunda = kv::GravaDivergenciaCarregamento(500, 1, {1}, {}, &dono);
    termina.join();
    EXPECT_EQ(primeira, QList<int>{2});
    EXPECT_EQ(segunda, QList<int>{});
    EXPECT_EQ(noBanco("select pvsta || ':' || pvcarcod || ':' || pvcarcodorig || ':' || pvobsmapa from pv where pvcod = 2"),
              "AP:0:500:URGENTE - Pedido removido automaticamente do carregamento pela rotina de lançamento de "
              "divergência.");
}

} // namespace
