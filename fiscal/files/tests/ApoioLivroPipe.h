#pragma once
// Reading the pipe-delimited books back in the tests: the fields of a line,
// the comparison with a golden file and the check that block 9 counts the
// lines the file really holds.

#include "fiscal/files/tests/ApoioArquivosFixos.h"

#include "tests/support/TestDatabase.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace kv::test {

// The file equals its golden file (under `pasta` of the source tree) byte
// for byte. With KV_ATUALIZA_GOLDEN set the golden file is written instead,
// to be reviewed before committing.
inline void ComparaGolden(const QString &arquivo, const char *pasta, const char *nome)
{
    const QString golden = sourceDir() + QLatin1Char('/') + QLatin1String(pasta) + QLatin1Char('/') + QLatin1String(nome);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(arquivo);
    const QByteArray conteudo = f.readAll();
    QFile g(golden);
    if (qEnvironmentVariableIsSet("KV_ATUALIZA_GOLDEN")) {
        ASSERT_TRUE(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
        g.write(conteudo);
        return;
    }
    ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << qPrintable(golden);
    EXPECT_EQ(conteudo, g.readAll()) << nome;
}

// The fields of a line, without the empty texts before the first bar and
// after the last.
inline QList<QByteArray> CamposPipe(const QByteArray &linha)
{
    QList<QByteArray> c = linha.split('|');
    c.removeFirst();
    c.removeLast();
    return c;
}

// The counts of block 9 match the lines of the file.
inline void ConfereContagens(const QList<QByteArray> &linhas)
{
    QHash<QByteArray, int> reais;
    for (const QByteArray &l : linhas)
        ++reais[CamposPipe(l).value(0)];
    int n9900 = 0;
    for (const QByteArray &l : DoTipo(linhas, "|9900|")) {
        ++n9900;
        EXPECT_EQ(CamposPipe(l)[2].toInt(), reais.value(CamposPipe(l)[1])) << l.constData();
    }
    EXPECT_EQ(n9900, reais.size());
    EXPECT_EQ(linhas.last(), "|9999|" + QByteArray::number(linhas.size()) + "|");
    EXPECT_EQ(DoTipo(linhas, "|9990|").value(0), "|9990|" + QByteArray::number(n9900 + 3) + "|");
}

} // namespace kv::test
