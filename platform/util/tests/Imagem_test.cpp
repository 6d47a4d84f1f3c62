// Monochrome pictures for label printers: header checks and a BMP's raster,
// and pictures from outside that are cut short or lie about their sizes.
#include "platform/util/Imagem.h"

#include "platform/util/ERURoException.h"
#include "tests/support/ImagemTeste.h"
#include "tests/support/QtPrinters.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Stores v little-endian in the four bytes starting at pos, the way BMP header fields are laid
// out; 0x01020304 becomes 04 03 02 01. pos + 3 must lie inside b.
void poe32(QByteArray &b, int pos, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[pos + i] = char((v >> (8 * i)) & 0xFF);
}

// Each check answers false, or -1, rather than throwing when the bytes are cut short or belong to
// another format.
TEST(Imagem, HeaderChecksOfPcxBmpAndPng)
{
    EXPECT_TRUE(kv::ehPcxMonocromatico(kv::test::pcxCabecalho(10, 1, 1)));
    EXPECT_FALSE(kv::ehPcxMonocromatico(kv::test::pcxCabecalho(10, 8, 1)));
    EXPECT_FALSE(kv::ehPcxMonocromatico(kv::test::pcxCabecalho(10, 1, 3)));
    EXPECT_FALSE(kv::ehPcxMonocromatico(kv::test::pcxCabecalho(11, 1, 1)));
    EXPECT_FALSE(kv::ehPcxMonocromatico(kv::test::pcxCabecalho(10, 1, 1, 66)));  // header cut short

    const QByteArray bmp = kv::test::bmpMonocromatico({"10"});
    EXPECT_TRUE(kv::ehBmpMonocromatico(bmp));
    QByteArray oitoBits = bmp;
    // Byte 28 is the low byte of the BMP bit count; at 8 bits per pixel the picture is no longer
    // monochrome.
    oitoBits[28] = 8;
    EXPECT_FALSE(kv::ehBmpMonocromatico(oitoBits));
    // Twenty-nine bytes end inside that two-byte field, so the header is incomplete.
    EXPECT_FALSE(kv::ehBmpMonocromatico(bmp.left(29)));

    EXPECT_EQ(kv::profundidadePng(kv::test::pngCabecalho(1)), 1);
    EXPECT_EQ(kv::profundidadePng(kv::test::pngCabecalho(8)), 8);
    // -1 means no depth could be read, both for a PNG header cut to 30 bytes and for a BMP.
    EXPECT_EQ(kv::profundidadePng(kv::test::pngCabecalho(1).left(30)), -1);
    EXPECT_EQ(kv::profundidadePng(bmp), -1);
}

TEST(Imagem, BmpRasterRunsTopDownWithPaddingBitsSetAndOptionalInversion)
{
    // 10 pixels wide: two bytes a row, six padding bits.
    const QByteArray bmp = kv::test::bmpMonocromatico({"1000000001", "0111111110", "1100110011"});
    const kv::RasterMonocromatico r = kv::rasterBmpMonocromatico(bmp, false);
    // Width is reported in whole bytes of pixels: 10 pixels take 2 bytes, which gives 16.
    EXPECT_EQ(r.largura, 16);
    EXPECT_EQ(r.altura, 3);
    EXPECT_EQ(r.bytesPorLinha, 2);
    // Rows come out in the order given, and padding bits are 1. The first row's last byte is its
    // pixels 01 followed by six 1s, which is 0x7f.
    EXPECT_EQ(r.dados, QByteArray("\x80\x7f\x7f\xbf\xcc\xff"));
    // Inversion complements every byte, padding included. The explicit length 6 keeps the trailing
    // NUL byte.
    EXPECT_EQ(kv::rasterBmpMonocromatico(bmp, true).dados, QByteArray("\x7f\x80\x80\x40\x33\x00", 6));
}

TEST(Imagem, BmpsCutShortOrLyingAboutTheirSizesAreRefused)
{
    const QByteArray bom = kv::test::bmpMonocromatico({"11110000", "00001111"});
    const auto altera = [&](int pos, quint32 v) {
        QByteArray b = bom;
        poe32(b, pos, v);
        return b;
    };
    QByteArray comprimido = bom;
    // Offset 30 is the BMP compression field; any nonzero method is refused.
    poe32(comprimido, 30, 1);
    struct Caso {
        const char *nome;
        QByteArray dados;
        QString mensagem;
    } casos[] = {
        {"cut after its header", bom.left(62), "Imagem não é BMP Monocromática"},
        {"one byte short", bom.chopped(1), "Imagem não é BMP Monocromática"},
        {"height beyond the data", altera(22, 4000), "Imagem não é BMP Monocromática"},
        {"width beyond the data", altera(18, 0x7fffffff), "Imagem não é BMP Monocromática"},
        {"data offset beyond the file", altera(10, 0xfffffff0), "Imagem não é BMP Monocromática"},
        {"compressed", comprimido, "Imagem não é BMP Monocromática"},
        {"zero width", altera(18, 0), "Imagem não é BMP Monocromática"},
        {"zero height", altera(22, 0), "Altura do Bitmap [0] inválida"},
        {"top-down", altera(22, quint32(-2)), "Altura do Bitmap [-2] inválida"},
        {"not a BMP", kv::test::pcxCabecalho(10, 1, 1), "Imagem não é BMP Monocromática"},
    };
    // Every case must throw. A case that returns is reported by name, and the message is compared
    // exactly. Zero and negative heights report the value read as signed, so quint32(-2) shows as
    // -2.
    for (const Caso &c : casos) {
        try {
            kv::rasterBmpMonocromatico(c.dados, false);
            ADD_FAILURE() << c.nome;
        } catch (const ERURoException &e) {
            EXPECT_EQ(e.message(), c.mensagem) << c.nome;
        }
    }
}

TEST(Imagem, StreamsAreReadFromTheStartAndBounded)
{
    QByteArray dados = kv::test::pcxCabecalho(10, 1, 1);
    QBuffer buffer(&dados);
    buffer.open(QIODevice::ReadOnly);
    // Seeking past the end makes no difference: the whole buffer is still returned.
    buffer.seek(100);
    EXPECT_EQ(kv::lerImagem(buffer), dados);

    QByteArray grande(kv::kTamanhoMaximoImagem + 1, 'x');
    QBuffer excesso(&grande);
    // One byte over kTamanhoMaximoImagem must raise ERURoException.
    EXPECT_THROW(kv::lerImagem(excesso), ERURoException);
}

} // namespace
