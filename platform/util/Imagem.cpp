/*
 * Reads a picture stream under a size cap, recognises monochrome PCX, BMP and PNG headers, and
 * unpacks a monochrome BMP into top-down raster rows. Header fields are read with little- and
 * big-endian helpers that do no bounds checks of their own. Each caller tests the array size
 * before it reads a field.
 */
#include "platform/util/Imagem.h"

#include "platform/util/ERURoException.h"

#include <QIODevice>

namespace kv {

namespace {

quint32 le32(const QByteArray &d, qsizetype pos)
{
    const auto *p = reinterpret_cast<const unsigned char *>(d.constData()) + pos;
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint16 le16(const QByteArray &d, qsizetype pos)
{
    const auto *p = reinterpret_cast<const unsigned char *>(d.constData()) + pos;
    return quint16(p[0] | (p[1] << 8));
}

quint32 be32(const QByteArray &d, qsizetype pos)
{
    const auto *p = reinterpret_cast<const unsigned char *>(d.constData()) + pos;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

[[noreturn]] void naoEhBmp()
{
    throw ERURoException(QStringLiteral("Imagem não é BMP Monocromática"));
}

// Offsets of the BMP file header and of the 40-byte information header
// that follows it.
constexpr qsizetype kBmpDeslocamentoDados = 10;
constexpr qsizetype kBmpTamanhoCabecalhoInfo = 14;
constexpr qsizetype kBmpLargura = 18;
constexpr qsizetype kBmpAltura = 22;
constexpr qsizetype kBmpPlanos = 26;
constexpr qsizetype kBmpBitsPorPixel = 28;
constexpr qsizetype kBmpCompressao = 30;
constexpr qsizetype kBmpCabecalhos = 54;

} // namespace

QByteArray lerImagem(QIODevice &stream)
{
    if (!stream.isOpen() && !stream.open(QIODevice::ReadOnly))
        throw ERURoException(QStringLiteral("Não foi possível ler a imagem: ") + stream.errorString());
    if (!stream.isSequential())
        stream.seek(0);
    // Reading one byte past the limit tells an oversized stream apart from one exactly at the
    // limit, without reading the whole stream.
    const QByteArray dados = stream.read(kTamanhoMaximoImagem + 1);
    if (dados.size() > kTamanhoMaximoImagem)
        throw ERURoException(QStringLiteral("Imagem maior que o limite de %1 MB").arg(kTamanhoMaximoImagem / (1024 * 1024)));
    return dados;
}

bool ehPcxMonocromatico(const QByteArray &dados)
{
    // Offsets 0, 3 and 65 of the PCX header hold the format marker, the bits per pixel and the
    // number of colour planes.
    return dados.size() >= 128 && dados.at(0) == 10 && dados.at(3) == 1 && dados.at(65) == 1;
}

bool ehBmpMonocromatico(const QByteArray &dados)
{
    return dados.size() >= kBmpBitsPorPixel + 2 && dados.startsWith("BM") && le16(dados, kBmpPlanos) == 1
           && le16(dados, kBmpBitsPorPixel) == 1;
}

int profundidadePng(const QByteArray &dados)
{
    static const QByteArray assinatura = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
    // Signature, chunk length and type, 13 bytes of header data, its CRC.
    if (dados.size() < 33 || !dados.startsWith(assinatura) || be32(dados, 8) != 13 || dados.mid(12, 4) != "IHDR")
        return -1;
    // Byte 24 comes after the signature and the IHDR chunk's length, type, width and height
    // fields.
    return static_cast<unsigned char>(dados.at(24));
}

RasterMonocromatico rasterBmpMonocromatico(const QByteArray &bmp, bool inverter)
{
    if (!ehBmpMonocromatico(bmp) || bmp.size() < kBmpCabecalhos || le32(bmp, kBmpTamanhoCabecalhoInfo) < 40
        || le32(bmp, kBmpCompressao) != 0)
        naoEhBmp();
    const qint32 largura = static_cast<qint32>(le32(bmp, kBmpLargura));
    const qint32 altura = static_cast<qint32>(le32(bmp, kBmpAltura));
    // A negative height, which marks a top-down BMP, is refused here as well.
    if (altura < 1)
        throw ERURoException(QStringLiteral("Altura do Bitmap [%1] inválida").arg(altura));
    if (largura < 1)
        naoEhBmp();
    // Each stored row is padded to a multiple of 4 bytes.
    const qint64 passo = (qint64(largura) + 31) / 32 * 4;
    const qint64 inicio = le32(bmp, kBmpDeslocamentoDados);
    // 64-bit arithmetic keeps inicio + passo * altura from overflowing, so every row read below
    // lies inside bmp.
    if (inicio < kBmpCabecalhos || inicio + passo * altura > bmp.size())
        naoEhBmp();

    RasterMonocromatico r;
    r.bytesPorLinha = static_cast<int>((qint64(largura) + 7) / 8);
    r.largura = r.bytesPorLinha * 8;
    r.altura = altura;
    r.dados.reserve(qsizetype(r.bytesPorLinha) * altura);
    const int sobra = largura % 8;
    // Stored rows run bottom-up, so the last stored row is emitted first.
    for (qint32 linha = altura - 1; linha >= 0; --linha) {
        QByteArray bytes = bmp.mid(inicio + passo * linha, r.bytesPorLinha);
        if (sobra)
            bytes[r.bytesPorLinha - 1] = static_cast<char>(bytes.at(r.bytesPorLinha - 1) | (0xFF >> sobra));
        r.dados += bytes;
    }
    if (inverter)
        for (char &b : r.dados)
            b = static_cast<char>(~b);
    return r;
}

} // namespace kv
