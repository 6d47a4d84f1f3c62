/*
 * Tests kv::EfetuaLogin by driving the login form through ModalScript. The cases are refusals and
 * their messages, database errors, a successful login that fills the session and writes a
 * usuonline row, the support login that is never recorded, and one workstation taking over
 * another's session. Two connections to one test database stand for two workstations, and
 * SessaoWatchdog then checks whether each one's session is still its own. Each script answers the
 * dialogs in the order the code shows them: form, message or question, then the form again. The
 * tests assert the count, flags and text of each dialog.
 */
#include "shell/Login.h"

#include "core/RotinasEstacao.h"
#include "core/RotinasTexto.h"
#include "platform/db/Exceptions.h"
#include "shell/SessaoWatchdog.h"
#include "shell/TFormLogin.h"
#include "shell/tests/LoginTestSupport.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <thread>

namespace {

using kv::ModalAnswer;
using kv::ModalScript;
using kv::test::corpo;

// Fixed time handed to EfetuaLogin, so the stored usuonlinedt can be compared exactly.
const QDateTime kAgora(QDate(2024, 3, 15), QTime(8, 30));

// Fills the login form and accepts it with the button.
ModalAnswer entra(int empresa, const QString &login, const QString &senha)
{
    // Picks the company through IndiceComboCodigo, so the combo must list that code, then fills
    // both fields and clicks Entrar.
    return ModalAnswer::with<TFormLogin>([=](TFormLogin &f) {
        f.ComboEmp->SetItemIndex(IndiceComboCodigo(f.ComboEmp, QString::number(empresa)));
        f.EditUsuario->SetText(login);
        f.EditSenha->SetText(senha);
        f.spEntrar->Click();
    });
}

ModalAnswer sai()
{
    // Leaving the form makes the login return false.
    return ModalAnswer::with<TFormLogin>([](TFormLogin &f) { f.spSair->Click(); });
}

class LoginTest : public kv::test::BaseLoginTest
{
protected:
    LoginTest()
    {
        conecta(estacaoA);
        conecta(estacaoB);
    }

    bool login(TDatabase &db, kv::SessaoUsuario &sessao, const QString &endereco)
    {
        return kv::EfetuaLogin(db, sessao, endereco, [] { return kAgora; });
    }

    TDatabase estacaoA, estacaoB;
    kv::SessaoUsuario sessaoA, sessaoB;
};

// In each case the form is accepted, the refusal is acknowledged, and the form shown again must
// still hold what was typed. Leaving it then gives false, with no session row and no user code.
// The last case has valid credentials but a company the user is not linked to.
TEST_F(LoginTest, EachRefusalIsExplainedAndTheFormComesBackAsItWas)
{
    const QString incorretos = QStringLiteral("Login e/ou senha incorretos!");
    const struct {
        int empresa;
        const char *login;
        const char *senha;
        QString mensagem;
    } casos[] = {
        {10, "ana", "errada", incorretos},
        {10, "ninguem", "Segredo1", incorretos},
        {10, "ANA", "Segredo1", incorretos},   // the login is compared as typed
        {10, "ana", "segredo1", incorretos},
        {30, "ana", "Segredo1", QStringLiteral("O usuário digitado não possui acesso à empresa selecionada!")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.login + std::string("/") + c.senha);
        ModalScript script;
        script.answer(entra(c.empresa, c.login, c.senha)).press("&OK");
        script.with<TFormLogin>([&](TFormLogin &f) {
            EXPECT_EQ(f.EditUsuario->Text(), c.login);
            EXPECT_EQ(f.EditSenha->Text(), c.senha);
            EXPECT_EQ(CodigoDoItem(f.ComboEmp->Text()), QString::number(c.empresa));
            f.spSair->Click();
        });

        EXPECT_FALSE(login(estacaoA, sessaoA, "10.0.0.1"));
        // Three dialogs: form, refusal, form again; remaining() at zero shows every queued answer
        // was used.
        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(script.shown()[1].flags, 4);
        EXPECT_EQ(corpo(script.shown()[1]), c.mensagem);
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_EQ(sessoes(), "");
        EXPECT_EQ(sessaoA.CodigoUsuario, 0);
    }
}

TEST_F(LoginTest, DatabaseErrorsAreShownLikeRefusals)
{
    // Renaming usuonline lets the credentials pass but makes the session insert fail, so the error
    // is shown with the same flags as a refusal and the form comes back to be left.
    tdb.exec("alter table usuonline rename to usuonline_fora");
    ModalScript script;
    script.answer(entra(10, "ana", "Segredo1")).press("&OK").answer(sai());
    EXPECT_FALSE(login(estacaoA, sessaoA, "10.0.0.1"));
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(script.shown()[1].flags, 4);
    // The session's insert is the statement that fails: named as the write.
    EXPECT_TRUE(corpo(script.shown()[1]).startsWith("Erro ao gravar na tabela usuonline\n\n"))
        << corpo(script.shown()[1]).toStdString();
}

// Company 20 is the user's second company; the row joins company, user code and the given address,
// and its time comes from the fixed clock.
TEST_F(LoginTest, SuccessFillsTheSessionAndRecordsTheWorkstation)
{
    ModalScript script;
    script.answer(entra(20, "ana", "Segredo1"));
    ASSERT_TRUE(login(estacaoA, sessaoA, "10.0.0.1"));
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(sessaoA.CodigoEmpresa, 20);
    EXPECT_EQ(sessaoA.CodigoUsuario, 101);
    EXPECT_EQ(sessaoA.LoginUsuario, "ana");
    EXPECT_EQ(sessoes(), "20/101@10.0.0.1");
    EXPECT_EQ(tdb.scalar("select usuonlinedt from usuonline"), "2024-03-15 08:30:00");
}

TEST_F(LoginTest, SupportLoginEntersAnyCompanyAndIsNeverRecorded)
{
    // Company 30 is not linked to the support login, yet both workstations enter it, no question
    // is asked and no row is written.
    for (TDatabase *estacao : {&estacaoA, &estacaoB}) {
        kv::SessaoUsuario sessao;
        ModalScript script;
        script.answer(entra(30, "kelvora", "kelvora"));
        ASSERT_TRUE(login(*estacao, sessao, estacao == &estacaoA ? "10.0.0.1" : "10.0.0.2"));
        EXPECT_EQ(script.shown().size(), 1u);  // no takeover question on the second workstation
        EXPECT_EQ(sessao.CodigoEmpresa, 30);
        EXPECT_EQ(sessao.CodigoUsuario, 900);
    }
    EXPECT_EQ(sessoes(), "");

    // Nor does the watchdog end it, though it has no session row.
    kv::SessaoUsuario suporte{30, 900, "kelvora"};
    int encerrado = 0;
    kv::SessaoWatchdog watchdog(estacaoA, suporte, [] { return QStringLiteral("10.0.0.1"); },
                                [&] { ++encerrado; });
    ModalScript semMensagens;
    watchdog.Verifica();
    EXPECT_TRUE(semMensagens.shown().empty());
    EXPECT_EQ(encerrado, 0);
}

// A logs in and its watchdog finds its row. B logs in as the same user, and Sim deletes A's row; a
// message asks for a new login, and the form, accepted again, writes B's row. A's next check shows
// one disconnection message, calls its end callback and stops its timer.
TEST_F(LoginTest, SecondWorkstationTakesTheSessionOverAndTheFirstIsEnded)
{
    {
        ModalScript script;
        script.answer(entra(10, "ana", "Segredo1"));
        ASSERT_TRUE(login(estacaoA, sessaoA, "10.0.0.1"));
    }
    int encerradoA = 0, encerradoB = 0;
    kv::SessaoWatchdog watchdogA(estacaoA, sessaoA, [] { return QStringLiteral("10.0.0.1"); },
                                 [&] { ++encerradoA; });
    {
        ModalScript semMensagens;
        watchdogA.Verifica();
        EXPECT_TRUE(semMensagens.shown().empty());
    }

    ModalScript script;
    script.answer(entra(10, "ana", "Segredo1")).press("&Sim").press("&OK");
    script.with<TFormLogin>([this](TFormLogin &f) {
        // Yes did not log in: the session was only freed.
        EXPECT_EQ(sessoes(), "");
        f.spEntrar->Click();
    });
    ASSERT_TRUE(login(estacaoB, sessaoB, "10.0.0.2"));
    ASSERT_EQ(script.shown().size(), 4u);
    EXPECT_EQ(script.shown()[1].flags, 16);
    EXPECT_EQ(corpo(script.shown()[1]),
              "O usuário já esta logado na maquina: 10.0.0.1, deseja utilizar o login nesse computador?");
    EXPECT_EQ(script.shown()[2].flags, 4);
    EXPECT_EQ(corpo(script.shown()[2]), "Por favor, realize novamente o login!");
    EXPECT_EQ(sessoes(), "10/101@10.0.0.2");

    kv::SessaoWatchdog watchdogB(estacaoB, sessaoB, [] { return QStringLiteral("10.0.0.2"); },
                                 [&] { ++encerradoB; });
    {
        ModalScript avisoA;
        avisoA.press("&OK");
        watchdogA.Verifica();
        ASSERT_EQ(avisoA.shown().size(), 1u);
        EXPECT_EQ(avisoA.shown()[0].flags, 8);
        EXPECT_EQ(corpo(avisoA.shown()[0]), "O usuário foi desconectado do banco de dados!");
        EXPECT_EQ(encerradoA, 1);
        // The disabled login timer is what keeps A from being checked periodically again.
        EXPECT_FALSE(watchdogA.TimerLogin()->Enabled());
    }
    {
        ModalScript semMensagens;
        watchdogA.Verifica();  // ended once, not again
        watchdogB.Verifica();
        EXPECT_TRUE(semMensagens.shown().empty());
    }
    EXPECT_EQ(encerradoA, 1);
    EXPECT_EQ(encerradoB, 0);
}

TEST_F(LoginTest, TakingOverEndsTheUsersSessionsInEveryCompany)
{
    tdb.exec("insert into usuonline values (10, 101, '10.0.0.9', now()), (20, 101, '10.0.0.9', now()),"
             " (10, 102, '10.0.0.7', now())");
    ModalScript script;
    script.answer(entra(10, "ana", "Segredo1")).press("&Sim").press("&OK").answer(sai());
    // Sim removes both of the user's rows whatever their company, and the other user's row stays;
    // the question names the address found. Leaving the form afterwards logs nobody in.
    EXPECT_FALSE(login(estacaoB, sessaoB, "10.0.0.2"));
    EXPECT_EQ(corpo(script.shown()[1]),
              "O usuário já esta logado na maquina: 10.0.0.9, deseja utilizar o login nesse computador?");
    EXPECT_EQ(sessoes(), "10/102@10.0.0.7");
}

// Não keeps the existing row even when the address is the same, a message asks for another user,
// and A's watchdog still finds its session intact.
TEST_F(LoginTest, NoKeepsTheOpenSessionEvenOfTheSameWorkstation)
{
    {
        ModalScript script;
        script.answer(entra(10, "ana", "Segredo1"));
        ASSERT_TRUE(login(estacaoA, sessaoA, "10.0.0.1"));
    }
    // A second program on the same workstation is asked as well.
    ModalScript script;
    script.answer(entra(10, "ana", "Segredo1")).press("&Não").press("&OK").answer(sai());
    EXPECT_FALSE(login(estacaoB, sessaoB, "10.0.0.1"));
    ASSERT_EQ(script.shown().size(), 4u);
    EXPECT_EQ(script.shown()[1].flags, 16);
    EXPECT_EQ(corpo(script.shown()[2]), "Por favor, utilize outro usuário!");
    EXPECT_EQ(sessoes(), "10/101@10.0.0.1");

    int encerrado = 0;
    kv::SessaoWatchdog watchdogA(estacaoA, sessaoA, [] { return QStringLiteral("10.0.0.1"); },
                                 [&] { ++encerrado; });
    ModalScript semMensagens;
    watchdogA.Verifica();
    EXPECT_TRUE(semMensagens.shown().empty());
    EXPECT_EQ(encerrado, 0);
}

// A's row is written inside an open transaction, so B's check blocks on it. The thread commits A
// only once the database shows a waiter, so B then sees the committed row, asks the question, and
// Não becomes an exception carrying the message.
TEST_F(LoginTest, TwoWorkstationsLoggingInAtOnceGetOneSession)
{
    // A's login has written its session row but not yet committed it when
    // B's login runs: B must neither see nothing and get in, nor fail.
    sessaoA.CodigoEmpresa = sessaoB.CodigoEmpresa = 10;
    estacaoA.StartTransaction();
    kv::VerificaLogin(estacaoA, sessaoA, QStringLiteral("10.0.0.1"), [] { return kAgora; })
        .Verifica(QStringLiteral("ana"), QStringLiteral("Segredo1"));
    std::thread terminaA([this] {
        // Until B waits for A's row, then A's statement ends.
        kv::test::waitForLockWaiter(tdb);
        estacaoA.Commit();
    });
    ModalScript script;
    script.press("&Não");
    // Called directly, without the form, the refusal after Não arrives as an exception instead of
    // a message.
    try {
        kv::VerificaLogin(estacaoB, sessaoB, QStringLiteral("10.0.0.2"), [] { return kAgora; })
            .Verifica(QStringLiteral("ana"), QStringLiteral("Segredo1"));
        ADD_FAILURE() << "both workstations got in";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Por favor, utilize outro usuário!");
    }
    terminaA.join();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.shown()[0]),
              "O usuário já esta logado na maquina: 10.0.0.1, deseja utilizar o login nesse computador?");
    EXPECT_EQ(sessoes(), "10/101@10.0.0.1");
    EXPECT_EQ(sessaoA.CodigoUsuario, 101);
    EXPECT_EQ(sessaoB.CodigoUsuario, 0);
}

// Trailing blanks are trimmed before the session is filled. A normal user gets a row its watchdog
// finds, and the support login stays unrecorded; neither is ended.
TEST_F(LoginTest, ATrailingBlankTypedAfterTheLoginIsNotKept)
{
    for (const char *typed : {"kelvora ", "ana "}) {
        SCOPED_TRACE(typed);
        const QString esperado = QString::fromLatin1(typed).trimmed();
        // Emptied each round so the second login meets no open session.
        tdb.exec("delete from usuonline");
        kv::SessaoUsuario sessao;
        {
            ModalScript script;
            script.answer(entra(10, QString::fromLatin1(typed), esperado == "ana" ? "Segredo1" : "kelvora"));
            ASSERT_TRUE(login(estacaoA, sessao, "10.0.0.1"));
        }
        EXPECT_EQ(sessao.LoginUsuario, esperado);
        EXPECT_EQ(sessao.CodigoUsuario, esperado == "ana" ? 101 : 900);
        EXPECT_EQ(sessoes(), esperado == "ana" ? "10/101@10.0.0.1" : "");

        int encerrado = 0;
        kv::SessaoWatchdog watchdog(estacaoA, sessao, [] { return QStringLiteral("10.0.0.1"); },
                                    [&] { ++encerrado; });
        ModalScript semMensagens;
        watchdog.Verifica();
        EXPECT_TRUE(semMensagens.shown().empty());
        EXPECT_EQ(encerrado, 0);
    }
}

// A non-numeric saved company selects the first item. Leaving the form still saves the chosen
// company and puts it into the session. A successful login also saves the login, and the next form
// opens with both restored.
TEST_F(LoginTest, FormRemembersTheCompanyEvenWhenLeftAndTheLastLogin)
{
    GravaRegistro("empresa", "abc");  // not a number: the first company
    {
        ModalScript script;
        script.with<TFormLogin>([](TFormLogin &f) {
            EXPECT_EQ(f.ComboEmp->Items(), QStringList({"10 MATRIZ", "20 FILIAL", "30 OUTRA"}));
            EXPECT_EQ(f.ComboEmp->ItemIndex(), 0);
            EXPECT_EQ(f.EditUsuario->Text(), "");
            f.ComboEmp->SetItemIndex(1);
            f.spSair->Click();
        });
        EXPECT_FALSE(login(estacaoA, sessaoA, "10.0.0.1"));
    }
    EXPECT_EQ(LeRegistro("empresa"), "20");
    EXPECT_EQ(sessaoA.CodigoEmpresa, 20);
    {
        ModalScript script;
        script.with<TFormLogin>([](TFormLogin &f) {
            EXPECT_EQ(f.ComboEmp->Text(), "20 FILIAL");
            f.EditUsuario->SetText("ana");
            f.EditSenha->SetText("Segredo1");
            f.spEntrar->Click();
        });
        ASSERT_TRUE(login(estacaoA, sessaoA, "10.0.0.1"));
    }
    EXPECT_EQ(LeRegistro("usuario"), "ana");
    ModalScript script;
    script.with<TFormLogin>([](TFormLogin &f) {
        EXPECT_EQ(f.EditUsuario->Text(), "ana");
        EXPECT_EQ(f.ComboEmp->Text(), "20 FILIAL");
        f.spSair->Click();
    });
    EXPECT_FALSE(login(estacaoB, sessaoB, "10.0.0.2"));
}

// Return in the login field moves focus to the password, and Return there accepts the form; Escape
// closes it, so the login returns false.
TEST_F(LoginTest, EnterGoesFromLoginToPasswordAndAcceptsThereEscLeaves)
{
    {
        ModalScript script;
        script.with<TFormLogin>([](TFormLogin &f) {
                  f.EditUsuario->SetText("bruno");
                  f.EditSenha->SetText("Segredo1");
                  f.EditUsuario->SetFocus();
              })
            .key(Qt::Key_Return)
            .with<TFormLogin>([](TFormLogin &f) { EXPECT_EQ(f.focusWidget(), f.EditSenha); })
            .key(Qt::Key_Return);
        ASSERT_TRUE(login(estacaoA, sessaoA, "10.0.0.1"));
        EXPECT_EQ(sessaoA.LoginUsuario, "bruno");
    }
    ModalScript script;
    script.key(Qt::Key_Escape);
    EXPECT_FALSE(login(estacaoB, sessaoB, "10.0.0.2"));
}

// The caps-lock reader is replaced, so the labels follow the callback: shown while it returns
// true, hidden after a CapsLock key once it returns false. It is reset at the end for later tests.
TEST_F(LoginTest, CapsLockWarningFollowsTheKey)
{
    bool capsLock = true;
    kv::DefineLeituraCapsLock([&] { return capsLock; });
    ModalScript script;
    script.with<TFormLogin>([&](TFormLogin &f) {
        EXPECT_TRUE(f.LabelCapsLock->isVisibleTo(&f));
        EXPECT_TRUE(f.LabelCapsLock2->isVisibleTo(&f));
        capsLock = false;
        f.EditUsuario->SetFocus();
    });
    script.key(Qt::Key_CapsLock).with<TFormLogin>([](TFormLogin &f) {
        EXPECT_FALSE(f.LabelCapsLock->isVisibleTo(&f));
        EXPECT_FALSE(f.LabelCapsLock2->isVisibleTo(&f));
        f.spSair->Click();
    });
    EXPECT_FALSE(login(estacaoA, sessaoA, "10.0.0.1"));
    kv::DefineLeituraCapsLock({});
}

// The overload without arguments logs in on vuzov and fills the global session variables instead
// of a SessaoUsuario.
TEST(EfetuaLogin, FillsTheProgramsSessionFromVuzov)
{
    kv::test::TestDatabase tdb;
    tdb.exec(QString::fromUtf8(kv::test::kEmpresasEUsuarios));
    QTemporaryDir registro;
    kv::definirPastaRegistro(registro.path());
    TDatabase db;
    db.SetConnectionString(tdb.conninfo());
    db.Open();
    vuzov = &db;
    ModalScript script;
    script.answer(entra(10, "bruno", "Segredo1"));
    EXPECT_TRUE(EfetuaLogin());
    EXPECT_EQ(CodigoEmpresa, 10);
    EXPECT_EQ(CodigoUsuario, 102);
    EXPECT_EQ(LoginUsuario, "bruno");
    // The address recorded for the session is the one IPLocal returns.
    EXPECT_EQ(tdb.scalar("select usuonlineip from usuonline"), IPLocal());
    vuzov = nullptr;
}

} // namespace
