/*
 * Sends an import command to a TCP server and feeds each text line of its reply to a callback
 * until a line reading "fim". ComandoImportacaoPC picks the command, EnderecoImportacaoPC reads
 * the server and an optional port from the settings, and ExecutaImportacaoPC drives the exchange
 * in a local event loop with a time-out that restarts on each arrival. Lines are cut at
 * kLinhaMaximaImportacao bytes; any end other than "fim" raises an Exception with the first reason
 * recorded.
 */
#include "fiscal/files/importpc/ClienteImportacao.h"

#include "platform/db/Exceptions.h"

#include <QEventLoop>
#include <QSettings>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>

namespace kv::fiscal {

namespace {

// UTF-8 when the bytes are, else one byte per character.
QString Texto(const QByteArray &bytes)
{
    // A decode error falls back to Latin-1, which accepts any byte sequence.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : texto;
}

} // namespace

ComandoImportacao ComandoImportacaoPC(int escolha)
{
    static const char *const nomes[] = {"ImportarCliente", "ImportarProduto", "ImportarPreco2", "ImportarPreco2",
                                        "ImportarEstoque"};
    // Out-of-range choices clamp to the ends: -1 takes the first name and 7 the last. Indexes 2
    // and 3 share a name and differ only in the second line sent.
    const int i = qBound(0, escolha, 4);
    return {QString::fromLatin1(nomes[i]), i == 3 ? QStringLiteral("73") : QStringLiteral("69")};
}

EnderecoImportacao EnderecoImportacaoPC()
{
    const QString texto = QSettings(QStringLiteral("Kelvora"), QStringLiteral("Kelvora"))
                              .value(QStringLiteral("ServidorImportacaoPC"))
                              .toString()
                              .trimmed();
    if (texto.isEmpty())
        throw Exception(QStringLiteral("O endereço do servidor de importação (ServidorImportacaoPC) não está "
                                       "configurado."));
    EnderecoImportacao e;
    e.servidor = texto;
    // A port is split off only when the text has exactly one colon, and not at its start:
    // "srv:9000" gives server "srv" and port 9000, while "::1" stays whole and keeps e.porta's
    // default.
    const qsizetype doisPontos = texto.lastIndexOf(u':');
    if (doisPontos > 0 && texto.count(u':') == 1) {
        bool ok = false;
        const uint porta = texto.mid(doisPontos + 1).toUInt(&ok);
        // A non-number, 0 or anything above 65535 raises instead of connecting.
        if (!ok || porta == 0 || porta > 65535)
            throw Exception(QStringLiteral("A porta do servidor de importação \"%1\" não é válida.").arg(texto));
        e.servidor = texto.left(doisPontos);
        e.porta = quint16(porta);
    }
    return e;
}

void ExecutaImportacaoPC(const EnderecoImportacao &endereco, const ComandoImportacao &comando,
                         const TrocaImportacao &troca)
{
    QTcpSocket socket;
    QEventLoop laco;
    QTimer relogio;
    relogio.setSingleShot(true);
    QByteArray pendente;
    bool descartando = false;  // the rest of a line cut at the bound
    bool fim = false;
    QString erro;

    auto encerra = [&](const QString &motivo) {
        // Only the first reason is kept, and none once "fim" has arrived, so a close after the end
        // is no error.
        if (erro.isEmpty() && !fim)
            erro = motivo;
        laco.quit();
    };
    auto linha = [&](const QByteArray &bytes) {
        if (bytes == "fim") {
            fim = true;
            laco.quit();
        } else if (!bytes.isEmpty() && troca.Linha) {
            troca.Linha(Texto(bytes));
        }
    };
    QObject::connect(&socket, &QTcpSocket::connected, [&] {
        if (troca.Conectado)
            troca.Conectado();
        // The command name and the list go out as two CR LF lines in UTF-8.
        socket.write((comando.nome + QStringLiteral("\r\n") + comando.lista + QStringLiteral("\r\n")).toUtf8());
        relogio.start(troca.TempoLimiteMs);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
        // Restarting on each arrival makes the limit an idle time, not a total.
        relogio.start(troca.TempoLimiteMs);
        while (!fim && socket.bytesAvailable() > 0) {
            // At most one bound's worth waits for its line end.
            pendente += socket.read(kLinhaMaximaImportacao + 2 - pendente.size());
            qsizetype lf;
            while (!fim && (lf = pendente.indexOf('\n')) >= 0) {
                QByteArray bytes = pendente.left(lf);
                pendente.remove(0, lf + 1);
                // Both CR LF and bare LF endings work; a line longer than the bound is cut to it.
                if (bytes.endsWith('\r'))
                    bytes.chop(1);
                // The first line end after a cut line only ends the discarding; that fragment is
                // dropped.
                if (descartando)
                    descartando = false;
                else
                    linha(bytes.left(kLinhaMaximaImportacao));
            }
            // With no line end within the bound, the first kLinhaMaximaImportacao bytes go out as
            // a line and the rest is dropped up to the next LF.
            if (!fim && pendente.size() > kLinhaMaximaImportacao) {
                if (!descartando)
                    linha(pendente.left(kLinhaMaximaImportacao));
                descartando = true;
                pendente.clear();
            }
        }
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&](QAbstractSocket::SocketError e) {
        encerra(e == QAbstractSocket::RemoteHostClosedError
                    ? QStringLiteral("A conexão com o servidor de importação foi encerrada antes do fim.")
                    : QStringLiteral("Erro na conexão com o servidor de importação %1:%2: %3")
                          .arg(endereco.servidor)
                          .arg(endereco.porta)
                          .arg(socket.errorString()));
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] {
        encerra(QStringLiteral("A conexão com o servidor de importação foi encerrada antes do fim."));
    });
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        encerra(QStringLiteral("O servidor de importação não respondeu em %1 segundos.").arg(troca.TempoLimiteMs / 1000));
    });

    // The time-out also bounds the connection's set-up.
    relogio.start(troca.TempoLimiteMs);
    socket.connectToHost(endereco.servidor, endereco.porta);
    // A failure reported during connectToHost has already set erro, so the loop is skipped.
    if (erro.isEmpty())
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    relogio.stop();
    // Dropping every connection first keeps the lambdas, which hold references to these locals,
    // from running during teardown.
    socket.disconnect();
    if (socket.state() == QAbstractSocket::ConnectedState) {
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(1000);
    }
    socket.abort();
    if (!fim)
        throw Exception(erro);
}

} // namespace kv::fiscal
