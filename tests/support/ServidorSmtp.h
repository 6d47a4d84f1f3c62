#pragma once
// A plain SMTP server on the loopback for tests of code that mails: it takes
// one connection, accepts every command, and records the commands and the
// message received after DATA (read them once the send returned).

#include "tests/support/ServidorTcp.h"

#include <QByteArray>
#include <QList>

namespace kv::test {

class ServidorSmtp
{
public:
    ServidorSmtp() : m_servidor([this](int fd) { atende(fd); }) {}

    int porta() const { return m_servidor.porta; }
    QList<QByteArray> comandos;
    QByteArray mensagem;

private:
    // One line without its CRLF; false when the peer went away.
    bool linha(int fd, QByteArray &saida)
    {
        saida.clear();
        char c;
        while (m_servidor.espera(fd, 10000) && ::recv(fd, &c, 1, 0) == 1) {
            if (c == '\n') {
                if (saida.endsWith('\r'))
                    saida.chop(1);
                return true;
            }
            saida += c;
        }
        return false;
    }
    void atende(int fd)
    {
        ServidorTcp::envia(fd, "220 teste ESMTP\r\n");
        QByteArray l;
        while (linha(fd, l)) {
            comandos << l;
            const QByteArray verbo = l.left(4).toUpper();
            if (verbo == "DATA") {
                ServidorTcp::envia(fd, "354 envie\r\n");
                while (linha(fd, l) && l != ".")
                    mensagem += (l.startsWith("..") ? l.mid(1) : l) + "\r\n";
                ServidorTcp::envia(fd, "250 aceita\r\n");
            } else if (verbo == "QUIT") {
                ServidorTcp::envia(fd, "221 tchau\r\n");
                return;
            } else {
                ServidorTcp::envia(fd, "250 ok\r\n");
            }
        }
    }

    ServidorTcp m_servidor;
};

} // namespace kv::test
