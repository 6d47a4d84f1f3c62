#pragma once
// A one-shot HTTP server on the loopback for tests of code that downloads:
// every request gets the given status, content type (none when empty) and
// body, and the connection is closed.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace kv::test {

class ServidorHttp
{
public:
    ServidorHttp(int status, QByteArray corpo, QByteArray tipo = {})
        : m_status(status), m_corpo(std::move(corpo)), m_tipo(std::move(tipo))
    {
        m_servidor.listen(QHostAddress::LocalHost);
        QObject::connect(&m_servidor, &QTcpServer::newConnection, [this] {
            QTcpSocket *s = m_servidor.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                if (!s->readAll().contains("\r\n\r\n"))
                    return;
                QByteArray cabecalho = "HTTP/1.1 " + QByteArray::number(m_status) + " X\r\n";
                if (!m_tipo.isEmpty())
                    cabecalho += "Content-Type: " + m_tipo + "\r\n";
                s->write(cabecalho + "Content-Length: " + QByteArray::number(m_corpo.size())
                         + "\r\nConnection: close\r\n\r\n" + m_corpo);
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
    QByteArray m_tipo;
};

} // namespace kv::test
