// The register of cash movement types: the type of the reversal postings
// stays as it is, and no type is deleted here.

#include "finance/cash/TFormTCxMV.h"

#include "finance/TDMFin.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TelaTiposMovimento : ::testing::Test, kv::test::BancoCaixa {
    TDMFin modulo;
    std::unique_ptr<TFormTCxMV> form = std::make_unique<TFormTCxMV>();

    TelaTiposMovimento() { kv::test::showActive(form.get()); }
    void abre(const char *sigla)
    {
        modulo.QueryTCxMv.Close();
        modulo.QueryTCxMv.Params[0].SetValue(
            noBanco(QStringLiteral("select tcxmvcod from tcxmv where tcxmvsigla = '%1'").arg(QLatin1String(sigla))).toInt());
        modulo.QueryTCxMv.Open();
    }
};

TEST_F(TelaTiposMovimento, TheReversalTypeCannotBeAlteredAnyOtherCan)
{
    for (const char *sigla : {"EL", "BR"}) {
        SCOPED_TRACE(sigla);
        abre(sigla);
        const bool reversao = QLatin1String(sigla) == QLatin1String("EL");
        kv::ModalScript script;
        if (reversao)
            script.press("&OK");
        form->tbAlterar->Click();
        ASSERT_EQ(script.shown().size(), reversao ? 1u : 0u);
        if (reversao) {
            EXPECT_EQ(script.shown()[0].flags, 4);
            EXPECT_EQ(corpo(script.shown()[0]), "Este tipo de movimento não pode ser alterado.");
        }
        EXPECT_EQ(modulo.QueryTCxMv.State(), reversao ? dsBrowse : dsEdit);
        modulo.QueryTCxMv.Cancel();
    }
}

TEST_F(TelaTiposMovimento, DeleteLeavesTheTypeAndTheDataset)
{
    abre("TR");
    kv::ModalScript script;
    form->tbExcluir->Click();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(modulo.QueryTCxMv.State(), dsBrowse);
    EXPECT_FALSE(modulo.QueryTCxMv.UpdatesPending());
    EXPECT_EQ(modulo.QueryTCxMv.FieldByName(QStringLiteral("tcxmvsigla"))->AsString(), "TR");
    EXPECT_EQ(noBanco("select count(*) from tcxmv where tcxmvsigla = 'TR'"), "1");
}

} // namespace
