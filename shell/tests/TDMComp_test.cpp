/*
 * Tests TDMComp: how it turns database and conversion errors into a user message with a dialog
 * type, which data-source alias it picks from the command line, and its lifetime. The connection
 * tests write an ODBC data-source file with one section per alias, pointing either at the test
 * database's port or at another port, and set ODBCINI to that file for the test. While a TDMComp
 * lives, the globals DMComp and vuzov point at it and at its connection, and creating it resets
 * the format settings and list flags. It also installs the application exception handler, which it
 * removes on destruction only while the handler is still its own.
 */
#include "shell/TDMComp.h"

#include "core/Aplicacao.h"
#include "core/EstadoInterface.h"
#include "core/FormatSettings.h"
#include "core/Sessao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(TraduzMensagemExcecao, EachRowInOrder)
{
    const QString obrigatorio = QStringLiteral("É obrigatório o preenchimento do campo ");
    const QString invalido = QStringLiteral("Valor inválido para o campo.");
    // Each row gives an error text, the message expected and the type expected. Field names are
    // taken from between quotes and upper-cased, and they come out empty when there are no quotes
    // or the quote is left open. Unknown text is upper-cased after the generic prefix.
    const struct {
        const char *mensagem;
        QString texto;
        int tipo;
    } casos[] = {
        {"'31/02/2024' is not a valid date", "Data inválida, proceda a correção.", 4},
        {"Field 'Descrição' must have a value", obrigatorio + "\"DESCRIÇÃO\".", 4},
        {"O campo 'pvcod' deve ser informado", obrigatorio + "\"PVCOD\".", 4},
        {"Field must have a value", obrigatorio + "\"\".", 4},
        {"Field 'open must have a value", obrigatorio + "\"\".", 4},
        {"Invalid input value. Use escape key to abandon changes", "Preencha corretamente!", 8},
        {"Value out of bounds", "Preencha corretamente!", 8},
        {"Unknown user name or password", "Usuário ou Senha inválida.", 4},
        {"A password is required", "Usuário ou Senha inválida.", 4},
        {"No response from the backend", "Perda de conexão.", 4},
        {"could not connect to the server: connection refused", "Não conseguiu conectar ao servidor.", 4},
        {"FATAL: this connection has been terminated by the administrator",
         "Conexão terminada pelo administrador.", 4},
        {"'1,5x' is not a valid floating point value", invalido, 4},
        {"'abc' is not a valid integer value", invalido, 4},
        {"'S' is not a valid value", invalido, 4},
        {"xyz", "Ocorreu o seguinte erro:XYZ", 4},
        {"relação não existe", "Ocorreu o seguinte erro:RELAÇÃO NÃO EXISTE", 4},
        // The first matching row decides.
        {"Field 'Data' must have a value: '' is not a valid date", "Data inválida, proceda a correção.", 4},
        {"No response from the backend; could not connect to the server", "Perda de conexão.", 4},
    };
    // The trace names the failing message, so one bad row does not hide the others.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        const TraducaoExcecao t = TraduzMensagemExcecao(QString::fromUtf8(c.mensagem));
        EXPECT_EQ(t.texto, c.texto);
        EXPECT_EQ(t.tipo, c.tipo);
    }
}

TEST(TDMComp, AliasFollowsTheFirstArgument)
{
    const struct {
        QStringList argumentos;
        const char *alias;
    } casos[] = {
        {{}, "Kelvora"},
        {{"kelvora"}, "Kelvora"},
        {{"kelvora", ""}, "Kelvora"},
        {{"kelvora", "x"}, "Kelvora_Ext"},
        {{"kelvora", "qualquer", "outro"}, "Kelvora_Ext"},
    };
    // No second argument, or an empty one, gives the plain alias; any non-empty second argument
    // gives the _Ext alias, whatever follows it.
    for (const auto &c : casos)
        EXPECT_EQ(TDMComp::AliasDoPrograma(c.argumentos), c.alias) << c.argumentos.join(' ').toStdString();
}

// A data-source file of the test's own, pointed at by ODBCINI while it lives.
class DataSourceFile {
public:
    // The old ODBCINI value is kept before being overwritten, and the file sits in a temporary
    // directory that is removed with this object.
    explicit DataSourceFile(const QString &contents)
        : m_saved(qgetenv("ODBCINI"))
    {
        const QString path = m_dir.filePath(QStringLiteral("odbc.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(contents.toUtf8());
        f.close();
        qputenv("ODBCINI", path.toUtf8());
    }
    ~DataSourceFile()
    {
        // An empty saved value unsets the variable, so a variable that was empty before is
        // restored as unset.
        if (m_saved.isEmpty())
            qunsetenv("ODBCINI");
        else
            qputenv("ODBCINI", m_saved);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

// Builds one section that names the test database and its host with the given port, a fixed user
// and an empty password.
QString section(const QString &alias, const kv::test::TestDatabase &db, int port)
{
    return QStringLiteral("[%1]\nDatabase=%2\nServername=%3\nUID=kelvora\nPassword=\nPort=%4\n\n")
        .arg(alias, db.name(), db.host())
        .arg(port);
}

class TDMCompTest : public ::testing::Test {
protected:
    kv::test::TestDatabase db;
    // Always differs from the database's port: 1, or 2 when the database itself is on port 1.
    int badPort() const { return db.port() == 1 ? 2 : 1; }
};

TEST_F(TDMCompTest, ConnectsThroughTheAliasOfTheCommandLine)
{
    // Kelvora leads nowhere, Kelvora_Ext to the test database.
    DataSourceFile odbc(section("Kelvora", db, badPort()) + section("Kelvora_Ext", db, db.port()));

    // The plain alias points at the wrong port, so construction throws and both globals stay null.
    EXPECT_THROW(TDMComp({"kelvora"}), EDBEngineError);
    EXPECT_EQ(vuzov, nullptr);
    EXPECT_EQ(DMComp, nullptr);

    {
        // The non-empty second argument selects the _Ext section, which holds the right port.
        TDMComp dm({"kelvora", "ext"});
        ASSERT_NE(vuzov, nullptr);
        EXPECT_EQ(DMComp, &dm);
        EXPECT_EQ(dm.objectName(), "DMComp");
        EXPECT_TRUE(vuzov->Connected());
        EXPECT_EQ(vuzov->AliasName, "Kelvora_Ext");
        EXPECT_EQ(vuzov->DatabaseName, "vuzov");
        EXPECT_EQ(vuzov->ServerDatabase(), db.name());
        EXPECT_EQ(vuzov->UserName(), "kelvora");
        EXPECT_EQ(TDatabase::FindDatabase("vuzov"), vuzov);
    }
    // Leaving the scope clears both globals.
    EXPECT_EQ(vuzov, nullptr);
    EXPECT_EQ(DMComp, nullptr);
}

TEST_F(TDMCompTest, CreationFixesFormatsAndLowersTheListFlags)
{
    DataSourceFile odbc(section("Kelvora", db, db.port()));
    // Non-default formats and raised flags let the checks below prove that construction overwrote
    // them.
    FormatSettings().DecimalSeparator = QLatin1Char('.');
    FormatSettings().ShortDateFormat = QStringLiteral("M/d/yyyy");
    PesquisaAberta = OrdemDecrescente = RecarregandoLista = true;

    TDMComp dm({"kelvora"});
    const TFormatSettings &f = FormatSettings();
    EXPECT_EQ(f.ShortDateFormat, "dd/MM/yyyy");
    EXPECT_EQ(f.DateSeparator, QLatin1Char('/'));
    EXPECT_EQ(f.ShortTimeFormat, "hh:nn:ss");
    EXPECT_EQ(f.TimeSeparator, QLatin1Char(':'));
    EXPECT_EQ(f.DecimalSeparator, QLatin1Char(','));
    EXPECT_EQ(f.ThousandSeparator, QLatin1Char('.'));
    EXPECT_FALSE(PesquisaAberta);
    EXPECT_FALSE(OrdemDecrescente);
    EXPECT_FALSE(RecarregandoLista);
}

TEST_F(TDMCompTest, ABadPortIsShownAsNoConnectionToTheServer)
{
    DataSourceFile odbc(section("Kelvora", db, badPort()));
    try {
        TDMComp dm({"kelvora"});
        FAIL() << "connected on a bad port";
    } catch (const std::exception &e) {
        kv::ModalScript script;
        script.key(Qt::Key_Return);
        // Return is scripted to close the dialog, and the caught exception goes through the same
        // handler the application uses.
        TDMComp::ApplicationEvents1Exception(e);
        EXPECT_EQ(script.last().flags, 4);
        // The dialog text puts a newline before the translated message.
        EXPECT_EQ(script.last().text, "\nNão conseguiu conectar ao servidor.");
    }
}

TEST_F(TDMCompTest, IsTheApplicationHandlerWhileItLives)
{
    DataSourceFile odbc(section("Kelvora", db, db.port()));
    int dono = 0;
    {
        TDMComp dm({"kelvora"});
        kv::ModalScript script;
        // Two answers are scripted for the two dialogs expected; the EAbort shows none.
        script.result(1).result(1);
        kv::handleException(std::make_exception_ptr(EDBEngineError("No response from the backend")));
        kv::handleException(std::make_exception_ptr(EAbort()));  // silent
        kv::handleException(std::make_exception_ptr(std::runtime_error("xyz")));
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[0].text, "\nPerda de conexão.");
        EXPECT_EQ(script.shown()[1].text, "\nOcorreu o seguinte erro:XYZ");

        // The main form puts its own handler in place; ours must not remove it.
        bool proprio = false;
        // The handler is registered with &dono as its owner and must outlive dm, because
        // destruction removes only the handler TDMComp installed.
        kv::setExceptionHandler([&](const std::exception &) { proprio = true; }, &dono);
        kv::handleException(std::make_exception_ptr(std::runtime_error("x")));
        EXPECT_TRUE(proprio);
    }
    EXPECT_TRUE(kv::hasExceptionHandler());
    // Cleared with the same owner token, so the next test starts without a handler.
    kv::clearExceptionHandler(&dono);
}

TEST_F(TDMCompTest, DestroyingItRemovesItsHandler)
{
    DataSourceFile odbc(section("Kelvora", db, db.port()));
    {
        TDMComp dm({"kelvora"});
        EXPECT_TRUE(kv::hasExceptionHandler());
    }
    // No other handler was installed, so destruction leaves none.
    EXPECT_FALSE(kv::hasExceptionHandler());
}

} // namespace
