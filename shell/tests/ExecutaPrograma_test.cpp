/*
 * Tests how a program in the installation folder is started. They cover the command line built
 * from the ODBC data source and the session globals, the lines some menu items use instead, and
 * the program the company's configuration names for the accounting export. They also cover
 * starting a program only while no process of that name runs, and the warning when the program is
 * missing or not executable. The fixture writes an odbc.ini into a temporary folder, points
 * ODBCINI at it and sets the global connection and session values; its destructor resets each of
 * them, the start hook included. Tests that set kv::IniciaProcessoHook only record starts, while
 * the test that leaves it empty starts a real process.
 */
#include "shell/ExecutaPrograma.h"

#include "core/PastaPrograma.h"
#include "core/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <utility>
#include <vector>

namespace {

// The connection data are read once per process: every test here sees the
// same data source, which has no port.
struct Programas : ::testing::Test {
    // Serves both as the program folder and as the place of the odbc.ini, so every expected
    // program path begins with it.
    QTemporaryDir pasta;
    // Its alias names the section written into the ini, and the global vuzov points at it for the
    // length of each test.
    TDatabase banco;

    Programas()
    {
        const QString ini = pasta.filePath(QStringLiteral("odbc.ini"));
        QFile f(ini);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The section has no Port entry, yet the expected lines carry 5432, so a missing port
        // comes out as 5432 on the command line.
        f.write("[KelvoraProgramas]\nDatabase=kelvora_db\nServername=srv01\nUID=operador\nPassword=s3nha\n");
        f.close();
        qputenv("ODBCINI", ini.toUtf8());
        banco.AliasName = QStringLiteral("KelvoraProgramas");
        vuzov = &banco;
        // Programs are looked up in this folder, which is why caminho() builds the paths the
        // starts must use.
        kv::DefinePastaPrograma(pasta.path());
        // These three session globals become the last three fields of the standard line.
        CodigoEmpresa = 1;
        CodigoUsuario = 42;
        LoginUsuario = QStringLiteral("maria");
    }
    ~Programas() override
    {
        // Cleared first so a hook set by one test does not capture the starts of the next one.
        kv::IniciaProcessoHook = {};
        kv::DefinePastaPrograma(QString());
        qunsetenv("ODBCINI");
        vuzov = nullptr;
        CodigoEmpresa = CodigoUsuario = 0;
        LoginUsuario.clear();
    }
    // Expected path of a program: folder, one slash, then the name as given, which may itself
    // contain a subfolder.
    QString caminho(const QString &nome) const { return pasta.path() + u'/' + nome; }
};

// The line holds the program path, then server, port, user, password, database, company code, user
// code and login, each followed by one blank; the hook gets the same eight values as a list,
// without blanks.
TEST_F(Programas, StandardLineHasNineFieldsEachFollowedByABlank)
{
    const QString esperado = caminho(QStringLiteral("NFe")) + QStringLiteral(" srv01 5432 operador s3nha kelvora_db 1 42 maria ");
    EXPECT_EQ(kv::LinhaComandoPrograma(QStringLiteral("NFe")), esperado);

    std::vector<std::pair<QString, QStringList>> partidas;
    // With the hook set nothing runs: each start is only recorded with its program and arguments.
    kv::IniciaProcessoHook = [&](const QString &c, const QStringList &a) { partidas.emplace_back(c, a); };
    ExecutaPrograma(QStringLiteral("NFe"));
    ASSERT_EQ(partidas.size(), 1u);
    EXPECT_EQ(partidas[0].first, caminho(QStringLiteral("NFe")));
    EXPECT_EQ(partidas[0].second, (QStringList{"srv01", "5432", "operador", "s3nha", "kelvora_db", "1", "42", "maria"}));
}

TEST_F(Programas, ClassicMenuProgramsHaveLinesOfTheirOwn)
{
    // The classic menu lines take the user and password from these Params, not from the ini.
    banco.Params = QStringList{QStringLiteral("USER NAME=dbuser"), QStringLiteral("PASSWORD=dbpass")};
    const struct {
        const char *item;
        QString programa;
        QStringList argumentos;
    } casos[] = {
        // The bank slips take the user before the company, the reverse of
        // the standard line.
        {"venfatimprbolLaser", "BoletoLaser/BoletoLaser", {"42", "1"}},
        {"contMovimentacao", "ContMovimentacao", {"dbuser", "dbpass"}},
        {"venexportasarvel", "ExportaSarvel/ExportaSarvel", {"dbuser", "dbpass"}},
        {"fincpsispag", "SisPag", {"dbuser", "dbpass"}},
    };
    // For each item both the recorded start and the text line are checked; the text is the path
    // and the arguments joined by single blanks, with no trailing blank.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.item);
        std::vector<std::pair<QString, QStringList>> partidas;
        kv::IniciaProcessoHook = [&](const QString &p, const QStringList &a) { partidas.emplace_back(p, a); };
        kv::ExecutaProgramaMenu(QString::fromLatin1(c.item));
        ASSERT_EQ(partidas.size(), 1u);
        EXPECT_EQ(partidas[0].first, caminho(c.programa));
        EXPECT_EQ(partidas[0].second, c.argumentos);
        EXPECT_EQ(kv::LinhaComandoMenu(QString::fromLatin1(c.item)),
                  caminho(c.programa) + u' ' + c.argumentos.join(u' '));
    }
}

// Reads conf for the current company: with rows for companies 7 and 8 and CodigoEmpresa 8,
// contexport resolves to the program of the second row, followed by the user and password from the
// connection's Params.
TEST_F(Programas, AccountingExportIsTheProgramTheCompanyConfigures)
{
    kv::test::TestDatabase tdb;
    TDatabase db;
    db.SetConnectionString(tdb.conninfo());
    db.Params = QStringList{QStringLiteral("USER NAME=dbuser"), QStringLiteral("PASSWORD=dbpass")};
    db.Open();
    // This test needs a real database, so vuzov moves from the fixture's connection to this one;
    // the fixture destructor still clears it.
    vuzov = &db;
    tdb.exec("insert into conf (confempparcod, confexeexport) values (7, 'OutraEmpresa'), (8, 'ExportaContabil')");
    CodigoEmpresa = 8;
    EXPECT_EQ(kv::LinhaComandoMenu(QStringLiteral("contexport")),
              caminho(QStringLiteral("ExportaContabil")) + QStringLiteral(" dbuser dbpass"));
}

// A sibling program written by the test: it records its arguments and its
// process id, then becomes a copy of sleep whose executable is named in
// capitals, so only the running test can find it by name.
class ProgramaDeTeste
{
public:
    // Copies the sleep binary to bin/PROGTESTE and writes the script ProgTeste beside it, giving
    // both the owner's execute bit.
    explicit ProgramaDeTeste(const QString &pasta) : m_pasta(pasta)
    {
        QDir(pasta).mkpath(QStringLiteral("bin"));
        const QString dorme = pasta + QStringLiteral("/bin/PROGTESTE");
        EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), dorme));
        QFile::setPermissions(dorme, QFile::permissions(dorme) | QFileDevice::ExeOwner);
        QFile script(pasta + QStringLiteral("/ProgTeste"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // Each start appends a line to partidas. pid and args are written under temporary names
        // and then renamed, pid first, so a reader never sees half a file and the presence of args
        // implies pid. exec keeps the process id, so the recorded pid becomes the sleeper's.
        script.write("#!/bin/sh\n"
                     "d=$(dirname \"$0\")\n"
                     "echo x >> \"$d/partidas\"\n"
                     "printf '%s\\n' \"$@\" > \"$d/args.tmp\"\n"
                     "echo $$ > \"$d/pid.tmp\" && mv \"$d/pid.tmp\" \"$d/pid\"\n"
                     "mv \"$d/args.tmp\" \"$d/args\"\n"
                     "exec \"$d/bin/PROGTESTE\" 120\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    ~ProgramaDeTeste()
    {
        // Only a pid read by esperaRodando is signalled; the wait for its /proc entry to vanish
        // keeps the process from outliving the test.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            esperaAte([this] { return !QFile::exists(QStringLiteral("/proc/%1").arg(m_pid)); });
        }
    }

    // Waits (at most ten seconds) for the program to have become the sleeper.
    bool esperaRodando()
    {
        // Succeeds only when both files exist and /proc/<pid>/exe points at the copied sleeper,
        // that is, after the script's exec has happened.
        const bool pronto = esperaAte([this] {
            if (!QFile::exists(m_pasta + QStringLiteral("/args")) || !QFile::exists(m_pasta + QStringLiteral("/pid")))
                return false;
            QFile f(m_pasta + QStringLiteral("/pid"));
            f.open(QIODevice::ReadOnly);
            // The pid is kept even when the check below fails, so the destructor can still end the
            // process.
            m_pid = f.readAll().trimmed().toInt();
            return QFileInfo(QStringLiteral("/proc/%1/exe").arg(m_pid)).symLinkTarget().endsWith(
                QStringLiteral("/PROGTESTE"));
        });
        return pronto;
    }
    // One entry per line with empty lines dropped; partidas() counts starts because the script
    // adds one line per run.
    QStringList argumentos() const { return linhas(QStringLiteral("/args")); }
    int partidas() const { return int(linhas(QStringLiteral("/partidas")).size()); }

private:
    template <class F>
    static bool esperaAte(F pronto)
    {
        // Polls every 20 ms for at most ten seconds and returns false once the deadline passes
        // with the condition still unmet.
        QDeadlineTimer prazo(10000);
        while (!pronto()) {
            if (prazo.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }
    QStringList linhas(const QString &arquivo) const
    {
        QFile f(m_pasta + arquivo);
        // A missing file gives an empty list, so partidas() is zero before any start.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QString m_pasta;
    qint64 m_pid = 0;
};

// The first call starts the script with the eight standard values and returns true; once the
// sleeper runs, a second call returns false and the start count stays at one.
TEST_F(Programas, StartsTheProgramOnceWhileItRuns)
{
    ProgramaDeTeste programa(pasta.path());
    // Before any start no process has this name.
    EXPECT_FALSE(ProcessoEmExecucao(QStringLiteral("ProgTeste")));

    EXPECT_TRUE(kv::ExecutaProgramaUnico(QStringLiteral("ProgTeste")));
    ASSERT_TRUE(programa.esperaRodando());
    EXPECT_EQ(programa.argumentos(),
              (QStringList{"srv01", "5432", "operador", "s3nha", "kelvora_db", "1", "42", "maria"}));

    // Names compare without folder and without case; a whole path too.
    EXPECT_TRUE(ProcessoEmExecucao(QStringLiteral("progteste")));
    EXPECT_TRUE(ProcessoEmExecucao(caminho(QStringLiteral("bin/progteste"))));
    // A shorter prefix of the name does not match: names compare whole.
    EXPECT_FALSE(ProcessoEmExecucao(QStringLiteral("ProgTest")));

    EXPECT_FALSE(kv::ExecutaProgramaUnico(QStringLiteral("ProgTeste")));
    EXPECT_EQ(programa.partidas(), 1);
}

// Each case is answered with OK; exactly one message with the expected flags must appear, naming
// the program and the folder's absolute path.
TEST_F(Programas, AProgramMissingFromTheFolderIsAWarningNamingItAndNothingStarts)
{
    // Not there at all, and there but not executable: both are said, and
    // neither counts as started.
    QFile texto(caminho(QStringLiteral("SoTexto")));
    // QFile creates the file without an execute bit, which is what makes this the not-executable
    // case.
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.write("#!/bin/sh\n");
    texto.close();
    for (const QString programa : {QStringLiteral("NaoInstalado"), QStringLiteral("SoTexto")}) {
        kv::ModalScript roteiro;
        roteiro.press(QStringLiteral("&OK"));
        EXPECT_FALSE(kv::ExecutaProgramaUnico(programa)) << programa.toStdString();
        ASSERT_EQ(roteiro.shown().size(), 1u);
        EXPECT_EQ(roteiro.last().flags, 4);
        EXPECT_TRUE(roteiro.last().text.contains(QStringLiteral("O programa \"%1\" não foi encontrado na pasta \"%2\"")
                                                     .arg(programa, QDir(pasta.path()).absolutePath())))
            << roteiro.last().text.toStdString();
    }
}

} // namespace
