#pragma once
// A TCP server on the loopback for tests of code that blocks its thread
// while talking (a backup agent, a mail server, a card-payment service): the
// dialogue runs on the server's own thread. It serves one connection, or
// `conexoes` in turn for clients that reconnect; `atende` gets each accepted
// socket and closes nothing; the server closes it afterwards.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace kv::test {

class ServidorTcp
{
public:
    explicit ServidorTcp(std::function<void(int fd)> atende, int conexoes = 1) : m_atende(std::move(atende))
    {
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_escuta, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco);
        ::listen(m_escuta, 1);
        socklen_t tamanho = sizeof endereco;
        ::getsockname(m_escuta, reinterpret_cast<sockaddr *>(&endereco), &tamanho);
        porta = ntohs(endereco.sin_port);
        m_linha = std::thread([this, conexoes] {
            for (int i = 0; i < conexoes; ++i) {
                if (!espera(m_escuta, 10000))
                    return;
                const int fd = ::accept(m_escuta, nullptr, nullptr);
                m_atende(fd);
                ::close(fd);
                ++m_atendidas;
            }
            m_atendido = true;
        });
    }
    ~ServidorTcp()
    {
        m_fim = true;
        m_linha.join();
        ::close(m_escuta);
    }

    // Connections served and closed so far.
    int atendidas() const { return m_atendidas; }

    // Waits up to `ms` milliseconds for every dialogue to end: a client that
    // connected, wrote and closed may still wait in the queue when the test
    // is done with it, and the destructor does not accept it any more.
    bool aguardaAtendimento(int ms) const
    {
        for (int passado = 0; passado < ms && !m_atendido; passado += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_atendido;
    }

    // Waits for input on fd up to `ms` milliseconds; false at the time-out
    // or when the server is being destroyed.
    bool espera(int fd, int ms) const
    {
        pollfd p{fd, POLLIN, 0};
        for (int passado = 0; passado < ms && !m_fim; passado += 50)
            if (::poll(&p, 1, 50) > 0)
                return true;
        return false;
    }
    static void envia(int fd, const char *texto, size_t tamanho)
    {
        ::send(fd, texto, tamanho, MSG_NOSIGNAL);
    }
    static void envia(int fd, const char *texto) { envia(fd, texto, std::strlen(texto)); }

    // A loopback port where nothing listens (bound, then released).
    static int portaFechada()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco);
        socklen_t tamanho = sizeof endereco;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&endereco), &tamanho);
        ::close(fd);
        return ntohs(endereco.sin_port);
    }

    int porta = 0;

private:
    std::function<void(int)> m_atende;
    std::atomic<bool> m_fim{false};
    std::atomic<bool> m_atendido{false};
    std::atomic<int> m_atendidas{0};
    int m_escuta = -1;
    std::thread m_linha;
};

} // namespace kv::test
