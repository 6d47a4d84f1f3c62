/*
 * Keeps an optional folder that overrides the executable's, and returns whichever applies, with a
 * trailing slash.
 */
#include "core/PastaPrograma.h"

#include <QCoreApplication>
#include <QDir>

namespace pastaprograma {
QString pastaDefinida;
}

namespace kv {

QString PastaPrograma()
{
    QString pasta = pastaprograma::pastaDefinida.isEmpty() ? QCoreApplication::applicationDirPath()
                                                           : pastaprograma::pastaDefinida;
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta;
}

void DefinePastaPrograma(const QString &pasta)
{
    // cleanPath drops a trailing slash, and PastaPrograma adds it back.
    pastaprograma::pastaDefinida = pasta.isEmpty() ? QString() : QDir::cleanPath(pasta);
}

} // namespace kv
