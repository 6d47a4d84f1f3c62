#include "counter/tef/PastasTEF.h"

#include "counter/tef/TRURoTEFArquivo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString &baseDefinida()
{
    static QString base;
    return base;
}

} // namespace

namespace kv {

QString PastaBaseTEF()
{
    if (!baseDefinida().isEmpty())
        return baseDefinida();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("kelvora/tef"));
}

void DefinePastaBaseTEF(const QString &pasta)
{
    baseDefinida() = pasta;
}

QString CaminhoTEF(const QString &caminhoWindows)
{
    QString caminho = caminhoWindows.trimmed();
    caminho.replace(u'\\', u'/');
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/*"));
    const QRegularExpressionMatch m = drive.match(caminho);
    if (!m.hasMatch())
        return caminho;
    return QDir::cleanPath(PastaBaseTEF() + u'/' + caminho.mid(m.capturedLength()));
}

const QString TravaPastaTEF::NomeArquivo = QStringLiteral("kelvora-tef.lck");

QString TravaPastaTEF::ArquivoDaPasta(const QString &pasta)
{
    // Beside the folder, not in it: the manager or a cleaning of the
    // exchange folder never takes it away.
    const QFileInfo info(QDir::cleanPath(QDir(pasta).absolutePath()));
    return info.dir().filePath(info.fileName() + u'.' + NomeArquivo);
}

TravaPastaTEF::TravaPastaTEF(const QString &pasta)
    : m_pasta(pasta)
{
}

TravaPastaTEF::~TravaPastaTEF()
{
    Liberar();
}

namespace {

// The object open on `fd` is the one now at `caminho`.
bool mesmoObjeto(int fd, const QString &caminho)
{
    struct stat aberto {};
    struct stat atual {};
    if (::fstat(fd, &aberto) != 0 || ::stat(QFile::encodeName(caminho).constData(), &atual) != 0)
        return false;
    return aberto.st_dev == atual.st_dev && aberto.st_ino == atual.st_ino;
}

QString caminhoDaPasta(const QString &pasta)
{
    return QDir::cleanPath(QDir(pasta).absolutePath());
}

} // namespace

bool TravaPastaTEF::mesmoArquivo() const
{
    return mesmoObjeto(m_arquivo->handle(), m_arquivo->fileName());
}

bool TravaPastaTEF::mesmaPasta() const
{
    return m_pastaAberta >= 0 && mesmoObjeto(m_pastaAberta, caminhoDaPasta(m_pasta));
}

std::unique_ptr<QFile> TravaPastaTEF::travaArquivo(QString &ocupante) const
{
    const QString nome = ArquivoDaPasta(m_pasta);
    QDir().mkpath(QFileInfo(nome).path());
    // A file removed between its opening and its lock is opened again.
    for (int tentativa = 0;; ++tentativa) {
        auto arquivo = std::make_unique<QFile>(nome);
        if (!arquivo->open(QIODevice::ReadWrite))
            throw ERURoTEFArquivo(QStringLiteral("Não foi possível abrir o arquivo de trava da pasta do TEF:\r\n") +
                                  arquivo->fileName() + QStringLiteral("\r\n") + arquivo->errorString());
        if (::flock(arquivo->handle(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                throw ERURoTEFArquivo(QStringLiteral("Não foi possível travar a pasta do TEF:\r\n") + m_pasta);
            // Who holds it, as it wrote itself; a few bytes at most.
            ocupante = QString::fromUtf8(arquivo->read(256)).section(QLatin1Char('\n'), 0, 0).trimmed();
            return nullptr;
        }
        if (mesmoObjeto(arquivo->handle(), nome))
            return arquivo;
        ::flock(arquivo->handle(), LOCK_UN);
        if (tentativa >= 3)
            throw ERURoTEFArquivo(QStringLiteral("Não foi possível travar a pasta do TEF:\r\n") + m_pasta);
    }
}

int TravaPastaTEF::travaPasta() const
{
    const QString caminho = caminhoDaPasta(m_pasta);
    QDir().mkpath(caminho);
    // A folder removed between its opening and its lock is opened again.
    for (int tentativa = 0;; ++tentativa) {
        const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            throw ERURoTEFArquivo(QStringLiteral("Não foi possível abrir a pasta do TEF:\r\n") + m_pasta);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int erro = errno;
            ::close(fd);
            if (erro != EWOULDBLOCK)
                throw ERURoTEFArquivo(QStringLiteral("Não foi possível travar a pasta do TEF:\r\n") + m_pasta);
            return -1;
        }
        if (mesmoObjeto(fd, caminho))
            return fd;
        ::close(fd);
        if (tentativa >= 3)
            throw ERURoTEFArquivo(QStringLiteral("Não foi possível travar a pasta do TEF:\r\n") + m_pasta);
    }
}

void TravaPastaTEF::leUltima()
{
    m_arquivo->seek(0);
    const QList<QByteArray> linhas = m_arquivo->read(256).split('\n');
    bool ok = false;
    const int ultima = linhas.value(1).trimmed().toInt(&ok);
    // The file is this program's own counter: an unreadable one only means
    // the desk goes on from its own count.
    m_ultima = std::max(m_ultima, ok && ultima > 0 ? ultima : 0);
}

bool TravaPastaTEF::Travar(QString &ocupante)
{
    ocupante.clear();
    if (m_arquivo) {
        const bool arquivo = mesmoArquivo();
        const bool pasta = mesmaPasta();
        if (arquivo && pasta)
            return true;
        if (arquivo || pasta) {
            // One of the two still keeps every other desk out (a desk that
            // came meanwhile was refused and let go of what it took): the
            // one replaced is locked again now, or at the next request.
            if (!arquivo) {
                QString outro;
                if (std::unique_ptr<QFile> novo = travaArquivo(outro)) {
                    ::flock(m_arquivo->handle(), LOCK_UN);
                    m_arquivo = std::move(novo);
                    leUltima();
                    grava();
                }
            }
            if (!pasta) {
                const int fd = travaPasta();
                if (fd >= 0) {
                    if (m_pastaAberta >= 0)
                        ::close(m_pastaAberta);
                    m_pastaAberta = fd;
                }
            }
            return true;
        }
        // Both taken away: the folder is held no longer.
        Liberar();
    }
    QDir().mkpath(m_pasta);
    std::unique_ptr<QFile> arquivo = travaArquivo(ocupante);
    if (!arquivo)
        return false;
    const int pasta = travaPasta();
    if (pasta < 0) {
        // Another desk holds the folder whose lock file was taken away:
        // what this file says is not who it is.
        ::flock(arquivo->handle(), LOCK_UN);
        return false;
    }
    m_arquivo = std::move(arquivo);
    m_pastaAberta = pasta;
    leUltima();
    grava();
    return true;
}

void TravaPastaTEF::Liberar()
{
    if (m_pastaAberta >= 0) {
        ::flock(m_pastaAberta, LOCK_UN);
        ::close(m_pastaAberta);
        m_pastaAberta = -1;
    }
    if (!m_arquivo)
        return;
    ::flock(m_arquivo->handle(), LOCK_UN);
    m_arquivo.reset();
}

void TravaPastaTEF::GravaIdentificacao(int id)
{
    if (!m_arquivo)
        return;
    m_ultima = id;
    grava();
}

void TravaPastaTEF::grava()
{
    const QString quem = QStringLiteral("estação %1, processo %2")
                             .arg(QSysInfo::machineHostName())
                             .arg(QCoreApplication::applicationPid());
    m_arquivo->resize(0);
    m_arquivo->seek(0);
    m_arquivo->write(quem.toUtf8() + '\n' + QByteArray::number(m_ultima) + '\n');
    m_arquivo->flush();
}

} // namespace kv
