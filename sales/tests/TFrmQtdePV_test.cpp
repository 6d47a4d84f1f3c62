// Orders of the sale operation per month, and their total.

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/orders/TFrmQtdePV.h"
#include "tests/support/QtPrinters.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

struct QtdePedidos : ::testing::Test, kv::test::BancoDeTela {
};

TEST_F(QtdePedidos, OrdersOfOperation213PerMonthNewestFirstWithTheirTotal)
{
    // January 2026: two counted, one cancelled. February: a purchase only.
    // March: one approved and one rejected, another company's counted too.
    // December 2025: an invoiced one and an unconcluded one. May 2024: a
    // thousand of a third company.
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id) values "
             "(213, 'VENDA', 'S', 'VE', 'NF', 1), (100, 'COMPRA', 'E', 'CO', 'NF', 1)");
    tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, pvdlanc) values "
             "(10, 1, 'AP', 213, '2026-01-05'), (10, 2, 'MT', 213, '2026-01-31 23:59'), "
             "(10, 3, 'EX', 213, '2026-01-10'), (10, 4, 'AA', 100, '2026-02-10'), "
             "(10, 5, 'AA', 213, '2026-03-01'), (10, 6, 'RJ', 213, '2026-03-02'), "
             "(20, 5, 'FN', 213, '2026-03-03'), (10, 7, 'FT', 213, '2025-12-20'), "
             "(10, 8, 'NC', 213, '2025-12-21')");
    tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, pvdlanc) select 30, g, 'AA', 213, "
             "'2024-05-01' from generate_series(1, 1000) g");
    QPointer<TFrmQtdePV> f = new TFrmQtdePV;
    kv::test::showActive(f);
    QStringList meses;
    for (f->Query1.First(); !f->Query1.Eof(); f->Query1.Next())
        meses << f->Query1.FieldByName(QStringLiteral("mes"))->AsString() + QLatin1Char('/')
                     + f->Query1.FieldByName(QStringLiteral("ano"))->AsString() + QLatin1Char(':')
                     + f->Query1.FieldByName(QStringLiteral("qtde"))->DisplayText();
    EXPECT_EQ(meses.join(u' '), "3/2026:2 1/2026:2 12/2025:1 5/2024:1.000");
    EXPECT_EQ(f->StatusBar1->Panels(0)->Text(), "Total de Pedidos: 1.005");

    f->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}

} // namespace
