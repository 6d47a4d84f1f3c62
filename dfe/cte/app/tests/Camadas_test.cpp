// The program's CT-e sits below the shell: its tests link core and the CT-e
// libraries, and nothing of a later layer.

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(CamadasCTeApp, LinksCoreAndCTeButNoLaterLayer)
{
    const QStringList ligadas = QString::fromLatin1(KV_CTE_APP_BIBLIOTECAS).split(u' ', Qt::SkipEmptyParts);
    for (const char *necessaria : {"kv_dfe_cte_app", "kv_core", "kv_dfe_cte", "kv_dfe_cte_ws", "kv_dfe_cte_xml"})
        EXPECT_TRUE(ligadas.contains(QLatin1String(necessaria))) << necessaria;
    const QStringList acima = {"kv_shell", "kv_registers", "kv_sales", "kv_logistics", "kv_invoicing",
                               "kv_finance", "kv_counter", "kv_ecf", "kv_purchasing", "kv_stock",
                               "kv_fiscal", "kv_commercial", "kv_printing", "kv_reports", "kv_app"};
    for (const QString &biblioteca : ligadas) {
        for (const QString &camada : acima)
            EXPECT_FALSE(biblioteca == camada || biblioteca.startsWith(camada + u'_')) << biblioteca.toStdString();
    }
}

} // namespace
