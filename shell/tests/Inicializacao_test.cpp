// The start's own steps: the release check, the clean-up of the folder and
// the order of the long-lived data modules.

#include "shell/Inicializacao.h"

#include "core/RotinasDominio.h"
#include "shell/AjustesSessao.h"
#include "shell/DatasetsCompartilhados.h"
#include "shell/tests/ApoioPrincipal.h"

#include <QDir>
#include <QFile>

namespace {

using kv::test::BasePrincipalTest;

// The digits after r and after v are joined: r134.v10 gives 13410 and r0.v1 gives 1, because the
// leading zero is lost in the integer. A non-numeric version, a text without the r prefix or an
// empty text all give 0.
TEST(Release, TheNumberJoinsTheReleaseAndVersionDigits)
{
    const QPair<const char *, int> casos[] = {
        {"r134.v10.26.08.10", 13410}, {"r0.v1.26.01.01", 1}, {"r134.vX.26", 0}, {"134.10", 0}, {"", 0}};
    for (const auto &c : casos)
        EXPECT_EQ(kv::NumeroRelease(QString::fromLatin1(c.first)), c.second) << c.first;
    // The database of a new installation carries the program's number.
    EXPECT_EQ(kv::NumeroRelease(kv::ReleasePrograma()), 1);
}

class ReleaseTest : public BasePrincipalTest
{
};

// With the program at 13410, an equal release shows nothing and goes on. A higher or lower
// database release shows one message with both numbers and ends the start. The lowercase support
// login is warned about a newer database but goes on, while the capitalised form with an older
// database still ends.
TEST_F(ReleaseTest, ADifferentDatabaseReleaseNamesBothNumbersAndEndsTheStartExceptForSupport)
{
    struct Caso {
        int banco;
        const char *login;
        bool encerra;
        const char *texto;
    };
    const Caso casos[] = {
        {13410, "ana", false, nullptr},
        {13411, "ana", true,
         "Versão do banco de dados (13411) superior à versão da aplicação (13410). Para continuar atualize o Kelvora."},
        {13409, "ana", true,
         "Versão do Kelvora (13410) superior à versão do banco de dados (13409). Para continuar atualize o banco."},
        {13411, "kelvora", false,
         "Versão do banco de dados (13411) superior à versão da aplicação (13410). Para continuar atualize o Kelvora."},
        {13409, "Kelvora", true,
         "Versão do Kelvora (13410) superior à versão do banco de dados (13409). Para continuar atualize o banco."},
    };
    for (const Caso &c : casos) {
        // Each case writes its release into conf before the call, so the result does not depend on
        // the order of the cases.
        tdb.exec(QStringLiteral("update conf set confrelease = %1").arg(c.banco));
        LoginUsuario = QString::fromLatin1(c.login);
        kv::ModalScript script;
        // A result is queued only when a message is expected; in the other cases the test checks
        // that nothing is shown.
        if (c.texto)
            script.result(1);
        EXPECT_EQ(kv::ReleaseEncerraPrograma(QStringLiteral("r134.v10.26.08.10")), c.encerra) << c.banco << c.login;
        if (c.texto) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.texto));
            EXPECT_EQ(script.last().flags, 8);
        } else {
            EXPECT_TRUE(script.shown().empty());
        }
    }
}

// Only files ending in .MB in upper case are deleted: PDOXUSRS.MB and A.MB go, while dados.mb and
// conf.ini stay.
TEST(Inicio, OnlyTheEngineTemporaryFilesAreDeleted)
{
    QTemporaryDir pasta;
    for (const char *nome : {"PDOXUSRS.MB", "A.MB", "dados.mb", "conf.ini"}) {
        QFile f(pasta.filePath(QString::fromLatin1(nome)));
        f.open(QIODevice::WriteOnly);
    }
    kv::ApagaArquivosMB(pasta.path());
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("conf.ini"), QStringLiteral("dados.mb")}));
}

// Fifteen modules, with TDMFeriado first, TDMConf at index 4, TDMFaturamento right after TDMVen
// and TDMPVBuscaPro last.
TEST(Inicio, TheDataModulesComeInTheirFixedOrder)
{
    const QStringList &modulos = kv::ModulosDeDados();
    ASSERT_EQ(modulos.size(), 15);
    EXPECT_EQ(modulos.first(), QStringLiteral("TDMFeriado"));
    // The invoice datasets lend their header to the sales data module.
    EXPECT_EQ(modulos.indexOf(QStringLiteral("TDMFaturamento")), modulos.indexOf(QStringLiteral("TDMVen")) + 1);
    EXPECT_EQ(modulos.indexOf(QStringLiteral("TDMConf")), 4);
    EXPECT_EQ(modulos.last(), QStringLiteral("TDMPVBuscaPro"));
}

// PreparaModuloCentral creates CadastrosComp as a child of the given object, with its query on
// vuzov, and installs a reader returning the global FaturarEnderecoCadastro. The pointer is null
// again once that object is destroyed.
TEST(Inicio, TheCentralDataModuleCarriesTheSharedRegisterDatasetsAndTheSessionFlag)
{
    {
        QObject moduloCentral;
        kv::PreparaModuloCentral(moduloCentral);
        ASSERT_NE(kv::CadastrosComp, nullptr);
        EXPECT_EQ(kv::CadastrosComp->parent(), &moduloCentral);
        EXPECT_EQ(kv::CadastrosComp->QueryPar.Database(), vuzov);

        ASSERT_TRUE(kv::FaturarEnderecoCadastroSessao);
        for (bool valor : {true, false}) {
            FaturarEnderecoCadastro = valor;
            EXPECT_EQ(kv::FaturarEnderecoCadastroSessao(), valor);
        }
    }
    EXPECT_EQ(kv::CadastrosComp, nullptr);
    // Cleared here so later tests do not call a reader installed by this one.
    kv::FaturarEnderecoCadastroSessao = {};
}

} // namespace
