/*
 * Each call opens the file in append mode, which creates it when missing, and closes it again when
 * done.
 */
#include "platform/util/ArquivoTexto.h"

#include <QFile>

namespace kv {

bool acrescentarLinhaArquivo(const QString &caminho, const QString &linha)
{
    // An empty path fails without touching the disk.
    if (caminho.isEmpty())
        return false;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = linha.toUtf8() + QByteArrayLiteral("\r\n");
    return arquivo.write(bytes) == bytes.size() && arquivo.flush();
}

} // namespace kv
