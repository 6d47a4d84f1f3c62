#pragma once
// Golden files of the fiscal-document tests: a text compared character for
// character with the file. Running a test with KV_GRAVAR_GOLDEN=1 rewrites
// the file from the current output (review the difference before
// committing).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace kv::test {

inline void conferirArquivoGolden(const QString &caminho, const QString &texto)
{
    QFile arquivo(caminho);
    if (qEnvironmentVariableIsSet("KV_GRAVAR_GOLDEN")) {
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write(texto.toUtf8());
        return;
    }
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << "falta o arquivo " << caminho.toStdString();
    EXPECT_EQ(texto, QString::fromUtf8(arquivo.readAll())) << "difere de " << caminho.toStdString();
}

} // namespace kv::test
