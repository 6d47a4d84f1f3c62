// 5,000 labels sent one job each (as the label printing sends a row) to a
// local TCP printer with no pause between bytes, against writing the same
// bytes on a bare socket. Prints labels per second of each and their ratio:
// what the component (items, logging, the command list, line breaks) adds
// to the transport.
#include "printing/labels/TRURoETQ.h"

#include "platform/device/TRURoDevice.h"
#include "tests/support/ServidorTcp.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>

namespace {

constexpr int kEtiquetas = 5000;

void etiqueta(TRURoETQ &etq, int n)
{
    etq.IniciarEtiqueta();
    etq.ImprimirTexto(orNormal, 0, 30, 30, 20, 20, QStringLiteral("PRODUTO %1 - CAIXA 12 UN").arg(n));
    etq.ImprimirTexto(orNormal, 0, 20, 20, 60, 20, QStringLiteral("R$ 12,34"));
    etq.ImprimirBarras(orNormal, QStringLiteral("E"), QStringLiteral("3"), QStringLiteral("2"), 100, 20,
                       QStringLiteral("7891234567895"), 100, becSIM);
    etq.ImprimirCaixa(10, 10, 500, 250, 3, 3);
    etq.Imprimir(1, 0);
}

// A sink that reads until the client closes and counts the bytes.
class Sumidouro
{
public:
    Sumidouro()
        : servidor([this](int fd) {
              char buffer[65536];
              ssize_t n;
              while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                  bytes += n;
          })
    {
    }
    std::atomic<qint64> bytes{0};
    kv::test::ServidorTcp servidor;
};

double segundosDesde(std::chrono::steady_clock::time_point inicio)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    // The bytes of each job, from a run to a file.
    QTemporaryDir pasta;
    QList<QByteArray> jobs;
    {
        TRURoETQ etq;
        etq.SetModelo(etqZPLII);
        const QString arquivo = pasta.filePath("job.prn");
        for (int n = 0; n < kEtiquetas; ++n) {
            etq.SetPorta(arquivo);
            etiqueta(etq, n);
            etq.Desativar();
            QFile f(arquivo);
            f.open(QIODevice::ReadOnly);
            jobs << f.readAll();
        }
    }

    double componente = 0;
    qint64 recebidoComponente = 0;
    {
        Sumidouro sumidouro;
        TRURoETQ etq;
        etq.SetModelo(etqZPLII);
        etq.SetPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(sumidouro.servidor.porta));
        const auto inicio = std::chrono::steady_clock::now();
        etq.Ativar();
        for (int n = 0; n < kEtiquetas; ++n)
            etiqueta(etq, n);
        etq.Desativar();
        sumidouro.servidor.aguardaAtendimento(60000);
        componente = segundosDesde(inicio);
        recebidoComponente = sumidouro.bytes;
    }

    double socket = 0;
    qint64 recebidoSocket = 0;
    {
        Sumidouro sumidouro;
        QTcpSocket s;
        const auto inicio = std::chrono::steady_clock::now();
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(sumidouro.servidor.porta));
        s.waitForConnected(3000);
        for (const QByteArray &job : jobs) {
            s.write(job);
            while (s.bytesToWrite() > 0)
                s.waitForBytesWritten(3000);
        }
        s.disconnectFromHost();
        if (s.state() != QAbstractSocket::UnconnectedState)
            s.waitForDisconnected(3000);
        sumidouro.servidor.aguardaAtendimento(60000);
        socket = segundosDesde(inicio);
        recebidoSocket = sumidouro.bytes;
    }

    std::printf("labels sent: %d, bytes: %lld (component) and %lld (socket)\n", kEtiquetas,
                static_cast<long long>(recebidoComponente), static_cast<long long>(recebidoSocket));
    std::printf("component: %.0f labels/s; bare socket: %.0f labels/s; ratio socket/component: %.2f\n",
                kEtiquetas / componente, kEtiquetas / socket, componente / socket);
    return recebidoComponente == recebidoSocket ? 0 : 1;
}
