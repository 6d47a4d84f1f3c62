/*
 * Appending lines to a text file: each line ends with CR LF and is encoded as UTF-8, and a path
 * that cannot be opened gives false instead of an exception.
 */
#include "platform/util/ArquivoTexto.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ArquivoTexto, LinesAreAppendedWithCrLfAndAFailureIsReportedNotRaised)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("log.txt");
    EXPECT_TRUE(kv::acrescentarLinhaArquivo(arquivo, QStringLiteral("um")));
    EXPECT_TRUE(kv::acrescentarLinhaArquivo(arquivo, QStringLiteral("ação")));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("um\r\na\xc3\xa7\xc3\xa3o\r\n"));

    // The folders are not created, so a missing folder and an empty name both fail.
    EXPECT_FALSE(kv::acrescentarLinhaArquivo(pasta.filePath("nao/existe/log.txt"), QStringLiteral("x")));
    EXPECT_FALSE(kv::acrescentarLinhaArquivo(QString(), QStringLiteral("x")));
}

} // namespace
