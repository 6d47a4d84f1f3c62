/*
 * Tests for the password dialog over the test session. The fixture shows a fresh form held in the
 * global pointer. Each case sets the three edits, clicks the change button and answers the
 * message, then reads the stored hashes directly.
 */
#include "shell/TFrmAlterarSenha.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/tests/LoginTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <QPointer>

namespace {

using kv::ModalScript;
using kv::test::corpo;

class AlterarSenhaTest : public kv::test::SessaoAnaTest
{
protected:
    AlterarSenhaTest()
    {
        FrmAlterarSenha = new TFrmAlterarSenha;
        kv::test::showActive(FrmAlterarSenha);
    }
    // If the form was already destroyed, its destructor nulled the global, so this deletes
    // nullptr.
    ~AlterarSenhaTest() override { delete FrmAlterarSenha; }

    bool senhaE(const char *login, const QString &senha) const
    {
        // The hash comparison is done in the database; PostgreSQL prints true as t.
        return tdb.scalar(QStringLiteral("select ususenha = md5('%1') from usu where usulogin = '%2'")
                              .arg(senha, QLatin1String(login)))
               == "t";
    }
};

TEST_F(AlterarSenhaTest, ChecksTheCurrentPasswordThenTheConfirmation)
{
    const struct {
        const char *atual;
        const char *nova;
        const char *confirmacao;
        const char *mensagem;
        int tipo;
        bool alterada;
    } casos[] = {
        // A wrong current password stops before the confirmation is looked at.
        {"errada", "Nova1", "outra", "Senha atual não confere", 4, false},
        {"Segredo1", "Nova1", "nova1", "Nova senha não confere com a confirmação", 4, false},
        {"Segredo1", "Nova1", "Nova1", "Senha alterada com sucesso.", 8, true},
        {"Nova1", "", "", "Senha alterada com sucesso.", 8, true},
    };
    QString senhaAtual = "Segredo1";
    // Cases run in sequence on one database: each starts from the password the previous case left,
    // so the last case changes Nova1 to the empty password.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        FrmAlterarSenha->EditSenhaAnt->SetText(c.atual);
        FrmAlterarSenha->EditSenhaNova->SetText(c.nova);
        FrmAlterarSenha->EditSenhaConfNova->SetText(c.confirmacao);
        ModalScript script;
        // Answers the one message each click shows.
        script.press("&OK");
        FrmAlterarSenha->bbSelAb->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, c.tipo);
        EXPECT_EQ(corpo(script.shown()[0]), c.mensagem);
        if (c.alterada)
            senhaAtual = c.nova;
        EXPECT_TRUE(senhaE("ana", senhaAtual));
        // bruno had the same password; only the logged login changes.
        EXPECT_TRUE(senhaE("bruno", "Segredo1"));
        EXPECT_TRUE(FrmAlterarSenha->isVisible());
    }
}

TEST_F(AlterarSenhaTest, PasswordsKeepTheirCaseEnterMovesOnAndEscCloses)
{
    using kv::test::key;
    EXPECT_EQ(FrmAlterarSenha->Caption(), "Alterar Senha - [ANA] - [MATRIZ]");
    EXPECT_FALSE(FrmAlterarSenha->StatusBar1->isVisibleTo(FrmAlterarSenha));
    FrmAlterarSenha->EditSenhaAnt->SetFocus();
    kv::test::type("aB1");
    EXPECT_EQ(FrmAlterarSenha->EditSenhaAnt->Text(), "aB1");
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), FrmAlterarSenha->EditSenhaNova);

    QPointer<TFrmAlterarSenha> tela = FrmAlterarSenha;
    key(Qt::Key_Escape);
    // Escape closes the form, but it is destroyed only when deferred deletions run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tela.isNull());
    EXPECT_EQ(FrmAlterarSenha, nullptr);
}

} // namespace
