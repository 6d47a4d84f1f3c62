/*
 * Maps a printer port name to a device path, a file, or a print-server queue, and sends raw jobs
 * to a queue by running lp. ResolvePortaUsuario reads the settings text through
 * MapaPortasImpressoraHook and hands it to ResolvePortaMapa. EnviaJobFila checks the queue name
 * with FilaImpressaoValida before starting lp.
 */
#include "platform/device/PortasImpressao.h"

#include "platform/util/ERURoException.h"

#include <QDir>
#include <QProcess>

namespace kv {

std::function<QString()> MapaPortasImpressoraHook;

// The first matching line wins. Lines without '=' or starting with '=' are skipped, and trimmed()
// also drops a trailing '\r'. For example, "lpt1 = cups:balcao" with port "LPT1" gives FilaCups
// "balcao" with mapeada set. An unmapped "/dev/usb/lp0" gives Dispositivo, and an unmapped
// "balcao" gives FilaCups.
DestinoPorta ResolvePortaMapa(const QString &porta, const QString &mapa)
{
    const QString nome = porta.trimmed();
    for (const QString &linha : mapa.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype igual = linha.indexOf(u'=');
        if (igual <= 0 || linha.left(igual).trimmed().compare(nome, Qt::CaseInsensitive) != 0)
            continue;
        const QString alvo = linha.mid(igual + 1).trimmed();
        // The prefixes are case-sensitive: "CUPS:x" falls through to a device path of "CUPS:x".
        if (alvo.startsWith(QStringLiteral("cups:")))
            return {DestinoPorta::FilaCups, alvo.mid(5), true};
        if (alvo.startsWith(QStringLiteral("arquivo:")))
            return {DestinoPorta::Arquivo, alvo.mid(8), true};
        return {DestinoPorta::Dispositivo, alvo, true};
    }
    if (QDir::isAbsolutePath(nome))
        return {DestinoPorta::Dispositivo, nome};
    return {DestinoPorta::FilaCups, nome};
}

DestinoPorta ResolvePortaUsuario(const QString &porta)
{
    // With the hook unset the map text is empty, so only the two fallback rules apply.
    return ResolvePortaMapa(porta, MapaPortasImpressoraHook ? MapaPortasImpressoraHook() : QString());
}

bool FilaImpressaoValida(const QString &fila)
{
    // lp would read a leading '-' as one of its own options.
    return !fila.isEmpty() && !fila.startsWith(u'-');
}

void EnviaJobFila(const QString &fila, const QByteArray &dados)
{
    const QString prefixo = QStringLiteral("Não foi possível imprimir em ") + fila + QStringLiteral(": ");
    if (!FilaImpressaoValida(fila))
        throw ERURoException(prefixo + QStringLiteral("impressora inválida."));
    QProcess lp;
    // Started directly, never through a shell: the queue name is data.
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), fila, QStringLiteral("-o"), QStringLiteral("raw")});
    // Waits 10 s for lp to start; a failure here means lp could not be run.
    if (!lp.waitForStarted(10000))
        throw ERURoException(prefixo + QStringLiteral("o programa lp não foi encontrado."));
    lp.write(dados);
    // Closing stdin gives lp end of input, so it submits the job.
    lp.closeWriteChannel();
    // A 60 s timeout, a crash and a nonzero exit are all refusals. lp's stderr becomes the
    // message, and kill stops an lp that is still running.
    if (!lp.waitForFinished(60000) || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString erro = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        lp.kill();
        lp.waitForFinished(1000);
        throw ERURoException(prefixo + (erro.isEmpty() ? QStringLiteral("o servidor de impressão não respondeu.") : erro));
    }
}

} // namespace kv
