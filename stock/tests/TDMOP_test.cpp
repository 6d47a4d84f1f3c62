/*
 * Tests the production policy and the production-order data module. The first test feeds
 * TPoliticaProducao a finished quantity, runs and an equivalent quantity as decimals and checks
 * only the raw material needed. The DMOrdemProducao fixture reads the order-number sequence, so
 * tests can tell whether a number was drawn. The module tests post an order with one item and
 * apply the order's updates before the item's, refuse an order without items, and open two modules
 * on different orders at once.
 */
#include "core/TDMOP.h"

#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "stock/TPoliticaProducao.h"
#include "stock/tests/ApoioProducao.h"
#include "tests/support/QtPrinters.h"

#include <QDateTime>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// One table row: finished quantity, runs, equivalent quantity and the expected need, all as text
// parsed by Decimal::fromString.
struct CasoQuantidade {
    const char *acabado, *execucoes, *equivalente, *necessaria;
};

// The raw material an item needs follows the runs and the equivalent
// quantity alone; a run's finished units never enter it.
TEST(PoliticaProducao, NeedsEquivalentQuantityTimesRunsWhateverTheFinishedQuantity)
{
    // For example 4 runs × 2.5 gives 10 whatever the finished quantity, and 3 × 0.333333 =
    // 0.999999 is expected as 1; 0.00025 giving 0.0002 and 0.00035 giving 0.0004 are consistent
    // with rounding to four places, with halves going to the even digit.
    const CasoQuantidade casos[] = {
        {"0", "4", "2.5", "10"},      {"1", "4", "2.5", "10"},        {"12", "4", "2.5", "10"},
        {"6", "0", "3", "0"},         {"1", "3", "0.333333", "1"},    {"1", "1", "0.00025", "0.0002"},
        {"1", "1", "0.00035", "0.0004"},
    };
    for (const CasoQuantidade &c : casos) {
        const TPoliticaProducao p(kv::Decimal::fromString(QString::fromLatin1(c.acabado)),
                                  kv::Decimal::fromString(QString::fromLatin1(c.execucoes)),
                                  kv::Decimal::fromString(QString::fromLatin1(c.equivalente)));
        EXPECT_EQ(p.QuantidadeNecessaria(), kv::Decimal::fromString(QString::fromLatin1(c.necessaria)))
            << c.acabado << " " << c.execucoes << " " << c.equivalente;
    }
}

struct DMOrdemProducao : ::testing::Test, kv::test::BancoProducao {
    // Pairs last_value with is_called, so a test sees both the last number and whether it has been
    // handed out.
    QString sequencia() const { return noBanco("select last_value || '/' || is_called from op_opcod_seq"); }
};

TEST_F(DMOrdemProducao, AWriterStoresAnOrderWithItsItemsUnderADrawnNumber)
{
    TDMOP dm;
    dm.DataModuleCreate();
    dm.QOP.Open();
    dm.QOP.Insert();
    // The new order's defaults come before anything the writer sets.
    EXPECT_EQ(dm.QOP.FieldByName("opcod")->AsInteger(), 0);
    EXPECT_EQ(dm.QOP.FieldByName("opempparcod")->AsInteger(), 10);
    EXPECT_EQ(dm.QOP.FieldByName("opsta")->AsString(), "AA");
    EXPECT_EQ(dm.QOP.FieldByName("opcadusuparcod")->AsInteger(), 55);
    EXPECT_TRUE(dm.QOP.FieldByName("opacao")->IsNull());
    const QDateTime servidor =
        QDateTime::fromString(noBanco("select to_char(localtimestamp, 'YYYY-MM-DD\"T\"HH24:MI:SS')"), Qt::ISODate);
    // The insert time is compared with the server's local time, allowing 5 seconds either way.
    EXPECT_LE(std::abs(dm.QOP.FieldByName("opcadhorario")->AsDateTime().secsTo(servidor)), 5);

    // The stock conversion's way: status 'PD' over the default.
    dm.QOP.FieldByName("opsta")->SetAsString("PD");
    dm.QOPI.Insert();
    dm.QOPI.FieldByName("opiprocod")->SetAsInteger(800);
    dm.QOPI.FieldByName("opiqtde")->SetAsInteger(3);
    dm.QOPI.FieldByName("opiqtdeate")->SetAsInteger(3);
    dm.QOPI.Post();
    dm.QOP.Post();
    const int ordem = dm.QOP.FieldByName("opcod")->AsInteger();
    EXPECT_EQ(QString::number(ordem) + "/true", sequencia());
    EXPECT_EQ(dm.QOP.FieldByName("opacao")->AsString(), QStringLiteral("TELA DE ORDEM DE PRODUÇÃO - INSERÇÃO DE ORDEM"));
    dm.QOPI.Edit();
    // The item was posted before the order had a number, so its opiopcod is set afterwards; the
    // order's updates are then applied before the item's.
    dm.QOPI.FieldByName("opiopcod")->SetAsInteger(ordem);
    dm.QOPI.Post();
    dm.QOP.ApplyUpdates();
    dm.QOPI.ApplyUpdates();
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', opempparcod, opsta, opcadusuparcod, opacao), ',') from op"),
              QStringLiteral("10|PD|55|TELA DE ORDEM DE PRODUÇÃO - INSERÇÃO DE ORDEM"));
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(concat_ws('|', opiopcod - %1, opiprocod, opiqtde, opiqtdeate), "
                                     "',') from opi")
                          .arg(ordem)),
              "0|800|3|3");
}

TEST_F(DMOrdemProducao, AnOrderWithoutItemsIsRefusedBeforeANumberIsDrawn)
{
    const QString antes = sequencia();
    TDMOP dm;
    dm.QOP.Open();
    dm.QOP.Insert();
    try {
        dm.QOP.Post();
        FAIL() << "posted without items";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Uma Ordem de Produção deve ter ao menos um Item lançado."));
    }
    // After the refusal the record stays in insert state with number 0 and the sequence is
    // unchanged, so no number was used up.
    EXPECT_EQ(dm.QOP.State(), dsInsert);
    EXPECT_EQ(dm.QOP.FieldByName("opcod")->AsInteger(), 0);
    EXPECT_EQ(sequencia(), antes);
}

TEST_F(DMOrdemProducao, SeveralModulesLiveAtOnceEachWithItsOwnOrder)
{
    TDMOP a, b;
    a.DataModuleCreate();
    b.DataModuleCreate();
    EXPECT_TRUE(a.objectName().isEmpty());
    EXPECT_TRUE(b.objectName().isEmpty());
    tdb.exec("insert into op (opcod, opempparcod, opsta) values (5, 10, 'AA'), (6, 10, 'SP');"
             "insert into opi (opiopcod, opiprocod, opiqtde) values (5, 800, 1), (6, 900, 2), (6, 700, 1)");
    // Params 0 and 1 take the order number and the company; each module then loads only its own
    // order's items, 1 for order 5 and 2 for order 6.
    a.QOP.Params[0].SetAsInteger(5);
    a.QOP.Params[1].SetAsInteger(10);
    b.QOP.Params[0].SetAsInteger(6);
    b.QOP.Params[1].SetAsInteger(10);
    a.QOP.Open();
    b.QOP.Open();
    EXPECT_EQ(a.QOPI.RecordCount(), 1);
    EXPECT_EQ(b.QOPI.RecordCount(), 2);
}

} // namespace
