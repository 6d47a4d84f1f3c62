/*
 * Checks how the connection values are read from the ODBC data source section that the database
 * component's alias names. Values are read both when a TDadosConexao is built directly and through
 * DadosConexao(), which keeps the first successful result. Each test gets a fresh ini file in a
 * temporary folder with $ODBCINI pointing at it, and the old value comes back afterwards.
 */
#include "core/TDadosConexao.h"

#include "core/Sessao.h"
#include "platform/db/TDatabase.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs f and returns the message of the Exception it throws. A call that throws nothing returns a
// text that no expected message matches, so the comparison fails visibly.
QString mensagemDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return "(sem erro)";
}

} // namespace

// Each test writes the data source file that $ODBCINI names and points the
// database component at its alias.
struct FonteDeDados : ::testing::Test {
    QTemporaryDir pasta;
    // Built from pasta, so pasta must stay declared above it, because members are initialized in
    // declaration order.
    QString arquivo = pasta.filePath("odbc.ini");
    // Read before the constructor body overwrites $ODBCINI, so the destructor can put the old
    // value back.
    QByteArray iniAnterior = qgetenv("ODBCINI");
    TDatabase db;

    FonteDeDados()
    {
        qputenv("ODBCINI", arquivo.toUtf8());
        db.AliasName = "KelvoraTesteDados";
        vuzov = &db;
    }
    ~FonteDeDados() override
    {
        vuzov = nullptr;
        qputenv("ODBCINI", iniAnterior);
    }

    // Replaces the whole file on each call. The header is always the KelvoraTesteDados section,
    // whatever alias db has at the time.
    void escreve(const QString &secao)
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(("[KelvoraTesteDados]\n" + secao).toUtf8());
    }
};

TEST_F(FonteDeDados, TheFiveValuesAndTheFirstOneMissing)
{
    // Has no Port line. The first four cases show that a missing, non-numeric or empty Port each
    // gives 5432.
    const QString completa = "Database=kelvora\nServername=10.0.0.5\nUID=kelvora\nPassword=segredo\n";
    const struct {
        QString secao;
        int porta;
        const char *erro;
    } casos[] = {
        {completa, 5432, nullptr},
        {completa + "Port=5433\n", 5433, nullptr},
        {completa + "Port=abc\n", 5432, nullptr},
        {completa + "Port=\n", 5432, nullptr},
        {"Servername=10.0.0.5\nUID=kelvora\n", 0, "Não foi encontrado informações da Base de Dados no ODBC."},
        {"Database=kelvora\nUID=kelvora\n", 0, "Não foi encontrado informações do IP do Banco de dados no ODBC."},
        {"Database=kelvora\nServername=10.0.0.5\n", 0,
         "Não foi encontrado informações do Usuário do Banco de Dados no ODBC."},
        {"Database=kelvora\nServername=10.0.0.5\nUID=kelvora\nPassword=\n", 0,
         "Não foi encontrado informações da Senha do Banco de Dados no ODBC."},
    };
    // Only the first missing value is reported, checked in the order Database, Servername, UID,
    // Password. The first error case lacks both Database and Password, and its message names the
    // database.
    for (const auto &c : casos) {
        escreve(c.secao);
        if (c.erro) {
            EXPECT_EQ(mensagemDe([] { TDadosConexao d; }), QString::fromUtf8(c.erro)) << c.secao.toStdString();
            continue;
        }
        TDadosConexao d;
        EXPECT_EQ(d.Database, "kelvora");
        EXPECT_EQ(d.Servername, "10.0.0.5");
        EXPECT_EQ(d.UID, "kelvora");
        EXPECT_EQ(d.Password, "segredo");
        EXPECT_EQ(d.Port, c.porta) << c.secao.toStdString();
    }

    // No section for the alias reads as a missing database.
    db.AliasName = "KelvoraSemSecao";
    EXPECT_EQ(mensagemDe([] { TDadosConexao d; }), "Não foi encontrado informações da Base de Dados no ODBC.");
}

TEST_F(FonteDeDados, TheProcessReadsThemOnceAndAgainOnlyAfterAFailure)
{
    kv::test::TestDatabase tdb;
    // Without UID this first call fails, so the next call reads the file again instead of keeping
    // a result.
    escreve(QString("Database=%1\nServername=%2\nPort=%3\n").arg(tdb.name(), tdb.host()).arg(tdb.port()));
    EXPECT_EQ(mensagemDe([] { DadosConexao(); }),
              "Não foi encontrado informações do Usuário do Banco de Dados no ODBC.");

    escreve(QString("Database=%1\nServername=%2\nPort=%3\nUID=%4\nPassword=qualquer\n")
                .arg(tdb.name(), tdb.host())
                .arg(tdb.port())
                .arg(tdb.user()));
    TDadosConexao *dados = DadosConexao();

    // What the program connects with through the same alias.
    db.Open();
    EXPECT_EQ(dados->Database, db.ServerDatabase());
    EXPECT_EQ(dados->Servername, db.HostName());
    EXPECT_EQ(dados->Port, db.Port());
    EXPECT_EQ(dados->UID, db.UserName());
    db.Close();

    // This file is not read again: the object from the successful call is kept and still holds the
    // test database's name.
    escreve("Database=outra\nServername=outro\nUID=u\nPassword=p\n");
    EXPECT_EQ(DadosConexao(), dados);
    EXPECT_EQ(DadosConexao()->Database, tdb.name());
}
