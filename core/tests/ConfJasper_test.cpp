/*
 * Tests writing of the Jasper configuration file. Each write must produce one [Jasper] section
 * that matches a golden fixture and replaces whatever the file held before. The file must also end
 * up readable only by its owner. Other tests cover a failing callback for the connection data,
 * which leaves only the first key, and an unwritable path. The last test covers the program-level
 * overload, which takes server, database and read-only password from the ODBC data source named by
 * the session database's alias. Each test works in its own temporary directory.
 */
#include "core/ConfJasper.h"

#include "core/PastaPrograma.h"
#include "core/Sessao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    // A file that cannot be opened yields "<missing>", so a comparison fails visibly instead of
    // matching empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void grava(const QString &arquivo, const QByteArray &bytes)
{
    QFile f(arquivo);
    // An ASSERT inside a void helper returns only from the helper, and the calling test keeps
    // running.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray golden()
{
    return conteudo(kv::test::sourceDir() + QStringLiteral("/core/tests/fixtures/conf-jasper.ini"));
}

// Server, port, database and password given to the overload that takes explicit data. The golden
// fixture holds the file these values produce.
const kv::DadosConfJasper kDados{QStringLiteral("servidor.local"), 5433, QStringLiteral("kelvora"),
                                 QStringLiteral("leitura7")};

class ConfJasperTest : public ::testing::Test
{
protected:
    QTemporaryDir pasta;
    // Members initialise in declaration order, so pasta exists before this path is built inside
    // it.
    QString arquivo = pasta.filePath(QStringLiteral("conf.ini"));
};

TEST_F(ConfJasperTest, WritesTheOneSectionAndReplacesAHandEditedFile)
{
    kv::GravaConfJasper(arquivo, [] { return kDados; });
    EXPECT_EQ(conteudo(arquivo), golden());

    // A hand-edited file with another section and stray keys. The rewrite drops all of them and
    // yields the fixture again.
    grava(arquivo, "[Outra]\nchave=1\n\n[Jasper]\nextra=2\nurl=jdbc:postgresql://velho:1/x\n");
    // The permissions are widened first so that the next write has to narrow them.
    QFile::setPermissions(arquivo, QFile::permissions(arquivo) | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    kv::GravaConfJasper(arquivo, [] { return kDados; });
    EXPECT_EQ(conteudo(arquivo), golden());

    // It holds a password: nobody but its owner reads it.
    const QFileDevice::Permissions alheias = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther
                                             | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(arquivo) & alheias, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(arquivo).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

TEST_F(ConfJasperTest, MissingConnectionDataLeaveTheFirstKeyAlone)
{
    grava(arquivo, "[Jasper]\nuserName=antigo\n");
    try {
        kv::GravaConfJasper(arquivo, []() -> kv::DadosConfJasper {
            throw Exception(QStringLiteral("Não foi encontrado informações da Base de Dados no ODBC."));
        });
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Não foi encontrado informações da Base de Dados no ODBC.");
    }
    // driverName is written before the callback is called. A failing callback therefore leaves a
    // file holding only that key, and the earlier userName is lost.
    EXPECT_EQ(conteudo(arquivo), "[Jasper]\ndriverName=org.postgresql.Driver\n");
}

TEST_F(ConfJasperTest, AFileThatCannotBeWrittenRaises)
{
    // The parent directories do not exist, so creating the file fails and the message names the
    // path.
    const QString semPasta = pasta.filePath(QStringLiteral("nao/existe/conf.ini"));
    try {
        kv::GravaConfJasper(semPasta, [] { return kDados; });
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot create file \"" + semPasta + "\"")) << e.Message().toStdString();
    }
}

// The program's file takes server, port and database from the alias' data
// source, and the read-only account's password from the same section.
TEST_F(ConfJasperTest, ProgramFileFollowsTheDataSourceOfTheAlias)
{
    const QString odbc = pasta.filePath(QStringLiteral("odbc.ini"));
    const QByteArray secao = "[Kelvora]\nDatabase=kelvora\nServername=db.exemplo\nUID=kelvora\nPassword=x\n";
    grava(odbc, secao);
    const QByteArray odbcAntes = qgetenv("ODBCINI");
    // ODBCINI points the data source lookup at the temporary file. Its previous value is restored
    // at the end of the test.
    qputenv("ODBCINI", odbc.toUtf8());
    TDatabase db;
    db.AliasName = QStringLiteral("Kelvora");
    // vuzov is the session's database, and its alias names the data source section to read.
    vuzov = &db;
    kv::DefinePastaPrograma(pasta.path());

    // Without ConsultaPassword in the section the write raises and leaves only driverName behind.
    EXPECT_THROW(GravaConfJasper(), Exception);
    EXPECT_EQ(conteudo(arquivo), "[Jasper]\ndriverName=org.postgresql.Driver\n");

    grava(odbc, secao + "ConsultaPassword=leitura7\n");
    // The user name written is always consulta. The section's UID is not used.
    GravaConfJasper();
    // No port in the data source: the server's usual one.
    EXPECT_EQ(conteudo(arquivo), "[Jasper]\ndriverName=org.postgresql.Driver\nurl=jdbc:postgresql://db.exemplo:5432/"
                                 "kelvora\nuserName=consulta\npassWord=leitura7\n");

    // The program folder, session database and environment are global, so they are reset for the
    // tests that follow.
    kv::DefinePastaPrograma(QString());
    vuzov = nullptr;
    if (odbcAntes.isEmpty())
        qunsetenv("ODBCINI");
    else
        qputenv("ODBCINI", odbcAntes);
}

} // namespace
