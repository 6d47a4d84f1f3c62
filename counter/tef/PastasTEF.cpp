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

#include <sys/file.h>
#include <sys/stat.h>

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

bool TravaPastaTEF::mesmoArquivo() const
{
    struct stat aberto {};
    struct stat caminho {};
    if (::fstat(m_arquivo->handle(), &aberto) != 0 ||
        ::stat(QFile::encodeName(m_arquivo->fileName()).constData(), &caminho) != 0)
        return false;
    return aberto.st_dev == caminho.st_dev && aberto.st_ino == caminho.st_ino;
}

bool TravaPastaTEF::Travar(QString &ocupante)
{
    ocupante.clear();
    if (m_arquivo) {
        if (mesmoArquivo())
            return true;
        // The file was taken away while held: the lock no longer keeps
        // anyone out, so it is taken again on the file now there.
        Liberar();
    }
    QDir().mkpath(m_pasta);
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
            return false;
        }
        m_arquivo = std::move(arquivo);
        if (mesmoArquivo())
            break;
        Liberar();
        if (tentativa >= 3)
            throw ERURoTEFArquivo(QStringLiteral("Não foi possível travar a pasta do TEF:\r\n") + m_pasta);
    }
    const QList<QByteArray> linhas = m_arquivo->read(256).split('\n');
    bool ok = false;
    const int ultima = linhas.value(1).trimmed().toInt(&ok);
    // The file is this program's own counter: an unreadable one only means
    // the desk goes on from its own count.
    m_ultima = std::max(m_ultima, ok && ultima > 0 ? ultima : 0);
    grava();
    return true;
}

void TravaPastaTEF::Liberar()
{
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
