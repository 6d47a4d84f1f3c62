// The loading data module: a new row, the required vehicle and driver, the
// stamps and the number of a saved row, the totals read from a saved
// loading (the items' own weight) and moved in and out by the owner.
#include "logistics/loading/TDMCarregamento.h"

#include "core/ValidarCampo.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/TField.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Fixture that builds the loading base in the test database and owns the data module under test;
// the module reads the company and user globals set in the constructor.
struct ModuloCarregamento : ::testing::Test, kv::test::BancoDeTela {
    ModuloCarregamento()
    {
        kv::test::CriaBaseCarregamento(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        // The station clock is pinned so the registration and alteration stamps written on save
        // can be compared as the fixed text 2026-04-01 09:30:00.
        dm.RelogioEstacao = [] { return QDateTime(QDate(2026, 4, 1), QTime(9, 30)); };
    }
    // Globals are reset so a later test does not inherit company 1 and user 3.
    ~ModuloCarregamento() override
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Joins the five totals of the current row in the order quantity, value, weight, volume,
    // deliveries, separated by spaces, e.g. "2 70 35 7 1".
    QString totais()
    {
        QStringList t;
        for (const char *c : {"Qtde", "Valor", "Peso", "Volume", "Entregas"})
            t << dm.QCar.FieldByName(QLatin1String(c))->AsString();
        return t.join(QLatin1Char(' '));
    }
    // The query is closed before its two parameters are set, so Open runs with the new loading
    // code; the second parameter is always given 1.
    void abre(int carregamento)
    {
        dm.QCar.Close();
        dm.QCar.Params[0].SetAsInteger(carregamento);
        dm.QCar.Params[1].SetAsInteger(1);
        dm.QCar.Open();
    }
    // Post, apply the cached changes inside a transaction, commit, and only then mark the cached
    // changes as applied.
    void grava()
    {
        dm.QCar.Post();
        db.StartTransaction();
        dm.AplicaCarregamento();
        db.Commit();
        dm.QCar.CommitUpdates();
    }

    TDMCarregamento dm;
};

TEST_F(ModuloCarregamento, ANewLoadingIsStampedAndNumbered)
{
    EXPECT_TRUE(dm.objectName().isEmpty());
    abre(0);
    dm.QCar.Insert();
    // A fresh row has code 0, the blind-check flag "N" and all five totals at zero.
    EXPECT_EQ(dm.QCar.FieldByName("carcod")->AsInteger(), 0);
    EXPECT_EQ(dm.QCar.FieldByName("car_conf_cega_liberado")->AsString(), "N");
    EXPECT_EQ(totais(), "0 0 0 0 0");
    dm.QCar.FieldByName("carempparcod")->SetAsInteger(1);
    dm.QCar.FieldByName("carsta")->SetAsString(QStringLiteral("MT"));
    // Posting without a vehicle raises a dataset exception whose message names the "Veículo"
    // field.
    try {
        dm.QCar.Post();
        ADD_FAILURE() << "the vehicle is required";
    } catch (const TExcecaoDataSet &e) {
        EXPECT_EQ(e.message(), "É obrigatório o preenchimento do campo \"Veículo\"");
    }
    dm.QCar.FieldByName("carveicod")->SetAsInteger(1);
    // With the vehicle set, the post still fails until a driver is given.
    EXPECT_THROW(dm.QCar.Post(), TExcecaoDataSet);
    dm.QCar.FieldByName("carmotparcod")->SetAsInteger(30);
    grava();
    const QString car = noBanco("select carcod from car");
    // The first save gets number 1, registration user 3 and the pinned clock time.
    EXPECT_EQ(noBanco("select carnum || '/' || carcadusuparcod || '/' || carcadhorario || '/' || "
                      "car_conf_cega_liberado from car"),
              "1/3/2026-04-01 09:30:00/N");

    abre(car.toInt());
    dm.QCar.Edit();
    dm.QCar.FieldByName("carobs")->SetAsString(QStringLiteral("SAIDA AS 10H"));
    // User 4 edits, so the alteration user differs from the registration user while the number
    // stays 1.
    CodigoUsuario = 4;
    grava();
    EXPECT_EQ(noBanco("select carnum || '/' || caraltusuparcod || '/' || caralthorario || '/' || carobs from car"),
              "1/4/2026-04-01 09:30:00/SAIDA AS 10H");

    // A deleted row goes at once.
    abre(car.toInt());
    dm.QCar.Delete();
    EXPECT_EQ(noBanco("select count(*) from car"), "0");
}

TEST_F(ModuloCarregamento, TotalsOfASavedLoadingAndOfOrdersMarkedIn)
{
    // Order 1: 10 packages, typed gross weight 99 (not used here); order 2:
    // 4 packages of a bonus, so no delivery.
    tdb.exec("insert into car (carcod, carempparcod, carnum, carsta, carveicod, carmotparcod) values "
             "(500, 1, 1, 'MT', 1, 30)");
    kv::test::CriaPedido(tdb, 1, 100, 10, 5, 1, QStringLiteral("pvcarcod = 500, pvvltotalatecar = 50, pvpesobruto = 99"));
    kv::test::CriaPedido(tdb, 2, 100, 4, 6, 1, QStringLiteral("pvcarcod = 500, pvvltotalatecar = 20"));
    abre(500);
    // Totals of loading 500: 2 orders, value 50 + 20 = 70, weight 35 rather than the typed 99, and
    // 1 delivery because order 2 is a bonus.
    EXPECT_EQ(totais(), "2 70 35 7 1");

    // Adds one order, value 30, weight 15.5 and 1 delivery: quantity 2 to 3, value 70 to 100,
    // weight 35 to 50,5 with the comma decimal separator.
    dm.IncluirTotais(kv::Decimal(30), kv::Decimal::fromString(u"15.5"), kv::Decimal::fromString(u"2.9"),
                     kv::Decimal(1));
    EXPECT_EQ(totais(), "3 100 50,5 9 2");
    // Editing a field of the row keeps the totals moved so far.
    dm.QCar.Edit();
    dm.QCar.FieldByName("carobs")->SetAsString(QStringLiteral("X"));
    EXPECT_EQ(totais(), "3 100 50,5 9 2");
    // Two removals of the same amounts: quantity 3 to 1, value 100 to 40, weight 50,5 to 19,5 and
    // deliveries 2 to 0.
    dm.RemoverTotais(kv::Decimal(30), kv::Decimal::fromString(u"15.5"), kv::Decimal::fromString(u"2.9"),
                     kv::Decimal(1));
    dm.RemoverTotais(kv::Decimal(30), kv::Decimal::fromString(u"15.5"), kv::Decimal::fromString(u"2.9"),
                     kv::Decimal(1));
    EXPECT_EQ(totais(), "1 40 19,5 5 0") << "removing what was never added";
}

} // namespace
