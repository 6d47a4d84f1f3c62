// The account configuration: both rows altered and saved together, the
// one confconta row created where it is missing and never deleted, and
// giving up an alteration.

#include "finance/payables/TFormConfConta.h"

#include "finance/tests/ApoioCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TelaConfConta : ::testing::Test, kv::test::BancoCaixa {
    std::unique_ptr<TFormConfConta> form;

    TelaConfConta()
    {
        // All accounts are active except 4, which is used to check that an inactive account stored
        // earlier still shows its description. Companies 10 and 20 get conf rows, and types 5 and
        // 6 supply the shortage field.
        tdb.exec("update conta set conta_status = 'A'; update conta set conta_status = 'I' where conta_id = 4;"
                 "insert into conf (confempparcod) values (10), (20);"
                 "insert into tc (tccod, tcdes, tctdoc) values (5, 'FALTA DE CAIXA', 'VL'), (6, 'SOBRA', 'VL')");
    }
    void abre()
    {
        form = std::make_unique<TFormConfConta>();
        kv::test::showActive(form.get());
    }
    TField *campo(const char *coluna) const
    {
        // Looks in QConfConta first and falls back to QConf, so one helper reaches fields of both
        // rows.
        TField *f = form->QConfConta.FindField(QString::fromLatin1(coluna));
        return f ? f : form->QConf.FieldByName(QString::fromLatin1(coluna));
    }
    QString descricao(const char *coluna) const { return form->CampoDe(QString::fromLatin1(coluna))->descricao->Text(); }
    // OK answers any message. The result is the body of the first message shown, or empty when the
    // save shows none.
    QString grava()
    {
        kv::ModalScript script;
        script.press("&OK");
        form->bbGravar->Click();
        return script.shown().empty() ? QString() : corpo(script.shown()[0]);
    }
    QString configuracao() const
    {
        // Renders "code:salary:shortage / company:debit:credit" with nulls as 0. For example,
        // "1:0:0 / 10:0:0 20:0:0" means nothing is set.
        return noBanco("select string_agg(confcontacod || ':' || coalesce(cfcfolhasalariocontacod, 0) || ':' || "
                       "coalesce(confconta_tc_falta, 0), ' ') from confconta")
               + " / "
               + noBanco("select string_agg(confempparcod || ':' || coalesce(confcontadebtransfcx, 0) || ':' || "
                         "coalesce(confcontacredtransfcx, 0), ' ' order by confempparcod) from conf");
    }
};

TEST_F(TelaConfConta, BothRowsAreAlteredAndSavedTogether)
{
    abre();
    EXPECT_TRUE(form->bbAlterar->isEnabled());
    EXPECT_FALSE(form->bbGravar->isEnabled());
    EXPECT_FALSE(form->CampoDe("confconta_tc_falta")->botao->isEnabled());
    form->bbAlterar->Click();
    EXPECT_EQ(form->QConfConta.State(), dsEdit);
    EXPECT_EQ(form->QConf.State(), dsEdit);
    EXPECT_FALSE(form->bbAlterar->isEnabled());
    EXPECT_TRUE(form->CampoDe("confconta_tc_falta")->botao->isEnabled());
    campo("cfcfolhasalariocontacod")->SetAsInteger(2);
    campo("confconta_tc_falta")->SetAsInteger(5);
    campo("confcontadebtransfcx")->SetAsInteger(4);
    campo("confcontacredtransfcx")->SetAsInteger(3);
    EXPECT_EQ(grava(), "");
    // Key 1 of confconta gets 2 and 5, and company 10 gets 4 and 3, while company 20 stays
    // untouched.
    EXPECT_EQ(configuracao(), "1:2:5 / 10:4:3 20:0:0");
    EXPECT_TRUE(form->bbAlterar->isEnabled());
    EXPECT_EQ(descricao("cfcfolhasalariocontacod"), "ALUGUEL");
    EXPECT_EQ(descricao("confconta_tc_falta"), "FALTA DE CAIXA");
    // Account 4 is inactive: stored before, it still shows its description.
    EXPECT_EQ(descricao("confcontadebtransfcx"), "TRANSFERENCIA SAIDA");
    EXPECT_EQ(descricao("confcontacredtransfcx"), "TRANSFERENCIA ENTRADA");

    // The row is never deleted.
    try {
        // Delete raises an Exception with the refusal message, and the count afterwards shows the
        // row is still there.
        form->QConfConta.Delete();
        ADD_FAILURE() << "the deletion was not refused";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Não é permitido remover esse registro!");
    }
    EXPECT_EQ(noBanco("select count(*) from confconta"), "1");
}

// Another workstation sets other accounts of both rows after this screen read
// them: the save writes back only what was typed here.
TEST_F(TelaConfConta, ASaveKeepsTheAccountsAnotherWorkstationSetMeanwhile)
{
    abre();
    form->bbAlterar->Click();
    // These updates run after Alterar read both rows, as another workstation's changes would.
    tdb.exec("update confconta set confconta_tc_falta = 6, cfcfolhafgtscontacod = 3; "
             "update conf set confcontadebtransfcx = 3 where confempparcod = 10");
    // Only the salary account is typed: the company's row goes back as it
    // stands in the database.
    form->CampoDe(QStringLiteral("cfcfolhasalariocontacod"))->codigo->setFocus();
    kv::test::type(QStringLiteral("2"));
    // Tab leaves the field through the interface, as a user finishing the code would.
    kv::test::key(Qt::Key_Tab);
    EXPECT_EQ(grava(), "");
    // Shortage type 6 and company 10's debit account 3 come from the other workstation and are
    // kept; only the salary account typed here is written.
    EXPECT_EQ(configuracao(), "1:2:6 / 10:3:0 20:0:0");
    EXPECT_EQ(noBanco("select cfcfolhafgtscontacod from confconta"), "3");
}

TEST_F(TelaConfConta, TheMissingRowIsInsertedWithKeyOneOnAlter)
{
    tdb.exec("delete from confconta");
    abre();
    EXPECT_TRUE(form->QConfConta.IsEmpty());
    form->bbAlterar->Click();
    EXPECT_EQ(form->QConfConta.State(), dsInsert);
    campo("confconta_tc_falta")->SetAsInteger(5);
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(configuracao(), "1:0:5 / 10:0:0 20:0:0");
}

TEST_F(TelaConfConta, AFailingSecondRowLeavesTheFirstAsItWas)
{
    // Every update of conf now raises, so the second row's save fails.
    tdb.exec("create function falha_conf() returns trigger language plpgsql as $$ begin "
             "raise exception 'conf bloqueada'; end $$;"
             "create trigger falha_conf before update on conf for each row execute function falha_conf()");
    abre();
    form->bbAlterar->Click();
    campo("confconta_tc_falta")->SetAsInteger(5);
    campo("confcontadebtransfcx")->SetAsInteger(4);
    EXPECT_TRUE(grava().contains("conf bloqueada"));
    // The confconta row is unchanged as well, so the failing save of conf also undid the first
    // row.
    EXPECT_EQ(configuracao(), "1:0:0 / 10:0:0 20:0:0");
    // Saved again once the fault is gone.
    tdb.exec("drop trigger falha_conf on conf");
    // The screen still holds the typed values, so saving again once the trigger is dropped writes
    // both rows.
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(configuracao(), "1:0:5 / 10:4:0 20:0:0");
}

TEST_F(TelaConfConta, GivingUpTheAlterationGivesUpBothRows)
{
    abre();
    form->bbAlterar->Click();
    campo("confconta_tc_falta")->SetAsInteger(5);
    campo("confcontadebtransfcx")->SetAsInteger(4);
    {
        kv::ModalScript script;
        // "&Sim" confirms the give-up question that Escape asks.
        script.press("&Sim");
        quint16 esc = VK_ESCAPE;
        form->OnKeyDown(form.get(), esc, {});
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), "Deseja realmente desistir da operação?");
    }
    EXPECT_EQ(form->QConfConta.State(), dsBrowse);
    EXPECT_EQ(form->QConf.State(), dsBrowse);
    EXPECT_TRUE(form->bbAlterar->isEnabled());
    EXPECT_FALSE(form->bbGravar->isEnabled());
    EXPECT_TRUE(form->QConf.FieldByName("confcontadebtransfcx")->IsNull());
    // Nothing typed before giving up reached the database.
    EXPECT_EQ(configuracao(), "1:0:0 / 10:0:0 20:0:0");
}

} // namespace
