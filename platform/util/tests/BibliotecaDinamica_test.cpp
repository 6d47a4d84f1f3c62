// Run-time loading of a library: its entry points by name, a missing one
// with the caller's message, a missing library, and a bare name refused.
#include "platform/util/BibliotecaDinamica.h"

#include "platform/util/ERURoException.h"
#include "tests/support/QtPrinters.h"
#include "CaminhosTeste.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(BibliotecaDinamicaTest, EntryPointsResolveByNameAndAMissingOneRaisesTheCallersMessage)
{
    const QFileInfo arquivo(QStringLiteral(KV_TEST_BIBLIOTECA));
    kv::BibliotecaDinamica biblioteca(arquivo.absolutePath(), arquivo.fileName());
    EXPECT_EQ(biblioteca.Caminho(), arquivo.absoluteFilePath());
    using FnSoma = int (*)(int, int);
    const auto soma = biblioteca.Exige<FnSoma>("kv_teste_soma", QStringLiteral("Sem %1 em %2"));
    EXPECT_EQ(soma(2, 40), 42);
    EXPECT_EQ(biblioteca.Rotina("kv_nao_existe"), nullptr);
    try {
        biblioteca.Exige("kv_nao_existe", QStringLiteral("A biblioteca não tem a rotina %1 (%2)"));
        ADD_FAILURE() << "a missing entry point resolved";
    } catch (const ERURoException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("A biblioteca não tem a rotina kv_nao_existe (%1)").arg(arquivo.absoluteFilePath()));
    }
}

TEST(BibliotecaDinamicaTest, AMissingLibraryOrABareNameRaisesNamingThePath)
{
    try {
        kv::BibliotecaDinamica b(QStringLiteral("/tmp/kv_nao_existe"), QStringLiteral("InterfaceEpson.so"),
                                 QStringLiteral("Biblioteca %1 ausente: %2"));
        ADD_FAILURE() << "loaded a missing library";
    } catch (const ERURoException &e) {
        EXPECT_TRUE(e.message().startsWith("Biblioteca /tmp/kv_nao_existe/InterfaceEpson.so ausente: ")) << e.message().toStdString();
    }
    // A name without a folder would be looked for along the system's path.
    EXPECT_THROW(kv::BibliotecaDinamica(QString(), QStringLiteral("libc.so.6")), ERURoException);
    EXPECT_THROW(kv::BibliotecaDinamica(QStringLiteral("/tmp"), QString()), ERURoException);
}

} // namespace
