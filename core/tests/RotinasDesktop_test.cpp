/*
 * Drives the desktop helpers with their outside effects swapped out. kv hook variables capture
 * URLs, printer choices and print-manager calls, kv::ModalScript answers file dialogs, and
 * environment variables point the XDG and ODBC lookups at temporary files. The global connection
 * vuzov and the login globals are set for the calls that read them. Each test puts back the hooks
 * and globals it changed, because the helpers read them as shared process state.
 */
#include "core/RotinasDesktop.h"

#include "core/tests/ApoioTelas.h"
#include "core/Sessao.h"
#include "core/TRegistroWindows.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(AbreURL, WebPagesGetTheHttpSchemeOtherKindsAnEmptyMail)
{
    std::vector<QUrl> abertos;
    // The hook receives each URL instead of it being opened.
    kv::AbreEnderecoHook = [&](const QUrl &u) { abertos.push_back(u); };
    AbreURL("www.kelvora.com.br", "H");
    AbreURL("suporte@kelvora.com.br", "M");
    kv::AbreEnderecoHook = {};
    ASSERT_EQ(abertos.size(), 2u);
    // Kind "H" prefixes the http scheme; kind "M" builds a mailto URL with an empty subject and
    // body.
    EXPECT_EQ(abertos[0].toString(), "http://www.kelvora.com.br");
    EXPECT_EQ(abertos[1].scheme(), "mailto");
    EXPECT_EQ(abertos[1].path(), "suporte@kelvora.com.br");
    EXPECT_EQ(abertos[1].query(), "subject=&body=");
}

TEST(PastaDesktop, IsTheXdgDesktopDirectory)
{
    QTemporaryDir config;
    QFile dirs(config.filePath("user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // A user-dirs file whose desktop entry uses $HOME, which PastaDesktop expands to the home
    // path.
    dirs.write("XDG_DESKTOP_DIR=\"$HOME/Mesa de Trabalho\"\n");
    dirs.close();
    // Saves the previous value so it can be restored, or unset if there was none.
    const QByteArray antes = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    EXPECT_EQ(PastaDesktop(), QDir::homePath() + "/Mesa de Trabalho");
    if (antes.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", antes);
}

TEST(DescricaoConexao, DatabaseOnServerAndThePortForTheSupportLogin)
{
    QTemporaryDir pasta;
    const QString ini = pasta.filePath("odbc.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // DescricaoConexao looks up the section named by the database's alias in the ODBCINI file.
    f.write("[KelvoraDescricao]\nDatabase=kelvora\nServername=10.0.0.5\nPort=5433\nUID=u\nPassword=p\n");
    f.close();
    qputenv("ODBCINI", ini.toUtf8());
    TDatabase banco;
    banco.AliasName = "KelvoraDescricao";
    // DescricaoConexao reads the connection from the global vuzov.
    vuzov = &banco;

    LoginUsuario = "ANA";
    // Also fills kv::ServidorConexao and kv::PortaConexao. The port is appended to the description
    // only for the login used in the second call.
    EXPECT_EQ(DescricaoConexao(), "kelvora em 10.0.0.5");
    EXPECT_EQ(kv::ServidorConexao, "10.0.0.5");
    EXPECT_EQ(kv::PortaConexao, "5433");
    LoginUsuario = "kelvora";
    EXPECT_EQ(DescricaoConexao(), "kelvora em 10.0.0.5 : 5433");

    LoginUsuario.clear();
    vuzov = nullptr;
    qunsetenv("ODBCINI");
}

TEST(EscolheImpressora, PortAndCopiesOrNullOnCancel)
{
    // With no hook installed, asking for a printer throws.
    EXPECT_THROW(EscolheImpressora({}, "Escolha"), Exception);

    QString mensagemVista;
    kv::EscolhaImpressora resposta{true, "/dev/usb/lp0", 2};
    kv::MostraEscolhaImpressora = [&](const QString &m) {
        mensagemVista = m;
        return resposta;
    };
    // Only the second argument reaches the dialog. A confirmed choice becomes a list of port, two
    // zeros and the copy count, and EscolhePortaImpressora returns just the port.
    EXPECT_EQ(EscolheImpressora("ignorado", "Imprimir boletos"), QVariant(QVariantList{"/dev/usb/lp0", 0, 0, 2}));
    EXPECT_EQ(mensagemVista, "Imprimir boletos");
    EXPECT_EQ(EscolhePortaImpressora(), "/dev/usb/lp0");
    // A default answer, not confirmed, gives a null variant and an empty port.
    resposta = {};
    EXPECT_TRUE(EscolheImpressora({}, {}).isNull());
    EXPECT_EQ(EscolhePortaImpressora(), "");
    kv::MostraEscolhaImpressora = {};
}

TEST(GerenciadorImpressao, OpensThePrintManagerWithItsTexts)
{
    // Throws until a hook is installed; the hook then receives the report name and its parameter
    // text.
    EXPECT_THROW(GerenciadorImpressao("EXTRATO_LOTE", "lote=1"), Exception);
    QStringList visto;
    kv::MostraGerenciadorImpressao = [&](const QString &r, const QString &p) { visto << r << p; };
    GerenciadorImpressao("EXTRATO_LOTE", "lote=1");
    kv::MostraGerenciadorImpressao = {};
    EXPECT_EQ(visto, (QStringList{"EXTRATO_LOTE", "lote=1"}));
}

TEST(EscolheArquivo, DialogStartsAtTheCurrentFileAndTheChoiceGoesIntoTheEdit)
{
    // Pipe-separated name|pattern pairs become Qt filter strings, with semicolons inside a pattern
    // turned into spaces.
    EXPECT_EQ(kv::FiltroDialogo("Texto|*.txt|Todos|*.*"), "Texto (*.txt);;Todos (*.*)");
    EXPECT_EQ(kv::FiltroDialogo("Imagens|*.jpg;*.png"), "Imagens (*.jpg *.png)");

    QTemporaryDir pasta;
    for (const char *nome : {"atual.txt", "novo.txt"}) {
        QFile f(pasta.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TEdit edit;
    edit.SetText(pasta.filePath("atual.txt"));

    QString pastaInicial, titulo;
    {
        kv::ModalScript script;
        // The dialog opens in the folder of the edit's current file and is titled by the third
        // argument; rejecting it leaves the edit's text unchanged.
        script.with<QFileDialog>([&](QFileDialog &d) {
            pastaInicial = d.directory().absolutePath();
            titulo = d.windowTitle();
            d.reject();
        });
        EscolheArquivo(&edit, "Texto|*.txt", "Arquivo de retorno");
    }
    EXPECT_EQ(pastaInicial, QDir(pasta.path()).absolutePath());
    EXPECT_EQ(titulo, "Arquivo de retorno");
    EXPECT_EQ(edit.Text(), pasta.filePath("atual.txt"));

    {
        kv::ModalScript script;
        script.with<QFileDialog>([&](QFileDialog &d) {
            d.selectFile(pasta.filePath("novo.txt"));
            // Calls QDialog's accept rather than QFileDialog's own override.
            static_cast<QDialog &>(d).accept();
        });
        EscolheArquivo(&edit, "Texto|*.txt", "Arquivo de retorno");
    }
    EXPECT_EQ(edit.Text(), pasta.filePath("novo.txt"));
}

TEST(EscolheArquivo, TheOpenDialogStartsInTheFolderItIsGiven)
{
    QTemporaryDir pasta;
    {
        QFile f(pasta.filePath("mapa.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString pastaInicial, filtro;
    {
        kv::ModalScript script;
        script.with<QFileDialog>([&](QFileDialog &d) {
            pastaInicial = d.directory().absolutePath();
            filtro = d.nameFilters().join(";;");
            d.reject();
        });
        // Given a null edit, the chosen path is the return value, and a cancel returns an empty
        // string.
        EXPECT_EQ(EscolheArquivoAbrir(nullptr, "NFe|*.XML", "Selecione o arquivo a importar", pasta.path()), "");
    }
    EXPECT_EQ(pastaInicial, QDir(pasta.path()).absolutePath());
    EXPECT_EQ(filtro, "NFe (*.XML)");

    kv::ModalScript script;
    script.with<QFileDialog>([&](QFileDialog &d) {
        d.selectFile(pasta.filePath("mapa.xml"));
        static_cast<QDialog &>(d).accept();
    });
    EXPECT_EQ(EscolheArquivoAbrir(nullptr, "NFe|*.XML", "Selecione o arquivo a importar", pasta.path()),
              pasta.filePath("mapa.xml"));
}

TEST(EscolheDiretorio, AChosenFolderGoesIntoTheFieldOfADataAwareEdit)
{
    kv::test::BancoConectado banco;
    banco.tdb.exec("create table pasta_teste (id integer, pasta varchar(200))");
    banco.tdb.exec("insert into pasta_teste values (1, '')");
    TQuery q;
    q.SetDatabase(&banco.db);
    q.SQL.SetText("select id, pasta from pasta_teste");
    q.SetCachedUpdates(true);
    TDataSource ds(&q);
    q.Open();
    // The dataset is put in edit state so the data-aware edit can write into its field.
    q.Edit();
    TDBEdit edit;
    edit.SetDataSource(&ds);
    edit.SetDataField("pasta");

    QTemporaryDir escolhida;
    QString titulo;
    kv::ModalScript script;
    script.with<QFileDialog>([&](QFileDialog &d) {
        titulo = d.windowTitle();
        d.selectFile(escolhida.path());
        static_cast<QDialog &>(d).accept();
    });
    EscolheDiretorio(&edit);
    EXPECT_EQ(titulo, "Diretórios");
    // The chosen folder lands in the dataset field, not only in the edit's text.
    EXPECT_EQ(QDir(q.FieldByName("pasta")->AsString()), QDir(escolhida.path()));
}

TEST(GravaUltimoUsuario, KeepsTheLoginForTheNextStartAndRereadsTheEmployee)
{
    QTemporaryDir registro;
    // Redirects the registry store to a temporary folder, so LeRegistro reads what the call wrote.
    kv::definirPastaRegistro(registro.path());
    kv::test::BancoConectado banco;
    banco.tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (900, 'JOANA', 77)");
    vuzov = &banco.db;
    TEdit editLogin;
    kv::EditUsuarioLogin = [&] { return &editLogin; };
    LoginUsuario = "JOANA";
    CodigoUsuario = 0;

    GravaUltimoUsuario();
    EXPECT_EQ(LeRegistro("usuario"), "JOANA");
    EXPECT_EQ(editLogin.Text(), "JOANA");
    // CodigoUsuario is reloaded from usufunparcod (77), not from usuid (900).
    EXPECT_EQ(CodigoUsuario, 77);

    kv::EditUsuarioLogin = {};
    LoginUsuario.clear();
    CodigoUsuario = 0;
    vuzov = nullptr;
}

} // namespace
