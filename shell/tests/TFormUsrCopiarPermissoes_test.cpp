/*
 * Tests the dialog that copies one user's routine rights onto another over a test database. The
 * fixture creates two users with one priv row each and fills the target fields, employee 102 with
 * login bruno, before anything runs. escolhe types a user code and runs the field's lookup, which
 * fills the source name and login; bbSaida then asks to replace and bbEntrada to add the source's
 * rights, each after a confirmation answered through a ModalScript. direitosBruno reads back the
 * target's rows to show what was written.
 */
#include "shell/TFormUsrCopiarPermissoes.h"

#include "core/TCriadorLookup.h"
#include "core/tests/ApoioSessao.h"

namespace {

class CopiarPermissoesFormTest : public kv::test::SessaoTest
{
protected:
    CopiarPermissoesFormTest()
    {
        tdb.exec(R"(insert into par (parcod, pardes) values (101, 'ANA'), (102, 'BRUNO');
                    insert into usu (usuid, usulogin, usufunparcod) values (2, 'ana', 101), (3, 'bruno', 102);
                    insert into priv values ('ana', 'S', 'S', 'S', 'formcli'), ('bruno', 'N', 'N', 'N', 'formpro'))");
        // The user screen shows bruno and opens the dialog for him.
        form.FuncionarioDestino = "102";
        form.LoginDestino = "bruno";
        form.NomeDestino = "BRUNO";
    }
    // Each row as form:priva, ordered by form and joined by spaces; only the first right letter is
    // compared.
    QString direitosBruno() const
    {
        return tdb.scalar("select string_agg(privmenuform || ':' || priva, ' ' order by privmenuform)"
                          " from priv where privusulogin = 'bruno'");
    }
    // Types a user code and leaves the field, as the lookup sees it.
    void escolhe(const char *codigo)
    {
        form.EditUsrCod->SetText(codigo);
        // The lookup is run directly on the TCriadorLookup child of the field, as it runs when the
        // field is left.
        form.EditUsrCod->findChild<TCriadorLookup *>()->ExecutarLookup(form.EditUsrCod);
    }

    TFormUsrCopiarPermissoes form;
};

TEST_F(CopiarPermissoesFormTest, ChosenSourceIsAddedOrReplacesAfterYes)
{
    escolhe("2");
    EXPECT_EQ(form.EditUsrDes->Text(), "ANA");
    EXPECT_EQ(form.EditUsrLogin->Text(), "ana");

    {
        kv::ModalScript script;
        // The inner scope ends this script before the next one starts; "Não" leaves the rights as
        // they were and the dialog open.
        script.press("&Não");
        form.bbSaida->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 16);
        EXPECT_EQ(corpo(script.shown()[0]),
                  "Tem certeza que deseja substituir as permissões do usuário usuário BRUNO pelas permissões do"
                  " usuário ANA?");
    }
    EXPECT_EQ(direitosBruno(), "formpro:N");
    EXPECT_EQ(form.ModalResult(), mrNone);

    kv::ModalScript script;
    script.press("&Sim").press("&OK");
    form.bbEntrada->Click();
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(corpo(script.shown()[0]),
              "Tem certeza que deseja adicionar as permissões do usuário ANA ao usuário BRUNO?");
    EXPECT_EQ(script.shown()[1].flags, 8);
    EXPECT_EQ(corpo(script.shown()[1]), "Permissões copiadas com sucesso");
    // Adding keeps the target's formpro row and adds the source's formcli, then closes with mrYes
    // after a success message.
    EXPECT_EQ(direitosBruno(), "formcli:S formpro:N");
    EXPECT_EQ(form.ModalResult(), mrYes);
}

TEST_F(CopiarPermissoesFormTest, WithoutASourceTheDialogWarnsAndStays)
{
    kv::ModalScript script;
    script.press("&Sim").press("&OK");
    form.bbSaida->Click();
    ASSERT_EQ(script.shown().size(), 2u);
    // The confirmation comes first; only after it is the missing source reported, with flags 4,
    // and nothing is written.
    EXPECT_EQ(script.shown()[1].flags, 4);
    EXPECT_EQ(corpo(script.shown()[1]), "Informe o usuário de Origem");
    EXPECT_EQ(direitosBruno(), "formpro:N");
    EXPECT_EQ(form.ModalResult(), mrNone);
}

TEST_F(CopiarPermissoesFormTest, TheTargetIsNotItsOwnSource)
{
    // Bruno's own code is not found: the search opens instead, and leaving
    // it chooses nothing.
    kv::ModalScript script;
    // Code 3 is the target's own usuid, so the lookup finds nothing and opens the TFormL search;
    // cancelling it leaves both fields empty.
    script.result(mrCancel);
    escolhe("3");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].dialogClass, "TFormL");
    EXPECT_EQ(form.EditUsrDes->Text(), "");
    EXPECT_EQ(form.EditUsrLogin->Text(), "");
}

} // namespace
