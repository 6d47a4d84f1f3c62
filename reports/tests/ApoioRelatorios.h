#pragma once
// What the report tests share: fake report programs ("java", the viewer's
// runtime, and "JasperReader", the server-built runner) in a folder put in
// front of PATH, each writing the arguments it received, NUL-separated, to a
// file of its own; and messages answered with OK and recorded.

#include "core/PastaPrograma.h"
#include "core/RotinasDesktop.h"
#include "platform/ui/ModalScript.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace kv::test {

class ProgramasFalsos
{
public:
    ProgramasFalsos()
    {
        for (const char *nome : {"java", "JasperReader"})
            escreve(QString::fromLatin1(nome));
        qputenv("PATH", pasta.path().toLocal8Bit() + ':' + m_path);
        qputenv("KELVORA_JASPERREADER", "JasperReader");
        qputenv("KV_FALSO_SAIDA", pasta.filePath(QStringLiteral("saida")).toLocal8Bit());
        DefinePastaPrograma(pasta.path() + QStringLiteral("/prog/"));
    }
    ~ProgramasFalsos()
    {
        qputenv("PATH", m_path);
        qunsetenv("KELVORA_JASPERREADER");
        qunsetenv("KV_FALSO_SAIDA");
        DefinePastaPrograma(QString());
    }

    // Hides the fake runtime, so the viewer cannot start.
    void removeJava() { QFile::remove(pasta.filePath(QStringLiteral("java"))); }

    // What the program named received on its next start (bounded wait: it
    // runs detached). A program that never ran gives one marker entry.
    QStringList argumentos(const QString &programa, int prazoMs = 10000)
    {
        const QString arquivo = pasta.filePath(QStringLiteral("saida-") + programa);
        QDeadlineTimer prazo(prazoMs);
        while (!QFile::exists(arquivo) && !prazo.hasExpired())
            QThread::msleep(5);
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<não executou>")};
        QStringList r = QString::fromUtf8(f.readAll()).split(QChar(u'\0'));
        r.removeLast();
        f.remove();
        return r;
    }
    bool executou(const QString &programa) const
    {
        return QFile::exists(pasta.filePath(QStringLiteral("saida-") + programa));
    }

    QString pastaPrograma() const { return pasta.path() + QStringLiteral("/prog"); }

    QTemporaryDir pasta;

private:
    void escreve(const QString &nome)
    {
        QFile f(pasta.filePath(nome));
        f.open(QIODevice::WriteOnly);
        const QByteArray saida = "\"$KV_FALSO_SAIDA-" + nome.toLatin1();
        f.write("#!/bin/sh\n: > " + saida + ".tmp\"\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> " + saida
                + ".tmp\"; done\nmv " + saida + ".tmp\" " + saida + "\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QByteArray m_path = qgetenv("PATH");
};

// The messages' texts without the login line in front.
inline QStringList textos(const ModalScript &script)
{
    QStringList r;
    for (const ShownDialog &d : script.shown())
        r << d.text.section(QLatin1Char('\n'), 1);
    return r;
}

} // namespace kv::test
