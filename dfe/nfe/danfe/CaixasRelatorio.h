#pragma once
// Framed captions, data fields and memos of the event and voiding reports,
// placed in the design's pixels on an A4 width of 730 px, and the fonts step
// those reports share.

#include "platform/report/Relatorio.h"

class TFonte;

namespace danfecaixas {

constexpr double Largura = 730;

QRectF Area(double x, double y, double w, double h);
// Data fields carry an "rll"/"rlm" name; captions none.
kv::ElementoRel &Texto(kv::BandaRel &b, double x, double y, double w, double h, const QString &texto, double tamanho,
                       bool negrito = false, Qt::Alignment alinhamento = Qt::AlignLeft, const QString &nome = {});
// A memo that grows its band with its lines.
kv::ElementoRel &Memo(kv::BandaRel &b, double x, double y, double w, double h, const QString &nome);
kv::ElementoRel &Quadro(kv::BandaRel &b, double x, double y, double w, double h, const QString &nome = {});
// A framed caption with its value, named `nome`, underneath.
void Campo(kv::BandaRel &b, double x, double y, double w, const QString &rotulo, const QString &nome,
           Qt::Alignment alinhamento = Qt::AlignLeft);
// The bold heading at the top of a band.
void TituloBanda(kv::BandaRel &b, const QString &texto);
// Every text takes the component's family, Courier New one point smaller;
// with `negritoDados` the data fields follow Fonte.Negrito.
void AplicarFonte(kv::Relatorio &relatorio, const TFonte &fonte, bool negritoDados);

} // namespace danfecaixas
