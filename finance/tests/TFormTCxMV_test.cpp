// The register of cash movement types: the type of the reversal postings
// stays as it is, and no type is deleted here.

#include "finance/cash/TFormTCxMV.h"

#include "finance/TDMFin.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TelaTiposMovimento : ::testing::Test, kv::test::BancoCaixa {
    // The form works on modulo's QueryTCxMv, so each test keeps the module alive for the form's
    // lifetime.
    TDMFin modulo;
    std::unique_ptr<TFormTCxMV> form = std::make_unique<TFormTCxMV>();

    TelaTiposMovimento() { kv::test::showActive(form.get()); }
    // Looks up the type's code by its abbreviation in the database and reopens QueryTCxMv on that
    // code.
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
        // EL is refused with one message and the dataset stays in browse; BR goes into edit.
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
        // Cancel is called either way, so the next case starts from browse.
        modulo.QueryTCxMv.Cancel();
    }
}

TEST_F(TelaTiposMovimento, DeleteLeavesTheTypeAndTheDataset)
{
    abre("TR");
    kv::ModalScript script;
    // Nothing is shown, and neither the dataset nor the table changes.
    form->tbExcluir->Click();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(modulo.QueryTCxMv.State(), dsBrowse);
    EXPECT_FALSE(modulo.QueryTCxMv.UpdatesPending());
    EXPECT_EQ(modulo.QueryTCxMv.FieldByName(QStringLiteral("tcxmvsigla"))->AsString(), "TR");
    EXPECT_EQ(noBanco("select count(*) from tcxmv where tcxmvsigla = 'TR'"), "1");
}

// The postings find their type by its abbreviation: one typed that another
// type holds (in other letters' case or with a blank) is refused naming that
// type, nothing is written, and the type stays as typed to be corrected.
TEST_F(TelaTiposMovimento, AnAbbreviationAnotherTypeHoldsIsRefusedNamingIt)
{
    const struct {
        const char *abre, *sigla;
    } casos[] = {{nullptr, "br"}, {"TR", "br "}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.sigla);
        if (c.abre) {
            abre(c.abre);
            form->tbAlterar->Click();
        } else {
            form->tbNovo->Click();
            form->DBEdit1->setFocus();
            kv::test::type(QStringLiteral("TAXA BANCARIA"));
        }
        form->DBEdit2->setFocus();
        form->DBEdit2->selectAll();
        kv::test::type(QString::fromLatin1(c.sigla));
        // Tab leaves the edit, so the typed text reaches the field before the save.
        kv::test::key(Qt::Key_Tab);
        // The database's refusal goes to the application's handler.
        try {
            form->tbGravar->Click();
            ADD_FAILURE() << "the save was not refused";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8("A sigla BR já é do tipo de movimento 1 - BAIXA DE CONTAS A RECEBER."));
        }
        // There are still 17 types in all, only one of them has BR, and type 17 is still TR.
        EXPECT_EQ(noBanco("select count(*) || ' ' || count(*) filter (where upper(trim(tcxmvsigla)) = 'BR') || ' ' || "
                          "string_agg(trim(tcxmvsigla), '') filter (where tcxmvcod = 17) from tcxmv"),
                  "17 1 TR");
        EXPECT_TRUE(modulo.QueryTCxMv.UpdatesPending() || modulo.QueryTCxMv.State() != dsBrowse);
        // Cancel drops the edit state and CancelUpdates drops any cached change, so the next case
        // opens clean.
        modulo.QueryTCxMv.Cancel();
        modulo.QueryTCxMv.CancelUpdates();
    }
    // Another abbreviation saves.
    abre("TR");
    form->tbAlterar->Click();
    modulo.QueryTCxMv.FieldByName(QStringLiteral("tcxmvsigla"))->SetAsString(QStringLiteral("TRC"));
    // TRC is held by no other type, so it is written.
    form->tbGravar->Click();
    EXPECT_EQ(noBanco("select trim(tcxmvsigla) from tcxmv where tcxmvcod = 17"), "TRC");
}

} // namespace
