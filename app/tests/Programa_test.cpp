// The program started as its own process, as the run command starts it.

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Saida {
    int codigo = -1;
    QString out, err;
};

class ProgramaTest : public ::testing::Test {
protected:
    kv::test::TestDatabase db;
    QTemporaryDir dir;

    // Writes the data-source file with one [Kelvora] section on `port`, and
    // points the news service at a port where nothing listens.
    QString odbcIni(int port)
    {
        QDir(dir.path()).mkpath(QStringLiteral(".config/Kelvora"));
        QFile ajustes(dir.filePath(QStringLiteral(".config/Kelvora/Kelvora.conf")));
        ajustes.open(QIODevice::WriteOnly);
        ajustes.write("[Novidades]\nEndereco1=http://127.0.0.1:9\nEndereco2=http://127.0.0.1:9\n");
        const QString path = dir.filePath(QStringLiteral("odbc.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[Kelvora]\nDatabase=%1\nServername=%2\nUID=kelvora\nPassword=confianca\nPort=%3\nConsultaPassword=confianca\n")
                    .arg(db.name(), db.host())
                    .arg(port)
                    .toUtf8());
        return path;
    }

    QProcessEnvironment ambiente(const QString &odbc)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ODBCINI"), odbc);
        env.insert(QStringLiteral("HOME"), dir.path());  // no ~/.odbc.ini nor settings of the machine
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral(".config")));
        return env;
    }

    Saida roda(const QString &programa, const QStringList &args, const QProcessEnvironment &env, int ms = 60000)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(programa, args);
        Saida s;
        if (!p.waitForFinished(ms)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the program did not end";
            return s;
        }
        s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        s.out = QString::fromUtf8(p.readAllStandardOutput());
        s.err = QString::fromUtf8(p.readAllStandardError());
        return s;
    }

    Saida rodaKelvora(const QString &odbc, const QStringList &args = {})
    {
        QProcessEnvironment env = ambiente(odbc);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return roda(QStringLiteral(KV_KELVORA_EXE), args, env);
    }

    void carregaDemo()
    {
        // In one transaction, as the run command loads it: the last file
        // writes the opening balances the stock rows of the others need by
        // their commit.
        const QDir demo(kv::test::sourceDir() + QStringLiteral("/db/demo"));
        QString carga = QStringLiteral("begin;\n");
        for (const QString &arquivo : demo.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            QFile f(demo.filePath(arquivo));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
            carga += QString::fromUtf8(f.readAll()) + QStringLiteral("\n;\n");
        }
        db.exec(carga + QStringLiteral("commit;"));
    }
};

TEST_F(ProgramaTest, AConnectionFailureShowsTheTranslatedMessageAndFails)
{
    const Saida s = rodaKelvora(odbcIni(db.port() == 1 ? 2 : 1));
    EXPECT_NE(s.codigo, 0);
    EXPECT_TRUE(s.err.contains(QStringLiteral("Não conseguiu conectar ao servidor."))) << s.err.toStdString();

    // Any first argument asks for Kelvora_Ext, which the file lacks.
    const Saida ext = rodaKelvora(odbcIni(db.port()), {QStringLiteral("ext")});
    EXPECT_NE(ext.codigo, 0);
    EXPECT_FALSE(ext.err.isEmpty());
}

TEST_F(ProgramaTest, WithoutAnyoneToLogInTheProgramEndsAtTheLogin)
{
    carregaDemo();
    const Saida s = rodaKelvora(odbcIni(db.port()));
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from usuonline")), QStringLiteral("0"));
}

// Under a virtual X display the login is typed as a user would, the main
// form comes up with its menu, and the shortcut of a routine is opened from
// it. The screenshots stay in the build folder's "artefatos".
TEST_F(ProgramaTest, UnderAnXDisplayTheLoginLeadsToTheMainFormAndItsMenu)
{
    for (const char *ferramenta : {"Xvfb", "xdotool", "import"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(ferramenta)).isEmpty())
            << ferramenta << " is missing: run scripts/install-deps";
    carregaDemo();
    const QString artefatos = QStringLiteral(KV_BUILD_ROOT "/artefatos");
    QDir().mkpath(artefatos);
    for (const char *nome : {"inicio-login.png", "inicio-principal.png", "inicio-rotina.png"})
        QFile::remove(artefatos + QLatin1Char('/') + QLatin1String(nome));

    // The virtual display picks a free display number itself and writes it
    // out once it listens (-displayfd): a wrapper that chooses the number
    // first and starts the server after can collide with another server
    // starting at the same moment.
    const QString roteiro = QStringLiteral(R"sh(
set -u
numero=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$numero" 2>/dev/null & xpid=$!
for _ in $(seq 100); do [ -s "$numero" ] && break; sleep 0.1; done
[ -s "$numero" ] || { echo "the virtual display did not start" >&2; kill $xpid 2>/dev/null; exit 5; }
export DISPLAY=":$(cat "$numero")"
rm -f "$numero"
"$KV_EXE" & pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; kill $xpid 2>/dev/null; wait $xpid 2>/dev/null' EXIT
espera() { timeout 60 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
login=$(espera '^Kelvora - Sistema Integrado de Gestão$')
[ -n "$login" ] || { echo "no login window" >&2; exit 2; }
sleep 1
xdotool windowfocus --sync "$login"
import -window root "$KV_ART/inicio-login.png"
xdotool type --delay 40 demo; xdotool key Return
xdotool type --delay 40 demo; xdotool key Return
principal=$(espera '\[DEMO\]')
[ -n "$principal" ] || { echo "no main form" >&2; exit 3; }
sleep 2
xdotool windowfocus --sync "$principal"
import -window root "$KV_ART/inicio-principal.png"
xdotool type --delay 40 101; xdotool key Return
sleep 2
import -window root "$KV_ART/inicio-rotina.png"
xdotool key Return
sleep 1
kill -0 $pid || { echo "the program ended" >&2; exit 4; }
exit 0
)sh");
    QProcessEnvironment env = ambiente(odbcIni(db.port()));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("KV_EXE"), QStringLiteral(KV_KELVORA_EXE));
    env.insert(QStringLiteral("KV_ART"), artefatos);
    env.remove(QStringLiteral("DISPLAY"));
    const Saida s = roda(QStringLiteral("bash"), {QStringLiteral("-c"), roteiro}, env, 180000);
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_TRUE(QFile::exists(artefatos + QStringLiteral("/inicio-login.png")));
    EXPECT_TRUE(QFile::exists(artefatos + QStringLiteral("/inicio-principal.png")));
    // The shortcut 101 was found in the menu the main form built, and its
    // routine was opened and recorded in the demo user's history.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from hist_acesso where ha_usuparcod = 353 and ha_menuform = "
                                       "'formcli'")),
              QStringLiteral("1"));
}

} // namespace
