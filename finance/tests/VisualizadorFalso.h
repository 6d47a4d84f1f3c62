#pragma once
// The report viewer as a fake program on PATH that writes down the
// arguments it was started with, and the runner hook set to start it as the
// program does. While one lives, every report run of the screens reaches it.

#include "core/GanchosImpressao.h"
#include "core/TRelatorioJasper.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace kv::test {

class VisualizadorFalso
{
public:
    VisualizadorFalso() : m_path(qgetenv("PATH"))
    {
        QFile viewer(m_pasta.filePath(QStringLiteral("java")));
        viewer.open(QIODevice::WriteOnly);
        viewer.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$KV_VIEWER_SAIDA.tmp\"\nmv \"$KV_VIEWER_SAIDA.tmp\" "
                     "\"$KV_VIEWER_SAIDA\"\n");
        viewer.close();
        viewer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", m_pasta.path().toLocal8Bit() + ':' + m_path);
        qputenv("KV_VIEWER_SAIDA", saida().toLocal8Bit());
        ExecutaRelatorioJasperHook = [](const QString &r, const QString &p, const QString &f, const QString &fl) {
            IniciaVisualizador(QStringLiteral("java"),
                               QStringList{QStringLiteral("relatorios/") + r, f, fl} + ArgumentosParametros(p));
        };
    }
    ~VisualizadorFalso()
    {
        qputenv("PATH", m_path);
        ExecutaRelatorioJasperHook = nullptr;
    }
    VisualizadorFalso(const VisualizadorFalso &) = delete;
    VisualizadorFalso &operator=(const VisualizadorFalso &) = delete;

    // The arguments of the last start, waiting for it; each run is read once.
    QStringList Argumentos()
    {
        QDeadlineTimer prazo(10000);
        while (!QFile::exists(saida()) && !prazo.hasExpired())
            QThread::msleep(10);
        QFile f(saida());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QStringList args = QString::fromUtf8(f.readAll()).trimmed().split(QLatin1Char('\n'));
        f.remove();
        return args;
    }

private:
    QString saida() const { return m_pasta.filePath(QStringLiteral("args")); }
    QTemporaryDir m_pasta;
    QByteArray m_path;
};

} // namespace kv::test
