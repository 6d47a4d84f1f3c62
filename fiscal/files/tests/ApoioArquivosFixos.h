#pragma once
// Reading fixed-width fiscal files back in the tests: the lines (each must
// end with CR LF), the lines of one record type and a field by its 1-based
// positions, as the layouts give them.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace kv::test {

inline QList<QByteArray> Linhas(const QString &arquivo)
{
    QFile f(arquivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(arquivo);
    const QByteArray tudo = f.readAll();
    EXPECT_TRUE(tudo.isEmpty() || tudo.endsWith("\r\n"));
    QList<QByteArray> linhas = tudo.split('\n');
    linhas.removeLast();
    for (QByteArray &l : linhas) {
        EXPECT_TRUE(l.endsWith('\r'));
        l.chop(1);
    }
    return linhas;
}

inline QList<QByteArray> DoTipo(const QList<QByteArray> &linhas, const char *tipo)
{
    QList<QByteArray> r;
    for (const QByteArray &l : linhas)
        if (l.startsWith(tipo))
            r << l;
    return r;
}

inline QByteArray Campo(const QByteArray &linha, int de, int ate)
{
    return linha.mid(de - 1, ate - de + 1);
}

} // namespace kv::test
