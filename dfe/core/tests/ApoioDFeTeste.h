#pragma once
// Small helpers of the fiscal-document core tests.

#include "platform/util/BaseException.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace kv::test {

// The message of the exception the call raises, or "(sem erro)".
inline QString mensagemDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const kv::BaseException &e) {
        return e.message();
    }
    return QStringLiteral("(sem erro)");
}

inline QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(sem arquivo)");
}

inline void gravarArquivo(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << caminho.toStdString();
    f.write(conteudo);
}

} // namespace kv::test
