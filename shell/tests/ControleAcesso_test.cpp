/*
 * Tests the password confirmation dialog and the special-right check. ConfirmaComSenha shows a
 * TFormMensSenha titled "Confirmar Ação" whose memo starts with the session login in capitals. It
 * compares the typed password with the logged-in user's, and any outcome but confirmation shows a
 * "Senha Incorreta!" warning. PossuiPrivilegioEspecial looks up a named right for the current
 * user. ModalScript feeds each dialog its answer in the order the dialogs appear.
 */
#include "shell/ControleAcesso.h"

#include "shell/TFormMensSenha.h"
#include "shell/tests/LoginTestSupport.h"
#include "tests/support/QtPrinters.h"

namespace {

using kv::ModalAnswer;
using kv::ModalScript;
using kv::test::corpo;

using ControleAcessoTest = kv::test::SessaoAnaTest;

ModalAnswer digita(const QString &senha)
{
    // Returns an answer that types the password into the dialog's EditSenha. The button or key
    // that closes the dialog is a separate answer.
    return ModalAnswer::with<TFormMensSenha>([senha](TFormMensSenha &f) { f.EditSenha->SetText(senha); });
}

TEST_F(ControleAcessoTest, ConfirmaComSenhaReturnsTheAnswerAndWarnsUnlessConfirmed)
{
    const struct {
        const char *nome;
        const char *senha;
        ModalAnswer resposta;
        int resultado;
    } casos[] = {
        {"right password, OK", "Segredo1", ModalAnswer::press("&OK"), 6},
        {"right password, Enter", "Segredo1", ModalAnswer::key(Qt::Key_Return), 6},
        {"another user's password", "Outra", ModalAnswer::press("&OK"), 7},
        {"wrong case", "segredo1", ModalAnswer::press("&OK"), 7},
        {"Cancelar", "Segredo1", ModalAnswer::press("&Cancelar"), 7},
        {"Esc", "Segredo1", ModalAnswer::key(Qt::Key_Escape), 2},
    };
    // Gives another user a password, so typing it shows the check uses the logged-in user's
    // password.
    tdb.exec("update usu set ususenha = md5('Outra') where usulogin = 'bruno'");
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        ModalScript script;
        script.answer(digita(c.senha)).answer(c.resposta);
        // Every outcome but the confirmed one shows the warning, which needs one more OK.
        if (c.resultado != 6)
            script.press("&OK");
        EXPECT_EQ(ConfirmaComSenha("Confirma a baixa?"), c.resultado);
        EXPECT_EQ(script.remaining(), 0);
        ASSERT_EQ(script.shown().size(), c.resultado == 6 ? 1u : 2u);
        EXPECT_EQ(script.shown()[0].caption, "Confirmar Ação");
        if (c.resultado != 6) {
            EXPECT_EQ(script.shown()[1].flags, 4);
            EXPECT_EQ(corpo(script.shown()[1]), "Senha Incorreta!");
        }
    }
}

TEST_F(ControleAcessoTest, ConfirmaComSenhaRunsTheCallersStatement)
{
    ModalScript script;
    script.answer(digita("supervisor")).press("&OK");
    // The typed password is bound to :0 in the caller's statement. Here the statement returns a
    // row for it, and the call gives the same result as a right password.
    EXPECT_EQ(ConfirmaComSenha("Liberar?", "select 1 where :0 = 'supervisor'"), 6);
}

TEST_F(ControleAcessoTest, MemoShowsTheLoginAndScrollsFromEightLines)
{
    // With the login line added, 6 lines of text make 7 and keep the scroll bar off, while 7 make
    // 8 and turn it on.
    const struct {
        int linhasDoTexto;
        Qt::ScrollBarPolicy barra;
    } casos[] = {{6, Qt::ScrollBarAlwaysOff}, {7, Qt::ScrollBarAlwaysOn}};
    for (const auto &c : casos) {
        QStringList linhas;
        for (int i = 1; i <= c.linhasDoTexto; ++i)
            linhas << QStringLiteral("linha %1").arg(i);
        ModalScript script;
        script.with<TFormMensSenha>([&](TFormMensSenha &f) {
            EXPECT_EQ(f.Memo1->Text(), "ANA\n" + linhas.join('\n'));
            EXPECT_EQ(f.Memo1->verticalScrollBarPolicy(), c.barra) << c.linhasDoTexto + 1 << " lines";
            EXPECT_EQ(f.focusWidget(), f.EditSenha);
            // Cancelling still raises the warning, which the OK queued next answers.
            f.bbCancel->Click();
        });
        script.press("&OK");
        ConfirmaComSenha(linhas.join('\n'));
    }
}

TEST_F(ControleAcessoTest, PossuiPrivilegioEspecialMatchesTheNameExactlyForTheUser)
{
    tdb.exec("insert into privesp values (101, 'PERMITIR_SELECIONAR_CAIXA_LANCCX'),"
             " (102, 'PERMITIR_SELECIONAR_CAIXA_BAIXA_CONTA_PAGAR')");
    // Only an exact name in a row for the current user code counts. A trailing space, lower case
    // or another user's right fails, and the support login with no row gets nothing.
    const struct {
        int usuario;
        const char *login;
        const char *direito;
        bool possui;
    } casos[] = {
        {101, "ana", "PERMITIR_SELECIONAR_CAIXA_LANCCX", true},
        {101, "ana", "PERMITIR_SELECIONAR_CAIXA_LANCCX ", false},
        {101, "ana", "permitir_selecionar_caixa_lanccx", false},
        {101, "ana", "PERMITIR_SELECIONAR_CAIXA_BAIXA_CONTA_PAGAR", false},
        {102, "bruno", "PERMITIR_SELECIONAR_CAIXA_BAIXA_CONTA_PAGAR", true},
        {900, "kelvora", "PERMITIR_SELECIONAR_CAIXA_LANCCX", false},
    };
    for (const auto &c : casos) {
        CodigoUsuario = c.usuario;
        LoginUsuario = c.login;
        EXPECT_EQ(PossuiPrivilegioEspecial(c.direito), c.possui) << c.login << " '" << c.direito << "'";
    }
}

} // namespace
