#pragma once
// The workstation of a test that writes text listings: a desktop folder and
// a registry of its own, printer ports mapped to files, and the files the
// program opens recorded instead of shown.

#include "core/RotinasDesktop.h"
#include "core/TRegistroWindows.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QUrl>

namespace kv::test {

struct MesaDeTeste {
    QTemporaryDir pasta;
    QByteArray configAntes = qgetenv("XDG_CONFIG_HOME");
    QList<QUrl> abertos;

    MesaDeTeste()
    {
        QFile dirs(pasta.filePath(QStringLiteral("user-dirs.dirs")));
        dirs.open(QIODevice::WriteOnly);
        dirs.write("XDG_DESKTOP_DIR=\"" + pasta.filePath(QStringLiteral("Desktop")).toUtf8() + "\"\n");
        dirs.close();
        QDir(pasta.path()).mkdir(QStringLiteral("Desktop"));
        qputenv("XDG_CONFIG_HOME", pasta.path().toUtf8());
        kv::definirPastaRegistro(pasta.path());
        kv::AbreEnderecoHook = [this](const QUrl &u) { abertos << u; };
    }
    ~MesaDeTeste()
    {
        kv::AbreEnderecoHook = {};
        kv::definirPastaRegistro(QString());
        if (configAntes.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configAntes);
    }
    MesaDeTeste(const MesaDeTeste &) = delete;
    MesaDeTeste &operator=(const MesaDeTeste &) = delete;

    QString NaMesa(const QString &nome) const { return pasta.filePath(QStringLiteral("Desktop/") + nome); }
    // The port writes into a file of the test's folder, which it returns.
    QString PortaEmArquivo(const QString &porta)
    {
        const QString arquivo = pasta.filePath(porta + QStringLiteral(".prn"));
        TRegistroWindows().GravarTexto(QStringLiteral("PortasImpressora"),
                                       porta + QStringLiteral("=arquivo:") + arquivo);
        return arquivo;
    }
    static QByteArray Conteudo(const QString &arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

} // namespace kv::test
