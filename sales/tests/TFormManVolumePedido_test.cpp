// The volumes of an order: weights proposed as what its served lines weigh
// until they are stored, then shown as stored.

#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/TFormManVolumePedido.h"
#include "sales/tests/ApoioRetaguardaPedido.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Order 700 of company 10: 4 boxes of product 1 (6.5 kg gross, 6 kg net
// each) then 3 bundles of product 2 (10.2 and 10 kg), no weight stored. Company 20's 700 has
// its weights stored; 701 is invoiced and 702 a purchase.
struct VolumesPedido : kv::test::TelaRetaguarda<TFormManVolumePedido> {
    VolumesPedido()
    {
        tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvopnfcod, pvvltotal, pvpesobruto, "
                 "pvpesoliq) values (10, 700, 'AA', 50, 213, 150, null, null), (20, 700, 'AA', 51, 213, 20, 99, 98), "
                 "(10, 701, 'FT', 50, 213, 10, null, null), (10, 702, 'AA', 50, 100, 10, null, null)");
        tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pviqtdeate, "
                 "pvivlven, pvivltotal) values (10, 700, 1, 1, 11, 4, 4, 20, 80), (10, 700, 2, 2, 21, 3, 3, 10, 30), "
                 "(20, 700, 1, 1, 11, 1, 1, 20, 20), (10, 701, 1, 1, 11, 1, 1, 10, 10), "
                 "(10, 702, 1, 1, 11, 1, 1, 10, 10)");
    }
    QString pesos() const { return f->DBEditPesoBruto->Text() + QLatin1Char('/') + f->DBEditPesoLiq->Text(); }
    QString gravado(int empresa) const
    {
        return noBanco(QStringLiteral("select concat_ws('|', pvvol, pvpesobruto, pvpesob, pvpesoliq) from pv where "
                                      "pvempparcod = %1 and pvcod = 700")
                           .arg(empresa));
    }
};

TEST_F(VolumesPedido, WeightsNeverStoredAreProposedAndOnceSavedShownAsStored)
{
    EXPECT_EQ(kv::test::LinhasDaBusca(f->tbBuscar, 2), QStringList{QStringLiteral("700/10")});
    kv::test::EscolheNaBusca(f->tbBuscar, QStringLiteral("pvcod"), 700);
    EXPECT_EQ(f->EditParDes->Text(), "MERCADO BOM");
    EXPECT_EQ(f->QPvi.RecordCount(), 2);
    // Every line's packaging weight times its served quantity, added up
    // (the first line alone weighs 26,00/24,00).
    EXPECT_EQ(pesos(), "56,60/54,00");
    EXPECT_TRUE(f->tbAlterar->isEnabled());

    f->tbAlterar->Click();
    ASSERT_EQ(f->QPV.State(), dsEdit);
    EXPECT_FALSE(f->tbBuscar->isEnabled());
    f->QPV.FieldByName(QStringLiteral("pvvol"))->SetAsString(QStringLiteral("3"));
    f->QPV.FieldByName(QStringLiteral("f_pvpesoliq"))->SetAsString(QStringLiteral("23,5"));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        f->tbGravar->Click();
        EXPECT_EQ(script.last().text.section(u'\n', 1), "Tem certeza que deseja salvar? ");
    }
    EXPECT_EQ(gravado(10), "3|56.6|56.6|23.5");
    EXPECT_EQ(gravado(20), "99|99|98");
    EXPECT_EQ(f->QPV.State(), dsBrowse);

    // From now on the stored weights are shown, whatever the lines weigh.
    tdb.exec("update pv set pvpesobruto = 30 where pvempparcod = 10 and pvcod = 700");
    f->QPV.Close();
    f->QPV.Open();
    EXPECT_EQ(pesos(), "30,00/23,50");
}

} // namespace
