#include "shell/BaixaArquivoURL.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QByteArray conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A one-shot HTTP server on the loopback that answers every request with the
// given status and body.
class ServidorHttp
{
public:
    ServidorHttp(int status, QByteArray corpo) : m_status(status), m_corpo(std::move(corpo))
    {
        m_servidor.listen(QHostAddress::LocalHost);
        QObject::connect(&m_servidor, &QTcpServer::newConnection, [this] {
            QTcpSocket *s = m_servidor.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                if (!s->readAll().contains("\r\n\r\n"))
                    return;
                s->write("HTTP/1.1 " + QByteArray::number(m_status) + " X\r\nContent-Length: "
                         + QByteArray::number(m_corpo.size()) + "\r\nConnection: close\r\n\r\n" + m_corpo);
                s->disconnectFromHost();
            });
        });
    }
    QString endereco(const char *caminho) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_servidor.serverPort()).arg(QLatin1String(caminho));
    }

private:
    QTcpServer m_servidor;
    int m_status;
    QByteArray m_corpo;
};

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
