// The sibling program kelvora-produto: started once by the routine "formpro"
// with the nine fields of the standard line, opening the classic product
// register for the company and login of that line with the routine's rights,
// and ending with a message when the line is wrong.

#include "app/ProgramaProduto.h"

#include "app/RegistroSubsistemas.h"
#include "core/PastaPrograma.h"
#include "core/Sessao.h"
#include "core/TFormBaseCadastro.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "registers/TFormPro.h"
#include "shell/AbrirRotina.h"
#include "shell/ExecutaPrograma.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture shared by the three tests: company 1 with short name 'E1', person 101 named 'ANA', and
// rights rows for login 'ana' on two routines, seeded into the fixture's database before each
// test.
struct ProgramaDeProdutos : ::testing::Test {
    kv::test::TestDatabase tdb;

    ProgramaDeProdutos()
    {
        tdb.exec("insert into par (parcod, pardes, parfan) values (1, 'EMPRESA 1', 'E1'), (101, 'ANA', 'ANA')");
        tdb.exec("insert into emp (empparcod, empregtribcod) values (1, 1)");
        // The conf row for company 1 is added only when none exists, so a row already present in
        // the database is not duplicated.
        tdb.exec("insert into conf (confempparcod) select 1 where not exists (select 1 from conf where "
                 "confempparcod = 1)");
        // The 'formpro' row is the one the first test expects: only privi is 'S', matching insert
        // allowed and alter and delete refused; the 'formcli' row grants all three, so rights read
        // from the wrong routine would show up as alter or delete enabled.
        tdb.exec("insert into priv (privusulogin, priva, privi, prive, privmenuform) values ('ana', 'N', 'S', 'N', "
                 "'formpro'), ('ana', 'S', 'S', 'S', 'formcli')");
        // Registration is done before each test and undone by kv::LimpaRegistroTelas in the
        // destructor, so no test sees another's registered screens.
        kv::RegistraSubsistemas();
    }
    ~ProgramaDeProdutos() override { kv::LimpaRegistroTelas(); }

    // Returns the nine entries in launch order: executable, host, port, user, password, database,
    // company, user code, login. The default company '1' is the seeded one; passing '77' names a
    // company with no par row.
    QStringList linha(const QString &empresa = QStringLiteral("1")) const
    {
        return {QStringLiteral(KV_PRODUTO_EXE), tdb.host(), QString::number(tdb.port()), tdb.user(),
                QStringLiteral("confianca"), tdb.name(), empresa, QStringLiteral("101"), QStringLiteral("ana")};
    }
};

TEST_F(ProgramaDeProdutos, TheStartOpensTheRegisterForTheLinesCompanyAndLoginWithTheRoutinesRights)
{
    kv::ProgramaProduto programa(linha());
    TFormPro *tela = programa.Tela();
    ASSERT_NE(tela, nullptr);
    EXPECT_TRUE(tela->isVisible());
    // The session globals come from the line's last three fields: company '1', user '101', login
    // 'ana'.
    EXPECT_EQ(CodigoEmpresa, 1);
    EXPECT_EQ(CodigoUsuario, 101);
    EXPECT_EQ(LoginUsuario, "ana");
    // 'ANA' and 'E1' are the pardes of person 101 and the parfan of company 1 as seeded above.
    EXPECT_TRUE(tela->Caption().contains("[ANA] - [E1]")) << tela->Caption().toStdString();
    // The rights row of "formpro": insert only.
    EXPECT_TRUE(tela->PodeIncluir);
    EXPECT_FALSE(tela->PodeAlterar);
    EXPECT_FALSE(tela->PodeExcluir);
    // The New button follows the insert right of the 'formpro' row.
    EXPECT_TRUE(tela->tbNovo->isEnabled());
}

TEST_F(ProgramaDeProdutos, AWrongLineEndsWithTheUsageOrTheReason)
{
    struct Caso {
        const char *nome;
        QStringList argumentos;
        QString mensagem;
    };
    // Each malformed line derives from linha(): one entry short, a non-numeric port, and one entry
    // too many.
    QStringList semLogin = linha();
    semLogin.removeLast();
    QStringList portaTexto = linha();
    portaTexto[2] = QStringLiteral("porta");
    QStringList aMais = linha();
    aMais << QStringLiteral("extra");
    const QString uso = QStringLiteral("Parâmetros inválidos para o Cadastro de Produtos.");
    const Caso casos[] = {
        {"no login", semLogin, uso},
        {"a port that is no number", portaTexto, uso},
        {"a blank splitting a field", aMais, uso},
        {"an unknown company", linha(QStringLiteral("77")), QStringLiteral("A empresa 77 não está cadastrada.")},
    };
    // The script presses OK on the single message box; each case must return 1, show exactly one
    // message containing the expected text, and leave vuzov null.
    for (const Caso &c : casos) {
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_EQ(kv::ExecutaProgramaProduto(c.argumentos), 1) << c.nome;
        ASSERT_EQ(script.shown().size(), 1u) << c.nome;
        EXPECT_TRUE(script.last().text.contains(c.mensagem)) << c.nome << ": " << script.last().text.toStdString();
        EXPECT_EQ(vuzov, nullptr) << c.nome;
    }

    // As its own process, without a display.
    QProcess processo;
    // Started with no arguments as a separate process: it must end normally, with a nonzero exit
    // code and the usage text on standard error.
    processo.start(QStringLiteral(KV_PRODUTO_EXE), {});
    ASSERT_TRUE(processo.waitForFinished(30000));
    EXPECT_EQ(processo.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(processo.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(processo.readAllStandardError()).contains(uso));
}

TEST_F(ProgramaDeProdutos, TheRoutineStartsTheProgramWithTheNineFieldsAndNotWhileItRuns)
{
    QTemporaryDir pasta;
    const QString ini = pasta.filePath(QStringLiteral("odbc.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The routine gets the connection data from this alias section, so it must match tdb's host,
    // port, user and name for the launched line to equal linha().
    f.write(QStringLiteral("[KelvoraProduto]\nDatabase=%1\nServername=%2\nUID=%3\nPassword=confianca\nPort=%4\n")
                .arg(tdb.name(), tdb.host(), tdb.user())
                .arg(tdb.port())
                .toUtf8());
    f.close();
    qputenv("ODBCINI", ini.toUtf8());
    // The TDatabase carries only the alias name; vuzov points at it until the end of the test.
    TDatabase banco;
    banco.AliasName = QStringLiteral("KelvoraProduto");
    vuzov = &banco;
    // The program folder is the executable's folder, so the routine builds the path that linha()
    // puts first.
    kv::DefinePastaPrograma(QFileInfo(QStringLiteral(KV_PRODUTO_EXE)).absolutePath());
    CodigoEmpresa = 1;
    CodigoUsuario = 101;
    LoginUsuario = QStringLiteral("ana");
    QList<QStringList> partidas;
    // The hook records each launch instead of starting a process, letting the test count launches
    // and compare the line.
    kv::IniciaProcessoHook = [&](const QString &caminho, const QStringList &argumentos) {
        partidas << (QStringList{caminho} + argumentos);
    };

    EXPECT_TRUE(AbrirRotina(QStringLiteral("formpro")));
    ASSERT_EQ(partidas.size(), 1);
    EXPECT_EQ(partidas[0], linha());

    // The program the line starts runs, and the routine does not start it
    // again meanwhile.
    QProcess processo;
    // The recorded line is started for real; while it runs a second AbrirRotina still returns true
    // but records no new launch.
    processo.start(partidas[0][0], partidas[0].mid(1));
    ASSERT_TRUE(processo.waitForStarted(30000));
    EXPECT_TRUE(AbrirRotina(QStringLiteral("formpro")));
    EXPECT_EQ(partidas.size(), 1);
    EXPECT_EQ(processo.state(), QProcess::Running);
    processo.kill();
    processo.waitForFinished(30000);

    // Every global set above is reset so later tests start with no hook, folder, data-source file,
    // database or session.
    kv::IniciaProcessoHook = {};
    kv::DefinePastaPrograma(QString());
    qunsetenv("ODBCINI");
    vuzov = nullptr;
    CodigoEmpresa = CodigoUsuario = 0;
    LoginUsuario.clear();
}

} // namespace
