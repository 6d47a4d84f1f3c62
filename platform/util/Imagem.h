#pragma once
// Checks and conversions of the small monochrome pictures that label
// printers store (logos): PCX and BMP headers, the PNG header's bit depth,
// and a BMP's pixels as raster rows. Picture files come from outside: every
// routine reads only inside the bytes it is given, and a file cut short, or
// whose header promises more than it holds, is refused as not a picture of
// its kind.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace kv {

// The largest picture a stream may hand over (a label logo is a few
// kilobytes; a printer's memory holds far less).
constexpr qint64 kTamanhoMaximoImagem = 16 * 1024 * 1024;

// The whole stream from its start; raises ERURoException when it is larger
// than kTamanhoMaximoImagem.
QByteArray lerImagem(QIODevice &stream);

// A complete PCX header (128 bytes) that starts with 10 and has 1 bit per
// pixel in 1 colour plane.
bool ehPcxMonocromatico(const QByteArray &dados);
// "BM" with 1 plane and 1 bit per pixel.
bool ehBmpMonocromatico(const QByteArray &dados);
// The bit depth of the PNG's header chunk; -1 when the bytes are not a PNG
// (signature and a complete header chunk).
int profundidadePng(const QByteArray &dados);

// A monochrome picture as rows of bits, top row first, the leftmost pixel in
// the highest bit of a row's first byte.
struct RasterMonocromatico {
    int largura = 0;  // in pixels, rounded up to a multiple of 8
    int altura = 0;
    int bytesPorLinha = 0;
    QByteArray dados;  // altura rows of bytesPorLinha bytes
};

// The raster of an uncompressed monochrome BMP (stored bottom-up). The
// padding bits at the right end of each row are set to 1; with `inverter`
// every byte is then inverted. Raises ERURoException "Imagem não é BMP
// Monocromática" (also for a file shorter than its header says) or
// "Altura do Bitmap [n] inválida" for a height below 1.
RasterMonocromatico rasterBmpMonocromatico(const QByteArray &bmp, bool inverter);

} // namespace kv
