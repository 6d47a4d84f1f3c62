/*
 * Helpers that build the boxed blocks of the DANFE. rtPincel holds one band, the component's fonts
 * and its own copy of a GeometriaDANFe. Each element's design x and width pass through area(),
 * which shifts them by x0 and scales them by escala, while y and height stay as given. titulo and
 * valor place captions and data fields; campo pairs them within a row. rtCaixa draws the rows, and
 * rtBandaCaixa sizes a band to fit a heading and a box. The family comes from the geometry when it
 * names one, otherwise from the component.
 */
#include "dfe/nfe/danfe/PincelDANFe.h"

#include "dfe/nfe/danfe/TFonte.h"
#include "dfe/core/TRURoDFeReport.h"
#include "dfe/nfe/danfe/TRURoNFeDANFEClass.h"

#include <QStringList>

#include <algorithm>

using kv::BandaRel;
using kv::ElementoRel;
using kv::Px;
using kv::TipoElemento;

namespace danferl {

QString rtValor(const kv::DecimalFixo &v)
{
    return kv::formatarValorNFe(v);
}

// Example: ("Rua A", "0", "Sala 2", " - ") gives "Rua A - Sala 2". A number that is "0" or blank
// is dropped, and every part is trimmed.
QString rtEndereco(const QString &xLgr, const QString &nro, const QString &xCpl, const QString &sepCpl)
{
    QString r = xLgr.trimmed();
    if (nro.trimmed() != QLatin1StringView("0") && !nro.trimmed().isEmpty())
        r += QStringLiteral(", ") + nro.trimmed();
    if (!xCpl.trimmed().isEmpty())
        r += sepCpl + xCpl.trimmed();
    return r;
}

QString rtFonteInformacoes(const TFonte &fonte)
{
    // Arial falls back to Times New Roman here, as Times does.
    return fonte.Nome == nfCourierNew ? fonte.Familia() : QStringLiteral("Times New Roman");
}

// The family is fixed at construction; changing the font afterwards does not reach elements drawn
// later.
rtPincel::rtPincel(BandaRel &banda, const TFonte &fonte, int reducaoPDF, const GeometriaDANFe &geometria)
    : m_banda(banda), m_fonte(fonte), m_reducao(reducaoPDF), m_geo(geometria)
    , m_familia(geometria.familia.isEmpty() ? fonte.Familia() : geometria.familia)
{
}

QRectF rtPincel::area(double x, double y, double w, double h) const
{
    // Example: with x0 = 30 and escala = 1.5, design x 100 and w 40 become 180 and 60 before Px.
    return QRectF(Px(m_geo.x0 + x * m_geo.escala), Px(y), Px(w * m_geo.escala), Px(h));
}

double rtPincel::courier(double tamanho) const
{
    return m_fonte.Nome == nfCourierNew ? tamanho - 1 : tamanho;
}

ElementoRel &rtPincel::titulo(double x, double y, double w, const QString &texto, Qt::Alignment alinhamento,
                              const QString &nome)
{
    // Captions hang from the top of their place, while values sit at the bottom of theirs.
    ElementoRel &e = m_banda.Texto(area(x, y, w, 8), m_geo.Texto(texto), courier(5.5), false, alinhamento | Qt::AlignTop);
    e.fonte = m_familia;
    e.nome = nome;
    // A caption stays whole inside its box, whatever the font makes of it.
    e.reduzParaCaber = true;
    return e;
}

ElementoRel &rtPincel::cabecalho(double x, double y, double w, const QString &texto, const QString &nome)
{
    // Headings keep 6.5 pt bold; Courier does not reduce them.
    ElementoRel &e = m_banda.Texto(area(x, y, w, 10), m_geo.Texto(texto), 6.5, true);
    e.fonte = m_familia;
    e.nome = nome;
    return e;
}

void rtPincel::tituloBloco(double altura, const QString &texto)
{
    const QString t = m_geo.Texto(texto);
    if (!m_geo.tituloGirado) {
        // Unturned headings run on one line, so the column breaks become spaces.
        cabecalho(0, 0, 400, QString(t).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return;
    }
    // Read from the bottom up, one column per line, centred on the box.
    const QStringList linhas = t.split(QLatin1Char('\n'));
    const double coluna = 11;
    // Example: with x0 = 30 and two lines, the columns start at 4 and 15. Each is 11 px wide, so
    // the last one ends 4 px left of x0. These rectangles skip area(), so escala does not widen
    // them.
    double x = m_geo.x0 - 4 - coluna * linhas.size();
    for (const QString &l : linhas) {
        // Each column is as tall as the box and starts at the geometry's topo, so the turned text
        // is centred along the box.
        ElementoRel &e = m_banda.Texto(QRectF(Px(x), Px(m_geo.topo), Px(coluna), Px(altura)), l, 5.5, true,
                                       Qt::AlignHCenter | Qt::AlignVCenter);
        e.fonte = m_familia;
        e.angulo = 90;
        x += coluna;
    }
}

ElementoRel &rtPincel::valor(double x, double y, double w, double h, const QString &texto, Qt::Alignment alinhamento,
                             const QString &nome)
{
    QRectF a = area(x, y, w, h);
    // Only left-aligned fields lose m_reducao px from their right side, never going below 1 px.
    // For example, a 100 px field with a reduction of 5 becomes 95 px.
    if ((alinhamento & Qt::AlignHorizontal_Mask) == Qt::AlignLeft)
        a.setWidth(std::max(Px(1), a.width() - Px(m_reducao)));
    // When valorCourierReduz is off, the layout has already sized its Courier values, so courier()
    // is not applied a second time.
    const double tamanho = m_geo.valorCourierReduz ? courier(m_fonte.TamanhoFonteDemaisCampos)
                                                   : m_fonte.TamanhoFonteDemaisCampos;
    // The weight always follows Fonte.Negrito, and AlignBottom keeps the baseline on the row's
    // lower edge.
    ElementoRel &e = m_banda.Texto(a, m_geo.Texto(texto), tamanho, m_fonte.Negrito,
                                   alinhamento | Qt::AlignBottom);
    e.fonte = m_familia;
    e.nome = nome;
    return e;
}

ElementoRel &rtPincel::texto(double x, double y, double w, double h, const QString &texto, double tamanho,
                             bool negrito, Qt::Alignment alinhamento, const QString &nome)
{
    ElementoRel &e =
        m_banda.Texto(area(x, y, w, h), m_geo.Texto(texto), tamanho, negrito, alinhamento | Qt::AlignVCenter);
    e.fonte = m_familia;
    e.nome = nome;
    return e;
}

ElementoRel &rtPincel::memo(double x, double y, double w, double h, const QString &texto, double tamanho,
                            const QString &nome, bool cresce)
{
    ElementoRel e;
    e.tipo = TipoElemento::Memo;
    e.area = area(x, y, w, h);
    e.texto = texto;
    e.tamanho = tamanho;
    e.fonte = m_familia;
    e.nome = nome;
    // With cresce the memo may grow its band to hold its lines; without it the memo keeps the
    // height it is given.
    e.ajustaAltura = cresce;
    return m_banda.Adiciona(e);
}

ElementoRel &rtPincel::quadro(double x, double y, double w, double h, const QString &nome, const QColor &fundo)
{
    ElementoRel e;
    e.tipo = TipoElemento::Quadro;
    e.area = area(x, y, w, h);
    e.nome = nome;
    e.fundo = fundo;
    return m_banda.Adiciona(e);
}

ElementoRel &rtPincel::linha(double x, double y, double w, double h, const QString &nome)
{
    ElementoRel e;
    e.tipo = TipoElemento::Linha;
    e.area = area(x, y, w, h);
    e.nome = nome;
    return m_banda.Adiciona(e);
}

ElementoRel &rtPincel::barras(double x, double y, double w, double h, const QString &dados, const QString &nome)
{
    ElementoRel e;
    e.tipo = TipoElemento::CodigoBarras;
    // Only the Code 128 C symbology is used, which encodes digits in pairs.
    e.simbologia = kv::Simbologia::Code128C;
    e.area = area(x, y, w, h);
    e.texto = dados;
    e.nome = nome;
    return m_banda.Adiciona(e);
}

ElementoRel &rtPincel::logo(const QImage &imagem, const QRectF &lugar, const TExpandeLogoMarcaConfig *ajuste)
{
    ElementoRel e;
    e.tipo = TipoElemento::Imagem;
    e.imagem = imagem;
    e.nome = QStringLiteral("rliLogo");
    e.area = area(lugar.x(), lugar.y(), lugar.width(), lugar.height());
    if (ajuste) {
        const TExpandeLogoMarcaConfig &c = *ajuste;
        // The logo keeps its proportions unless stretching is on and sizing is off.
        e.proporcional = !c.Esticar || c.Dimensionar;
        // A single positive setting makes all four settings the logo's place; these still pass
        // through area() like design values.
        if (c.Altura > 0 || c.Esquerda > 0 || c.Topo > 0 || c.Largura > 0)
            e.area = area(c.Esquerda, c.Topo, c.Largura, c.Altura);
    }
    return m_banda.Adiciona(e);
}

ElementoRel &rtPincel::campo(double topo, double altura, double x, double proximo, const QString &rotulo,
                             const QString &texto, Qt::Alignment alinhamento, const QString &nome)
{
    if (x > 6)
        linha(x - 3, topo, 0, altura);
    // Example: campo(20, 26, 100, 250) puts the caption at (100, 21) with width 146, and the value
    // at (101, 33) with width 143 and height 13, ending at 46.
    titulo(x, topo + 1, proximo - x - 4, rotulo);
    return valor(x + 1, topo + altura - 13, proximo - x - 6, 13, texto, alinhamento, nome);
}

void rtCaixa(rtPincel &p, double topo, int linhas, double h, double extra, double largura)
{
    // Example: 3 rows of 26 px give a frame 79 px high, with inner lines at topo + 26 and topo +
    // 52.
    p.quadro(0, topo, largura, linhas * h + 1 + extra);
    for (int i = 1; i < linhas; ++i)
        p.linha(0, topo + i * h, largura, 0);
}

BandaRel &rtBandaCaixa(kv::Relatorio &rel, kv::TipoBanda tipo, const QString &titulo, int linhas, int h,
                       const TFonte &fonte, const GeometriaDANFe &geometria, double extra)
{
    const double topo = geometria.topo;
    const double caixa = linhas * h + 1 + extra;
    // Example: with topo 12, 3 rows of 26 and no extra, the box is 79 px high and the band 93 px.
    BandaRel &b = rel.Banda(tipo, Px(topo + caixa + 2));
    // This pincel only draws the heading and the frame, so it needs no PDF reduction. Callers fill
    // the rows through a pincel of their own on the returned band.
    rtPincel p(b, fonte, 0, geometria);
    p.tituloBloco(caixa, titulo);
    rtCaixa(p, topo, linhas, h, extra);
    return b;
}

} // namespace danferl
