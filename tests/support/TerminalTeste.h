#pragma once
// A pseudo-terminal standing for a serial port in tests: the code under test
// opens `Caminho()` as its serial port, and a thread of the test reads the
// other end into a buffer as the bytes arrive, so a long write never stalls
// on a full terminal buffer.
//
// It also plays a printer at the far end: a script of steps, each the bytes
// it waits for and the answer it then writes back, in one or several
// blocks, at once or a byte at a time (a slow line), or nothing at all (a
// silent printer). NAK, error replies and status bytes with the paper-out
// bit are answers like any other, in the protocol of the driver under test.
// `Desliga` is a power loss: what arrives is still recorded but nothing is
// answered and the script waits; `Liga` brings the printer back with its
// state (an open coupon stays open) and the script goes on. Every byte
// received is kept, so a test compares a whole command stream with a golden
// file.
//
//     kv::test::TerminalTeste impressora;
//     impressora.Responde("\x1B\x13", {"\x06", "\x00\x00"}, 50);  // two blocks, 50 ms apart

#include <QByteArray>
#include <QString>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kv::test {

class TerminalTeste
{
public:
    // One exchange of the script.
    struct Passo {
        QByteArray espera;              // bytes that end a command (matched at the end of what came)
        std::vector<QByteArray> blocos;  // the answer; none: the printer stays silent
        int pausaEntreBlocosMs = 0;
        int pausaEntreBytesMs = 0;  // above 0: the answer trickles a byte at a time
    };

    static constexpr char NAK = 0x15;
    static constexpr char ACK = 0x06;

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
        m_leitor = std::thread([this] { ler(); });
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
    // Everything received so far.
    QByteArray Recebido() const
    {
        std::lock_guard trava(m_mutex);
        return m_recebido;
    }

    void Script(Passo passo)
    {
        std::lock_guard trava(m_mutex);
        m_script.push_back(std::move(passo));
    }
    void Responde(const QByteArray &espera, std::vector<QByteArray> blocos, int pausaEntreBlocosMs = 0)
    {
        Script({espera, std::move(blocos), pausaEntreBlocosMs, 0});
    }
    // Writes the bytes to the line now, unasked (bytes already waiting when
    // the driver reads).
    void Envia(const QByteArray &bytes) { escrever(bytes, 0); }
    // Each block of an answer passes through `ajusta` with the command it
    // answers (what came since the last answer): a printer that echoes the
    // command's sequence number in its answer.
    void AjustaRespostas(std::function<QByteArray(const QByteArray &comando, const QByteArray &bloco)> ajusta)
    {
        std::lock_guard trava(m_mutex);
        m_ajusta = std::move(ajusta);
    }

    void Desliga() { m_desligada = true; }
    void Liga()
    {
        std::lock_guard trava(m_mutex);
        m_desdeResposta.clear();
        m_desligada = false;
    }
    // Script steps not reached yet.
    int PassosRestantes() const
    {
        std::lock_guard trava(m_mutex);
        return int(m_script.size());
    }

private:
    void ler()
    {
        char buffer[4096];
        pollfd p{m_mestre, POLLIN, 0};
        while (!m_fim) {
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
                continue;
            const ssize_t n = ::read(m_mestre, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            Passo passo;
            QByteArray comando;
            std::function<QByteArray(const QByteArray &, const QByteArray &)> ajusta;
            bool responde = false;
            {
                std::lock_guard trava(m_mutex);
                m_recebido.append(buffer, n);
                if (m_desligada)
                    continue;
                m_desdeResposta.append(buffer, n);
                if (!m_script.empty() && m_desdeResposta.endsWith(m_script.front().espera)) {
                    passo = std::move(m_script.front());
                    m_script.pop_front();
                    comando = m_desdeResposta;
                    ajusta = m_ajusta;
                    m_desdeResposta.clear();
                    responde = true;
                }
            }
            if (!responde)
                continue;
            for (size_t i = 0; i < passo.blocos.size() && !m_fim; ++i) {
                if (i > 0 && passo.pausaEntreBlocosMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(passo.pausaEntreBlocosMs));
                escrever(ajusta ? ajusta(comando, passo.blocos[i]) : passo.blocos[i], passo.pausaEntreBytesMs);
            }
        }
    }
    void escrever(const QByteArray &bytes, int pausaEntreBytesMs)
    {
        if (pausaEntreBytesMs <= 0) {
            (void)!::write(m_mestre, bytes.constData(), size_t(bytes.size()));
            return;
        }
        for (qsizetype i = 0; i < bytes.size() && !m_fim; ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(pausaEntreBytesMs));
            (void)!::write(m_mestre, bytes.constData() + i, 1);
        }
    }

    int m_mestre = -1;
    int m_escravo = -1;
    QString m_caminho;
    std::thread m_leitor;
    std::atomic<bool> m_fim{false};
    std::atomic<bool> m_desligada{false};
    mutable std::mutex m_mutex;
    QByteArray m_recebido;
    QByteArray m_desdeResposta;
    std::deque<Passo> m_script;
    std::function<QByteArray(const QByteArray &, const QByteArray &)> m_ajusta;
};

} // namespace kv::test
