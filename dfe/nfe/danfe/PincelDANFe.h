#pragma once
// Drawing the boxed blocks of the A4 DANFE layouts in the design's pixels.
// The portrait design is 740 px wide; the landscape layout draws the same
// blocks stretched across its wider bands, with the block headings turned
// on their side at the left of each box and some captions spelt out.

#include "platform/report/Relatorio.h"

#include <QColor>
#include <QHash>
#include <QString>

class QImage;
class TExpandeLogoMarcaConfig;
class TFonte;
namespace kv {
class DecimalFixo;
}

namespace danferl {

constexpr double rtLargura = 740;
inline const QColor rtCinza(0xDD, 0xDD, 0xDD);

// Where a block's design x lands in its band: x0 + x * escala (pixels). The
// block heading sits above the box (topo 12) or, turned, in a column left
// of x0 (topo 0). `trocas` replaces captions by the layout's own.
struct GeometriaDANFe {
    double x0 = 0;
    double escala = 1;
    bool tituloGirado = false;
    double topo = 12;
    QHash<QString, QString> trocas;
    // Every text in this family instead of the component's.
    QString familia;
    // Data fields in Courier lose a point unless the layout sizes them
    // one point up first.
    bool valorCourierReduz = true;

    QString Texto(const QString &t) const { return trocas.value(t, t); }
};

QString rtValor(const kv::DecimalFixo &v);
QString rtEndereco(const QString &xLgr, const QString &nro, const QString &xCpl, const QString &sepCpl);
// The additional-information memos keep their Times New Roman unless every
// control goes Courier.
QString rtFonteInformacoes(const TFonte &fonte);

// Draws on one band in the design's pixels, with the component's fonts.
class rtPincel
{
public:
    rtPincel(kv::BandaRel &banda, const TFonte &fonte, int reducaoPDF, const GeometriaDANFe &geometria = {});

    QRectF area(double x, double y, double w, double h) const;
    // Courier runs wider: captions and data fields lose a point.
    double courier(double tamanho) const;

    // A caption: small, at the top of its place, made smaller when it would
    // not fit the place's width.
    kv::ElementoRel &titulo(double x, double y, double w, const QString &texto,
                            Qt::Alignment alinhamento = Qt::AlignLeft, const QString &nome = QString());
    kv::ElementoRel &cabecalho(double x, double y, double w, const QString &texto, const QString &nome = QString());
    // The heading of a box `altura` px high: above it, or turned at its left
    // (a "\n" splits the turned heading into two columns).
    void tituloBloco(double altura, const QString &texto);
    // A data field: the component's size and weight; left-aligned ones are
    // narrowed for PDF output.
    kv::ElementoRel &valor(double x, double y, double w, double h, const QString &texto,
                           Qt::Alignment alinhamento = Qt::AlignLeft, const QString &nome = QString());
    kv::ElementoRel &texto(double x, double y, double w, double h, const QString &texto, double tamanho, bool negrito,
                           Qt::Alignment alinhamento, const QString &nome = QString());
    kv::ElementoRel &memo(double x, double y, double w, double h, const QString &texto, double tamanho,
                          const QString &nome, bool cresce = false);
    kv::ElementoRel &quadro(double x, double y, double w, double h, const QString &nome = QString(),
                            const QColor &fundo = QColor());
    kv::ElementoRel &linha(double x, double y, double w, double h, const QString &nome = QString());
    kv::ElementoRel &barras(double x, double y, double w, double h, const QString &dados, const QString &nome);
    // The logo "rliLogo" in its design place; with the expanded logo's
    // settings, their place (when one is set) and their stretching.
    kv::ElementoRel &logo(const QImage &imagem, const QRectF &lugar, const TExpandeLogoMarcaConfig *ajuste);
    // One caption and its value in a row of a boxed block: the caption 1 px
    // under the row's top, the value ending at the row's bottom, from 4 px
    // right of the caption to the next caption; a divider before every
    // caption but the first.
    kv::ElementoRel &campo(double topo, double altura, double x, double proximo, const QString &rotulo,
                           const QString &texto, Qt::Alignment alinhamento = Qt::AlignLeft,
                           const QString &nome = QString());

private:
    kv::BandaRel &m_banda;
    const TFonte &m_fonte;
    int m_reducao;
    GeometriaDANFe m_geo;
    QString m_familia;
};

// The box of n rows of h pixels: outer frame and the inner row lines.
void rtCaixa(rtPincel &p, double topo, int linhas, double h, double extra = 0, double largura = rtLargura);

// A band with a block heading and a box of rows under it, 2 px below the
// box; `extra` pixels are added to the box.
kv::BandaRel &rtBandaCaixa(kv::Relatorio &rel, kv::TipoBanda tipo, const QString &titulo, int linhas, int h,
                           const TFonte &fonte, const GeometriaDANFe &geometria, double extra = 0);

} // namespace danferl
