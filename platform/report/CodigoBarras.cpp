/*
 * Encodes barcode data with zint and QR data with libqrencode, then maps the result into the unit
 * square. Both functions check the data length before encoding. BarrasCodigo takes zint's vector
 * rectangles, measures their bounding box and divides every rectangle by it. ModulosQRCode turns
 * each dark module into a square with side 1/width. Every failure raises BaseException.
 */
#include "platform/report/CodigoBarras.h"

#include "platform/util/BaseException.h"

#include <qrencode.h>
#include <zint.h>

#include <memory>

namespace kv {

namespace {

// Longer data than any printed document carries is refused before it
// reaches the encoders (an NFC-e QR code address is well under this).
constexpr qsizetype kMaximoDados = 4000;

void verificaTamanho(const QString &dados)
{
    // Empty data and data over 4000 characters raise before any encoder is called.
    if (dados.isEmpty())
        throw BaseException(QStringLiteral("Código de barras sem dados."));
    if (dados.size() > kMaximoDados)
        throw BaseException(QStringLiteral("Dados do código de barras longos demais."));
}

// A deleter for the unique_ptr, so the zint symbol is freed on every throw path that follows.
struct LiberaZint {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

} // namespace

std::vector<QRectF> BarrasCodigo(Simbologia simbologia, const QString &dados)
{
    verificaTamanho(dados);
    std::unique_ptr<zint_symbol, LiberaZint> s(ZBarcode_Create());
    if (!s)
        throw BaseException(QStringLiteral("Sem memória para o código de barras."));
    switch (simbologia) {
    case Simbologia::Code128C:
        // Code set C holds digit pairs only: an odd count or a letter would
        // silently switch sets in a general encoder and change the symbol.
        for (QChar c : dados)
            if (!c.isDigit() || c.unicode() > 127)
                throw BaseException(QStringLiteral("Code 128 C aceita somente dígitos: ") + dados);
        if (dados.size() % 2 != 0)
            throw BaseException(QStringLiteral("Code 128 C precisa de um número par de dígitos: ") + dados);
        // Same zint symbology as Code128. The checks above only let through data made of whole
        // digit pairs.
        s->symbology = BARCODE_CODE128;
        break;
    case Simbologia::Code128:
        s->symbology = BARCODE_CODE128;
        break;
    case Simbologia::EAN13:
        // This variant expects the data to include the EAN-13 check digit, and zint checks it.
        s->symbology = BARCODE_EANX_CHK;
        break;
    }
    // With no human-readable text, whitespace or border, the rectangles are the bars alone, so
    // their bounding box is the symbol itself.
    s->show_hrt = 0;
    s->whitespace_width = 0;
    s->border_width = 0;
    // zint receives one Latin-1 byte per character.
    const QByteArray bytes = dados.toLatin1();
    const int erro = ZBarcode_Encode_and_Buffer_Vector(s.get(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                                                       int(bytes.size()), 0);
    // Results below ZINT_ERROR are warnings and pass. Errors put zint's errtxt into the message.
    if (erro >= ZINT_ERROR || !s->vector)
        throw BaseException(QStringLiteral("Código de barras inválido (") + QString::fromLatin1(s->errtxt)
                            + QStringLiteral("): ") + dados);
    // Bounding box of all bars. If the bars span x from 0 to 190, a bar at x 19 with width 2 maps
    // to x 0.1 and width about 0.0105.
    double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
    for (zint_vector_rect *r = s->vector->rectangles; r; r = r->next) {
        minX = std::min<double>(minX, r->x);
        maxX = std::max<double>(maxX, r->x + r->width);
        minY = std::min<double>(minY, r->y);
        maxY = std::max<double>(maxY, r->y + r->height);
    }
    std::vector<QRectF> barras;
    const double largura = maxX - minX, altura = maxY - minY;
    // With no rectangles the box stays inverted, and an empty list is returned.
    if (largura <= 0 || altura <= 0)
        return barras;
    for (zint_vector_rect *r = s->vector->rectangles; r; r = r->next)
        barras.emplace_back((r->x - minX) / largura, (r->y - minY) / altura, r->width / largura, r->height / altura);
    return barras;
}

std::vector<QRectF> ModulosQRCode(const QString &dados)
{
    verificaTamanho(dados);
    const QByteArray utf8 = dados.toUtf8();
    // Encoding with an explicit length gives byte mode. Version 0 lets the library pick the
    // smallest symbol that holds the data.
    QRcode *qr = QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData()), 0,
                                   QR_ECLEVEL_M);
    if (!qr)
        throw BaseException(QStringLiteral("Não foi possível gerar o QR Code."));
    std::vector<QRectF> modulos;
    // width is the number of modules per side, and bit 0 of each data byte marks a dark module. A
    // width of 21 gives squares with side 1/21.
    const int n = qr->width;
    const double lado = 1.0 / n;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (qr->data[y * n + x] & 1)
                modulos.emplace_back(x * lado, y * lado, lado, lado);
    QRcode_free(qr);
    return modulos;
}

} // namespace kv
