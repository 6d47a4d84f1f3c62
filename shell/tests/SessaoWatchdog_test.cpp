#include "shell/SessaoWatchdog.h"

#include "platform/ui/ExtCtrls.h"
#include "shell/Login.h"
#include "shell/tests/LoginTestSupport.h"
#include "tests/support/QtPrinters.h"

namespace {

using kv::ModalScript;
using kv::test::corpo;

class SessaoWatchdogTest : public kv::test::SessaoAnaTest
{
protected:
    SessaoWatchdogTest() { tdb.exec("insert into usuonline values (10, 101, '10.0.0.1', now())"); }

    kv::SessaoUsuario sessao{10, 101, "ana"};
    QString endereco = "10.0.0.1";
    int encerrado = 0;
    // The lambdas capture this, so a test that changes endereco or reads encerrado reaches the
    // watchdog's callbacks. The fields above are declared first, so they are initialised before
    // the watchdog.
    kv::SessaoWatchdog watchdog{db, sessao, [this] { return endereco; }, [this] { ++encerrado; }};
};

TEST_F(SessaoWatchdogTest, ChecksEveryThirtySecondsOnceStarted)
{
    EXPECT_EQ(watchdog.TimerLogin()->Name(), "TimerLogin");
    EXPECT_EQ(watchdog.TimerLogin()->Interval(), 30000);
    EXPECT_FALSE(watchdog.TimerLogin()->Enabled());
    // The timer exists from construction but stays disabled until Inicia.
    watchdog.Inicia();
    EXPECT_TRUE(watchdog.TimerLogin()->Enabled());
}

TEST_F(SessaoWatchdogTest, AWorkstationWhoseAddressChangedIsDisconnected)
{
    {
        ModalScript semMensagens;
        watchdog.Verifica();
        EXPECT_TRUE(semMensagens.shown().empty());
    }
    // The address now differs from the stored 10.0.0.1.
    endereco = "10.0.0.3";
    ModalScript script;
    script.press("&OK");
    watchdog.Verifica();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].flags, 8);
    EXPECT_EQ(corpo(script.shown()[0]), "O usuário foi desconectado do banco de dados!");
    EXPECT_EQ(encerrado, 1);
    EXPECT_TRUE(watchdog.Desconectado());
}

TEST_F(SessaoWatchdogTest, AWorkstationWhoseNameDoesNotResolveKeepsItsSession)
{
    // Without an address the login stores none; the check must still find
    // the session, however the empty address was stored.
    endereco.clear();
    // Stores the address as null and then as an empty string; with the callback also returning
    // empty, neither ends the session.
    for (const char *guardado : {"null", "''"}) {
        tdb.exec(QStringLiteral("update usuonline set usuonlineip = %1").arg(QString::fromLatin1(guardado)));
        ModalScript semMensagens;
        watchdog.Verifica();
        EXPECT_TRUE(semMensagens.shown().empty()) << guardado;
        EXPECT_EQ(encerrado, 0) << guardado;
    }
}

TEST_F(SessaoWatchdogTest, AFailedCheckIsShownAndTheChecksGoOn)
{
    // With the table renamed, the check's query fails.
    tdb.exec("alter table usuonline rename to usuonline_fora");
    {
        ModalScript script;
        script.press("&OK");
        watchdog.Verifica();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_TRUE(corpo(script.shown()[0]).startsWith("Erro na abertura da tabela"));
    }
    EXPECT_EQ(encerrado, 0);

    // The restored table gives a quiet check, and the earlier failure did not mark the watchdog
    // disconnected.
    tdb.exec("alter table usuonline_fora rename to usuonline");
    ModalScript semMensagens;
    watchdog.Verifica();
    EXPECT_TRUE(semMensagens.shown().empty());
    EXPECT_FALSE(watchdog.Desconectado());
}

} // namespace
