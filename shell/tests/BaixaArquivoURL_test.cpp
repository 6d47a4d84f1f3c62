/*
 * Tests BaixaArquivoURL against a local HTTP server. A 200 response writes its body to the target
 * file and returns true. A 404, a malformed URL or a target in a missing folder each return false,
 * and the 404 leaves no file behind.
 */
#include "shell/BaixaArquivoURL.h"

#include "tests/support/ServidorHttp.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using kv::test::ServidorHttp;

namespace {

QByteArray conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    // An absent or unreadable file reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(BaixaArquivoURL, WritesTheBodyAndTurnsEveryFailureIntoFalse)
{
    QTemporaryDir pasta;
    const QString destino = pasta.filePath(QStringLiteral("baixado.txt"));

    ServidorHttp ok(200, "conteudo do arquivo");
    EXPECT_TRUE(BaixaArquivoURL(ok.endereco("/arquivo.txt"), destino));
    EXPECT_EQ(conteudo(destino), "conteudo do arquivo");

    ServidorHttp ausente(404, "nao ha");
    EXPECT_FALSE(BaixaArquivoURL(ausente.endereco("/nada.txt"), pasta.filePath(QStringLiteral("404.txt"))));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("404.txt"))));

    EXPECT_FALSE(BaixaArquivoURL(QStringLiteral("sem esquema"), destino));
    EXPECT_FALSE(BaixaArquivoURL(ok.endereco("/arquivo.txt"), pasta.filePath(QStringLiteral("falta/pasta/x.txt"))));
}

} // namespace
