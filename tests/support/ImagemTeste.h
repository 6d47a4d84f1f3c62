#pragma once
// Small picture files built in the tests: a monochrome BMP from rows of '1'
// and '0' (top row first), stored as a BMP stores them (bottom row first,
// each row padded to 4 bytes, a 54-byte header and a two-colour palette);
// a bare PCX header; the signature and header chunk of a PNG.

#include <QByteArray>
#include <QStringList>

namespace kv::test {

inline QByteArray bmpMonocromatico(const QStringList &linhas)
{
    const int largura = linhas.isEmpty() ? 0 : int(linhas.first().size());
    const int altura = int(linhas.size());
    const int passo = (largura + 31) / 32 * 4;
    const int inicio = 54 + 8;
    QByteArray b(inicio + passo * altura, '\0');
    const auto poe32 = [&](int pos, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[pos + i] = char((v >> (8 * i)) & 0xFF);
    };
    const auto poe16 = [&](int pos, quint16 v) {
        b[pos] = char(v & 0xFF);
        b[pos + 1] = char(v >> 8);
    };
    b[0] = 'B';
    b[1] = 'M';
    poe32(2, quint32(b.size()));
    poe32(10, quint32(inicio));
    poe32(14, 40);
    poe32(18, quint32(largura));
    poe32(22, quint32(altura));
    poe16(26, 1);
    poe16(28, 1);
    poe32(46, 2);
    // Palette: black, then white.
    b[54 + 4] = b[54 + 5] = b[54 + 6] = char(0xFF);
    for (int y = 0; y < altura; ++y) {
        const int linhaArquivo = altura - 1 - y;
        for (int x = 0; x < largura; ++x)
            if (linhas.at(y).at(x) == QLatin1Char('1'))
                b[inicio + linhaArquivo * passo + x / 8] = char(b.at(inicio + linhaArquivo * passo + x / 8) | (0x80 >> (x % 8)));
    }
    return b;
}

// A 128-byte PCX header: maker byte, bits per pixel, colour planes.
inline QByteArray pcxCabecalho(char fabricante = 10, char bits = 1, char planos = 1, int tamanho = 128)
{
    QByteArray d(tamanho, '\0');
    d[0] = fabricante;
    d[3] = bits;
    d[65] = planos;
    return d;
}

// A PNG's signature and header chunk (16 x 8 pixels) of the bit depth given,
// with a zero CRC.
inline QByteArray pngCabecalho(char profundidade)
{
    QByteArray d = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
    d += QByteArray("\x00\x00\x00\x0d", 4) + "IHDR";
    d += QByteArray("\x00\x00\x00\x10\x00\x00\x00\x08", 8);
    d += profundidade;
    d += QByteArray(4 + 4, '\0');
    return d;
}

} // namespace kv::test
