#include "counter/tef/PastasTEF.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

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

} // namespace kv
