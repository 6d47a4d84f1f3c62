// The order print data module: its three linked datasets and the report
// connections it lends while it lives.

#include "core/ConexoesRelatorio.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "sales/orders/TDMPVRel.h"
#include "sales/tests/ApoioRetaguardaPedido.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Order 950 of company 10: a box of product 1 loaded (address "A-01"), its
// units not loaded, a bundle of product 2 loaded (no address). Company 20's
// order 950 loaded a box of product 1 at "B-01".
struct ImpressaoPedido : ::testing::Test, kv::test::BancoDeTela {
    ImpressaoPedido()
    {
        kv::test::CriaCadastrosPedido(tdb);
        tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvparcod, pvtccod, pvppcod, pvopnfcod, "
                 "pvobspv) values (10, 950, 'MT', 50, 60, 1, 1, 213, repeat('x', 300)), "
                 "(20, 950, 'MT', 51, 60, 1, 1, 213, 'curta')");
        tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuveun, pviqtde, "
                 "pviqtdeate, pviqtdeatecar) values (10, 950, 1, 1, 11, 'CX', 2, 2, 2), "
                 "(10, 950, 2, 1, 12, 'UN', 3, 3, 0), (10, 950, 3, 2, 21, 'FD', 1, 1, 1), "
                 "(20, 950, 1, 1, 11, 'CX', 5, 5, 5)");
    }
    // Each address of the current order with the descriptions of its items.
    static QString enderecos(TDMPVRel &dm)
    {
        QStringList r;
        for (dm.QPVEnd.First(); !dm.QPVEnd.Eof(); dm.QPVEnd.Next()) {
            QStringList itens;
            for (dm.QPviAux.First(); !dm.QPviAux.Eof(); dm.QPviAux.Next())
                itens << dm.QPviAux.FieldByName(QStringLiteral("descricao"))->AsString();
            r << QLatin1Char('[') + dm.QPVEnd.FieldByName(QStringLiteral("estend"))->AsString() + QStringLiteral("] ")
                     + itens.join(u',');
        }
        return r.join(u' ');
    }
};

TEST_F(ImpressaoPedido, AddressesAndItemsFollowTheOrderAndTheAddress)
{
    TDMPVRel dm;
    dm.QPVAux.Params[0].SetAsInteger(950);
    dm.QPVAux.Open();
    ASSERT_EQ(dm.QPVAux.RecordCount(), 2);
    ASSERT_TRUE(dm.QPVAux.Locate(QStringLiteral("pvempparcod"), 10));
    EXPECT_EQ(dm.QPVAux.FieldByName(QStringLiteral("Vendedor"))->AsString(), "JOAO");
    EXPECT_EQ(dm.QPVAux.FieldByName(QStringLiteral("ppdes"))->AsString(), "30 DIAS");
    EXPECT_EQ(dm.QPVAux.FieldByName(QStringLiteral("pvobspv"))->AsString().size(), 254);
    EXPECT_EQ(enderecos(dm), "[] FEIJAO VOVO FD 10 [A-01] ARROZ TIO CX 12");
    ASSERT_TRUE(dm.QPVAux.Locate(QStringLiteral("pvempparcod"), 20));
    EXPECT_EQ(enderecos(dm), "[B-01] ARROZ TIO CX 12");

    // An order list that finds nothing empties both details.
    dm.QPVAux.Close();
    dm.QPVAux.Params[0].SetAsInteger(951);
    dm.QPVAux.Open();
    EXPECT_FALSE(dm.QPVEnd.Active() && !dm.QPVEnd.IsEmpty());
    EXPECT_FALSE(dm.QPviAux.Active() && !dm.QPviAux.IsEmpty());
}

TEST_F(ImpressaoPedido, TheReportConnectionsLiveWithTheModule)
{
    {
        TDMPVRel dm;
        EXPECT_EQ(DMPVRel, &dm);
        EXPECT_EQ(kv::ConexaoRelatorio(QStringLiteral("RvQPvAux")), &dm.QPVAux);
        EXPECT_EQ(kv::ConexaoRelatorio(QStringLiteral("rvqcpvend")), &dm.QPVEnd);
        EXPECT_EQ(kv::ConexaoRelatorio(QStringLiteral("RvQPviAux")), &dm.QPviAux);
    }
    EXPECT_EQ(DMPVRel, nullptr);
    EXPECT_EQ(kv::ConexaoRelatorio(QStringLiteral("RvQPvAux")), nullptr);
    EXPECT_TRUE(kv::ConexoesRelatorio().isEmpty());
}

} // namespace
