#pragma once
// A pseudo-terminal standing for a serial port in tests: the code under test
// opens `Caminho()` as its serial port, and a thread of the test reads the
// other end into a buffer as the bytes arrive, so a long write never stalls
// on a full terminal buffer.

#include <QByteArray>
#include <QString>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace kv::test {

class TerminalTeste
{
public:
    TerminalTeste()
    {
        char nome[128] = {};
        if (::openpty(&m_mestre, &m_escravo, nome, nullptr, nullptr) != 0)
            return;
        m_caminho = QString::fromLocal8Bit(nome);
        termios t{};
        ::tcgetattr(m_escravo, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_escravo, TCSANOW, &t);
        m_leitor = std::thread([this] {
            char buffer[4096];
            pollfd p{m_mestre, POLLIN, 0};
            while (!m_fim) {
                if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
                    continue;
                const ssize_t n = ::read(m_mestre, buffer, sizeof buffer);
                if (n > 0) {
                    std::lock_guard trava(m_mutex);
                    m_recebido.append(buffer, n);
                }
            }
        });
    }
    ~TerminalTeste()
    {
        m_fim = true;
        if (m_leitor.joinable())
            m_leitor.join();
        if (m_mestre >= 0)
            ::close(m_mestre);
        if (m_escravo >= 0)
            ::close(m_escravo);
    }
    TerminalTeste(const TerminalTeste &) = delete;
    TerminalTeste &operator=(const TerminalTeste &) = delete;

    bool Ativo() const { return !m_caminho.isEmpty(); }
    QString Caminho() const { return m_caminho; }

    // What arrived, once it holds at least `tamanho` bytes or the time is up.
    QByteArray Recebido(qsizetype tamanho, int limiteMs = 5000) const
    {
        const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(limiteMs);
        for (;;) {
            {
                std::lock_guard trava(m_mutex);
                if (m_recebido.size() >= tamanho || std::chrono::steady_clock::now() >= fim)
                    return m_recebido;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    int m_mestre = -1;
    int m_escravo = -1;
    QString m_caminho;
    std::thread m_leitor;
    std::atomic<bool> m_fim{false};
    mutable std::mutex m_mutex;
    QByteArray m_recebido;
};

} // namespace kv::test
