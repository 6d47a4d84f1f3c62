// The backup trigger against an agent played by a local TCP server: the
// settings file, the lines shown, the end line, and every way it can fail.

#include "shell/TFormBckUp.h"

#include "platform/db/Exceptions.h"
#include "platform/ui/StdCtrls.h"
#include "shell/tests/ApoioConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/ServidorTcp.h"

#include <atomic>

namespace {

using kv::test::BaseConfigTest;

// The agent: sends its script on the connection, then (unless it hangs up
// at once) waits for the program to close the connection, which it records.
class AgenteBackup
{
public:
    // m_servidor is declared last, so the script and the flag are set before the server can call
    // atende from its own thread.
    explicit AgenteBackup(QByteArray roteiro, bool fechaDepois = false)
        : m_roteiro(std::move(roteiro)), m_fechaDepois(fechaDepois), m_servidor([this](int fd) { atende(fd); })
    {
    }

    // The listening port, which each test writes into the settings file.
    int porta() const { return m_servidor.porta; }
    // Atomic because they are set on the server's thread and read by the test.
    std::atomic<bool> conectado{false};
    std::atomic<bool> fechadoPeloPrograma{false};

private:
    // Marks the connection and sends the whole script. Unless told to hang up, it then waits on
    // the socket within the server's limit; a recv that returns 0 bytes means the program closed
    // its end.
    void atende(int fd)
    {
        conectado = true;
        kv::test::ServidorTcp::envia(fd, m_roteiro.constData(), size_t(m_roteiro.size()));
        char c;
        if (!m_fechaDepois && m_servidor.espera(fd, 10000) && ::recv(fd, &c, 1, 0) == 0)
            fechadoPeloPrograma = true;
    }

    QByteArray m_roteiro;
    bool m_fechaDepois;
    kv::test::ServidorTcp m_servidor;
};

class FormBckUpTest : public BaseConfigTest
{
protected:
    // Points the alias at an ODBC file whose server is the temporary folder, which the form maps
    // to this machine. It also stores that folder as company 10's installation folder, so the
    // settings file lands under it.
    FormBckUpTest()
    {
        odbc(pasta.path());
        tdb.exec(QStringLiteral("insert into conf (confempparcod, confdirinst) values (10, '%1')").arg(pasta.path()));
        QDir(pasta.path()).mkpath(QStringLiteral("kelvora"));
        database.AliasName = QStringLiteral("KelvoraBackup");
    }
    // Unsets ODBCINI so later tests do not read this test's data source file.
    ~FormBckUpTest() override { qunsetenv("ODBCINI"); }

    // The data source of the alias, whose server is the given text.
    void odbc(const QString &servidor)
    {
        const QString ini = pasta.filePath(QStringLiteral("odbc.ini"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The section name matches the alias name set in the constructor.
        f.write("[KelvoraBackup]\nDatabase=kelvora\nServername=" + servidor.toUtf8() + "\nUID=kelvora\nPassword=x\n");
        qputenv("ODBCINI", ini.toUtf8());
    }
    // Writes or overwrites the settings file the form reads.
    void configuracao(const QByteArray &texto)
    {
        QFile f(arquivo());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    QString arquivo() const { return pasta.path() + QStringLiteral("/kelvora/startKelvora.INI"); }

    // Runs "Executar" answering every message with OK; the texts shown.
    QStringList executa()
    {
        kv::ModalScript script;
        // Three OK answers are queued, and each case here expects at most one message.
        for (int i = 0; i < 3; ++i)
            script.press(QStringLiteral("&OK"));
        form.tbExecutarClick(nullptr);
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << corpo(d);
        return textos;
    }

    QTemporaryDir pasta;
    TFormBckUp form;
};

TEST_F(FormBckUpTest, TheSettingsFileIsTheInstallationFolderJoinedWithItsName)
{
    EXPECT_EQ(kv::ArquivoConfiguracaoBackup(QStringLiteral("/opt/erp")), "/opt/erp/kelvora/startKelvora.INI");
    // A trailing slash on the folder is not doubled.
    EXPECT_EQ(kv::ArquivoConfiguracaoBackup(QStringLiteral("/opt/erp/")), "/opt/erp/kelvora/startKelvora.INI");
    // A server given as a path means this machine; a host name passes through unchanged.
    EXPECT_EQ(kv::HostBackup(QStringLiteral("/tmp/kv-run/sock")), "127.0.0.1");
    EXPECT_EQ(kv::HostBackup(QStringLiteral("srv01")), "srv01");
}

TEST_F(FormBckUpTest, ShowsTheAgentsLinesUpToTheEndLineAndClosesTheConnection)
{
    // Blank lines are not shown, 'z!!!' is the end line, and the line after it is never read.
    AgenteBackup agente("Iniciando backup\r\n\r\nCopiando base 50%\r\n\r\nBackup concluído\r\nz!!!\r\nnão lido\r\n");
    // The port key is read from the Backup section, past another section.
    configuracao("[Geral]\nx=1\n[Backup]\nPorta=" + QByteArray::number(agente.porta()) + "\n");
    // A server name that is a socket folder means this machine.
    EXPECT_TRUE(executa().isEmpty());
    EXPECT_EQ(form.Memo1->Lines(),
              (QStringList{"Iniciando backup", "Copiando base 50%", "Backup concluído"}));
    EXPECT_TRUE(agente.conectado);
    // The close is seen on the server's thread, so the test polls for up to 100 × 20 ms = 2 s.
    for (int i = 0; i < 100 && !agente.fechadoPeloPrograma; ++i)
        usleep(20000);
    EXPECT_TRUE(agente.fechadoPeloPrograma);
}

TEST_F(FormBckUpTest, MissingFileOrKeyIsReportedAndNothingIsTried)
{
    // Without the file the run stops after the first memo line, before any connection.
    EXPECT_EQ(executa(), QStringList{"Não foi possível encontrar o arquivo:" + arquivo()});
    EXPECT_EQ(form.Memo1->Lines(), QStringList{"Acessando arquivo: " + arquivo()});

    configuracao("[Backup]\nOutra=1\n");
    // A file without Porta is reported as well, and the memo shows the value read as PortaERROR.
    EXPECT_EQ(executa(), QStringList{"Não foi possível obter a porta do arquivo:" + arquivo()});
    EXPECT_EQ(form.Memo1->Lines(),
              (QStringList{"Acessando arquivo: " + arquivo(), "Porta obtida: Backup - PortaERROR"}));
}

TEST_F(FormBckUpTest, BadPortRefusedConnectionAndSilentAgentGiveTheBackupProblem)
{
    const QString problema = QStringLiteral("Problema no backup! Contate o suporte técnico.\n");

    configuracao("[Backup]\nPorta=abc\n");
    QStringList textos = executa();
    ASSERT_EQ(textos.size(), 1);
    // A port that is not a number fails with the problem message followed by the quoted text.
    EXPECT_TRUE(textos[0].startsWith(problema + "'abc'")) << textos[0].toStdString();
    // mid(2) skips the lines for the file and the port; the connection attempt still shows host
    // and port.
    EXPECT_EQ(form.Memo1->Lines().mid(2), (QStringList{"Conectando...", "Host: 127.0.0.1", "Porta: abc"}));

    configuracao("[Backup]\nPorta=" + QByteArray::number(kv::test::ServidorTcp::portaFechada()) + "\n");
    textos = executa();
    ASSERT_EQ(textos.size(), 1);
    // A closed port gives the refusal text after the same message.
    EXPECT_EQ(textos[0], problema + "Connection refused");

    // An agent that accepts and never speaks, with a limit of one second.
    AgenteBackup mudo("Iniciando\r\n");
    configuracao("[Backup]\nPorta=" + QByteArray::number(mudo.porta()) + "\nTempoLimite=1\n");
    textos = executa();
    ASSERT_EQ(textos.size(), 1);
    EXPECT_EQ(textos[0], problema + "O agente de backup não respondeu em 1 s.");
    // The agent sends one line and never the end line, so the one-second limit ends the run; the
    // memo holds only this run's line.
    EXPECT_EQ(form.Memo1->Lines(), QStringList{"Iniciando"});
}

TEST_F(FormBckUpTest, AnAgentThatHangsUpBeforeTheEndLineRaises)
{
    AgenteBackup agente("Iniciando\r\n", true);
    configuracao("[Backup]\nPorta=" + QByteArray::number(agente.porta()) + "\n");
    kv::ModalScript script;
    // The agent hangs up right after its line, with no end line, and the click raises instead of
    // showing a message.
    EXPECT_THROW(form.tbExecutarClick(nullptr), Exception);
    EXPECT_EQ(form.Memo1->Lines(), QStringList{"Iniciando"});
}

} // namespace
