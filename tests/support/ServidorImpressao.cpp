/*
 * Runs a private cupsd from a fresh temporary folder holding its configuration, spool, logs and a
 * shell backend, then points CUPS_SERVER at its socket. inicia writes the files, starts the daemon
 * and polls lpstat until the queue answers. AguardaJob reads the files the backend leaves per job.
 * The destructor stops the daemon, restores CUPS_SERVER and deletes the folder, whatever point
 * inicia reached.
 */
#include "tests/support/ServidorImpressao.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <unistd.h>

namespace kv::test {

namespace {

// Truncates and writes the whole content. It returns false on an open failure or a short write.
// Permissions are set after closing, and only when some were asked for.
bool grava(const QString &caminho, const QByteArray &conteudo, QFile::Permissions permissoes = {})
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size())
        return false;
    f.close();
    return permissoes ? f.setPermissions(permissoes) : true;
}

// Polls for a condition the daemon or its backend fulfils; bounded, so a
// broken server fails the test instead of hanging it.
template <typename F>
bool aguarda(F condicao, int limiteMs)
{
    QDeadlineTimer prazo(limiteMs);
    while (!prazo.hasExpired()) {
        if (condicao())
            return true;
        QThread::msleep(20);
    }
    // One last check after the deadline, so a condition met during the final 20 ms sleep still
    // counts: with 100 ms this makes about five polls plus this one.
    return condicao();
}

} // namespace

ServidorImpressao::ServidorImpressao()
{
    // Whether the variable was set is kept apart from its value, because set-but-empty and unset
    // differ; the destructor restores whichever it was.
    m_tinhaCupsServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_cupsServerAnterior = qgetenv("CUPS_SERVER");
    m_ativo = inicia();
}

QString ServidorImpressao::Socket() const
{
    return m_pasta + QStringLiteral("/cups.sock");
}

bool ServidorImpressao::inicia()
{
    // mkdtemp replaces the XXXXXX in the buffer itself, so modelo then holds the created path.
    QByteArray modelo("/tmp/kv-cups.XXXXXX");
    if (!mkdtemp(modelo.data())) {
        m_erro = QStringLiteral("mkdtemp falhou");
        return false;
    }
    m_pasta = QString::fromLocal8Bit(modelo);
    const QDir d(m_pasta);
    // mkdtemp creates the folder readable by its owner only; this opens it for traversal by other
    // accounts.
    QFile::setPermissions(m_pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                       | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const char *sub : {"conf", "spool/tmp", "cache", "state", "log", "bin/backend", "jobs"})
        d.mkpath(QString::fromLatin1(sub));
    // The backend runs as lp and writes here.
    QFile::setPermissions(d.filePath("jobs"), QFile::Permissions(0x7777));
    // ServerBin points at this folder, so the system daemon and notifier helpers are linked in
    // beside the test backend.
    QFile::link(QStringLiteral("/usr/lib/cups/daemon"), d.filePath("bin/daemon"));
    QFile::link(QStringLiteral("/usr/lib/cups/notifier"), d.filePath("bin/notifier"));

    const QByteArray jobs = d.filePath("jobs").toLocal8Bit();
    // With no arguments the script lists its device. For a job, $1 is the job id, $2 to $5 go to
    // the .args file in order, and $6 is an optional file, else stdin. The .args file is renamed
    // into place last, so its presence means .data is complete.
    const QByteArray backend =
        "#!/bin/sh\n"
        "# Test backend: records each job's arguments and bytes.\n"
        "if [ $# -eq 0 ]; then echo 'direct kvteste \"Unknown\" \"Kelvora test backend\"'; exit 0; fi\n"
        "umask 022\n"
        "saida=" + jobs + "/job-$1\n"
        "if [ -n \"$6\" ]; then cat \"$6\" > \"$saida.tmp\"; else cat > \"$saida.tmp\"; fi\n"
        "printf '%s\\n' \"$2\" \"$3\" \"$4\" \"$5\" > \"$saida.args.tmp\"\n"
        "mv \"$saida.tmp\" \"$saida.data\" && mv \"$saida.args.tmp\" \"$saida.args\"\n";
    const QFile::Permissions exec755(0x7555 | QFile::WriteOwner);
    if (!grava(d.filePath("bin/backend/kvteste"), backend, exec755)) {
        m_erro = QStringLiteral("não foi possível gravar o backend");
        return false;
    }
    const QByteArray pasta = m_pasta.toLocal8Bit();
    QByteArray arquivos = "ServerRoot " + pasta + "/conf\nRequestRoot " + pasta + "/spool\nTempDir " + pasta
                          + "/spool/tmp\nCacheDir " + pasta + "/cache\nStateDir " + pasta + "/state\nServerBin " + pasta
                          + "/bin\nDataDir /usr/share/cups\nAccessLog " + pasta + "/log/access_log\nErrorLog " + pasta
                          + "/log/error_log\nPageLog " + pasta + "/log/page_log\n";
    if (geteuid() == 0)
        arquivos += "User lp\nGroup lp\n";
    const QByteArray servidor = "LogLevel warn\nListen " + pasta
                                + "/cups.sock\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
                                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n";
    const QByteArray impressoras =
        "<Printer kvteste>\nInfo Kelvora\nState Idle\nAccepting Yes\nDeviceURI kvteste:/\n</Printer>\n";
    if (!grava(d.filePath("conf/cups-files.conf"), arquivos) || !grava(d.filePath("conf/cupsd.conf"), servidor)
        || !grava(d.filePath("conf/printers.conf"), impressoras)) {
        m_erro = QStringLiteral("não foi possível gravar a configuração");
        return false;
    }
    m_cupsd = new QProcess;
    m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd->setStandardOutputFile(d.filePath("log/cupsd.out"));
    // A test that crashes takes its daemon with it.
    m_cupsd->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -f keeps cupsd in the foreground as a child, so QProcess can track and terminate it.
    m_cupsd->start(QStringLiteral("/usr/sbin/cupsd"), {QStringLiteral("-f"), QStringLiteral("-c"),
                                                       d.filePath("conf/cupsd.conf"), QStringLiteral("-s"),
                                                       d.filePath("conf/cups-files.conf")});
    if (!m_cupsd->waitForStarted(5000)) {
        m_erro = QStringLiteral("cupsd não iniciou: ") + m_cupsd->errorString();
        return false;
    }
    // Set before polling, so lpstat asks this daemon and not another one.
    qputenv("CUPS_SERVER", Socket().toLocal8Bit());
    const bool pronto = aguarda(
        [this] {
            // A daemon that exited ends the wait early; the check after the wait tells that case
            // from readiness.
            if (m_cupsd->state() != QProcess::Running)
                return true;
            QProcess lpstat;
            lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), Fila()});
            return lpstat.waitForFinished(3000) && lpstat.exitCode() == 0;
        },
        10000);
    if (!pronto || m_cupsd->state() != QProcess::Running) {
        QFile log(d.filePath("log/error_log"));
        log.open(QIODevice::ReadOnly);
        // Only the log's last 2000 bytes go into the message.
        m_erro = QStringLiteral("cupsd não respondeu: ") + QString::fromLocal8Bit(log.readAll().right(2000));
        return false;
    }
    return true;
}

ServidorImpressao::~ServidorImpressao()
{
    // m_cupsd stays null when inicia failed before starting the daemon. Otherwise SIGTERM gets 5 s
    // before a kill.
    if (m_cupsd) {
        if (m_cupsd->state() != QProcess::NotRunning) {
            m_cupsd->terminate();
            if (!m_cupsd->waitForFinished(5000)) {
                m_cupsd->kill();
                m_cupsd->waitForFinished(2000);
            }
        }
        delete m_cupsd;
    }
    if (m_tinhaCupsServer)
        qputenv("CUPS_SERVER", m_cupsServerAnterior);
    else
        qunsetenv("CUPS_SERVER");
    // Empty only when mkdtemp failed, so there is no folder to remove.
    if (!m_pasta.isEmpty())
        QDir(m_pasta).removeRecursively();
}

std::optional<ServidorImpressao::Job> ServidorImpressao::AguardaJob(int numero, int limiteMs) const
{
    const QString base = m_pasta + QStringLiteral("/jobs/job-") + QString::number(numero);
    // The .args file appears last, so waiting for it covers both files.
    if (!aguarda([&] { return QFile::exists(base + QStringLiteral(".args")); }, limiteMs))
        return std::nullopt;
    QFile args(base + QStringLiteral(".args"));
    QFile dados(base + QStringLiteral(".data"));
    if (!args.open(QIODevice::ReadOnly) || !dados.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The line order follows the backend's printf: user, title, copies, options. value() yields
    // empty for a missing line, and toInt yields 0 for text that is not a number.
    const QStringList linhas = QString::fromUtf8(args.readAll()).split(u'\n');
    Job job;
    job.usuario = linhas.value(0);
    job.titulo = linhas.value(1);
    job.copias = linhas.value(2).toInt();
    job.opcoes = linhas.value(3);
    job.dados = dados.readAll();
    return job;
}

} // namespace kv::test
