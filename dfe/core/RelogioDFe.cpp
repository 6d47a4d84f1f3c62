/*
 * Gives the real local time and blocks the calling thread for the requested number of
 * milliseconds.
 */
#include "dfe/core/RelogioDFe.h"

#include <QThread>

namespace kv {

QDateTime RelogioSistema::agora()
{
    return QDateTime::currentDateTime();
}

void RelogioSistema::esperar(int milissegundos)
{
    QThread::msleep(static_cast<unsigned long>(milissegundos));
}

} // namespace kv
