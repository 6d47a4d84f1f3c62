#pragma once
// Small helpers of the fiscal-document core tests.

#include "platform/util/BaseException.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <zlib.h>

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

// The data repeated `vezes` times, as a gzip or zlib stream; compressed
// piece by piece, so a stream that unpacks to gigabytes is made without
// holding them.
inline QByteArray compactar(const QByteArray &dados, bool gzip, int vezes = 1)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
    QByteArray saida;
    char buffer[65536];
    for (int i = 0; i < vezes; ++i) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
        z.avail_in = static_cast<uInt>(dados.size());
        const int modo = i + 1 == vezes ? Z_FINISH : Z_NO_FLUSH;
        int estado = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            estado = deflate(&z, modo);
            saida.append(buffer, static_cast<qsizetype>(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0 || (modo == Z_FINISH && estado != Z_STREAM_END));
    }
    deflateEnd(&z);
    return saida;
}

} // namespace kv::test
