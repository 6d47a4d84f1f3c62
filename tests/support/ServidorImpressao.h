#pragma once
// A private print server for the printing tests: its own cupsd with one raw
// queue whose test backend records every job it receives (arguments and
// bytes) in a folder the test reads. CUPS_SERVER points at it while it
// lives; the destructor stops the daemon and removes its folder, also when
// the test failed.
//
// What wastes a day when setting one up:
// - cupsd refuses "User root": running as root, the configuration names the
//   account lp, which runs the backends; its folders live in a fresh
//   mktemp -d folder with mode 755 so lp can reach them, never under the
//   checkout, which lp may not be able to enter.
// - A raw queue with a file: device reports every job as printed and writes
//   nothing (file devices are off by default): use a test backend.
// - The backend runs as lp with an empty environment: it may only write
//   where lp can, and must rename its output into place so a reader never
//   sees half a job.
// - Qt reads the print server's address once, when it first lists the
//   printers: set CUPS_SERVER before any printer is touched in the process.

#include <QByteArray>
#include <QString>

#include <optional>

class QProcess;

namespace kv::test {

class ServidorImpressao
{
public:
    ServidorImpressao();
    ~ServidorImpressao();
    ServidorImpressao(const ServidorImpressao &) = delete;
    ServidorImpressao &operator=(const ServidorImpressao &) = delete;

    // False when the daemon did not come up; Erro() says why.
    bool Ativo() const { return m_ativo; }
    QString Erro() const { return m_erro; }
    QString Fila() const { return QStringLiteral("kvteste"); }
    QString Socket() const;

    struct Job {
        QString usuario;
        QString titulo;
        int copias = 0;
        QString opcoes;
        QByteArray dados;
    };
    // The job of that number (1 is the first of this server), waiting at
    // most the time given for the backend to record it.
    std::optional<Job> AguardaJob(int numero, int limiteMs = 20000) const;

private:
    bool inicia();

    QString m_pasta;
    QProcess *m_cupsd = nullptr;
    QByteArray m_cupsServerAnterior;
    bool m_tinhaCupsServer = false;
    bool m_ativo = false;
    QString m_erro;
};

} // namespace kv::test
