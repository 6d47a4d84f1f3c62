/*
 * Runs the scripted FTP server as a child python3 process for one test and reads back what it
 * recorded. The constructor passes the temporary recording folder and any extra flags to the
 * script, then takes the listening port from the first line the script prints. Comandos and
 * Recebido read the files the script leaves in that folder, and Destino builds the DestinoFtp that
 * points at this server.
 */
#pragma once
// The scripted FTP server of ServidorFtp.py on 127.0.0.1, recording the
// commands and the bytes received into a folder of its own.

#include "fiscal/files/roi/EnvioROI.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kv::test {

struct ServidorFtp {
    explicit ServidorFtp(const QStringList &opcoes = {})
    {
        processo.start(QStringLiteral("python3"),
                       QStringList{kv::test::sourceDir() + QStringLiteral("/fiscal/files/roi/tests/ServidorFtp.py"),
                                   registro.path()}
                           + opcoes);
        // Waits up to ten seconds for the script's first line; if none comes the expectation fails
        // and the empty read leaves porta at 0.
        EXPECT_TRUE(processo.waitForReadyRead(10000));
        porta = processo.readLine().trimmed().toInt();
    }
    ~ServidorFtp()
    {
        processo.kill();
        processo.waitForFinished();
    }
    // Each command line the script logs becomes one list entry; empty lines are dropped.
    QStringList Comandos() const
    {
        QFile f(QDir(registro.path()).filePath(QStringLiteral("comandos.txt")));
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QByteArray Recebido(int conexao, const QString &nome) const
    {
        // A received file is stored as the connection number, a dash and the file name.
        QFile f(QDir(registro.path()).filePath(QStringLiteral("%1-%2").arg(conexao).arg(nome)));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    kv::fiscal::DestinoFtp Destino() const
    {
        kv::fiscal::DestinoFtp d;
        d.host = QStringLiteral("127.0.0.1:%1").arg(porta);
        d.usuario = QStringLiteral("kelvora");
        d.senha = QStringLiteral("s3nh@ digitada");
        d.tempoConexao = 5;
        d.tempoResposta = 5;
        return d;
    }
    // Declared before processo, so its path already exists when the constructor starts the script,
    // and it is destroyed only after the process.
    QTemporaryDir registro;
    QProcess processo;
    int porta = 0;
};

} // namespace kv::test
