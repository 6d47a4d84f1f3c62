/*
 * Tests the fixed-width file writer: written lines replace any older content of the file and come
 * out as Windows-1252 bytes, each followed by CR LF. A path whose folder cannot take the file
 * raises an error that names the path.
 */
#include "fiscal/files/CamposFixos.h"

#include "platform/db/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv::fiscal;

namespace {

TEST(CamposFixosArquivo, WritesWindows1252WithCrLfAndReplacesTheFile)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("a.txt"));
    {
        QFile velho(caminho);
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        // The old content is longer than the new one, so any leftover tail would show up in the
        // byte comparison below.
        velho.write("a longer old content that must go away");
    }
    ArquivoFixo a(caminho);
    a.Linha(QStringLiteral("AÇÃO"));
    a.Linha(QStringLiteral("2"));
    a.Fecha();
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("A\xC7\xC3O\r\n2\r\n"));
}

TEST(CamposFixosArquivo, AFolderThatCannotTakeTheFileRaisesWithItsName)
{
    try {
        ArquivoFixo a(QStringLiteral("/nonexistent-folder/x.txt"));
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("/nonexistent-folder/x.txt")));
    }
}

} // namespace
