#pragma once
// Barcodes and QR codes as dark modules, in a unit square that the painter
// stretches over the element's area: the report draws them as filled
// rectangles, so they stay sharp in a PDF at any zoom.

#include "platform/report/Relatorio.h"

#include <QRectF>
#include <QString>

#include <vector>

namespace kv {

// The bars of the data in the symbology, as rectangles within (0,0)-(1,1).
// Data the symbology cannot carry (a letter in Code 128 C, a wrong EAN-13
// check digit) raises with the encoder's reason.
std::vector<QRectF> BarrasCodigo(Simbologia simbologia, const QString &dados);
// The dark modules of a QR code (error correction level M, byte mode) of
// the UTF-8 data, as squares within (0,0)-(1,1), quiet zone left out.
std::vector<QRectF> ModulosQRCode(const QString &dados);

} // namespace kv
