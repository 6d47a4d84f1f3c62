/*
 * Turns canvas calls given in report units into items on report pages, in points. Each text, line
 * or rectangle is converted by pontos and appended to the last page in m_paginas. Free drawing
 * goes through a QPainter that is made on first use and records into a QPicture; fechaDesenho
 * closes that picture and appends it to the page as one item covering the whole page. NewPage and
 * Paginas close a pending picture first, so it stays on the page it was drawn on. CanvasGravacao
 * writes each call to Registro as a text line, then passes the call on to the base class, which
 * does the drawing.
 */
#include "platform/report/CanvasRave.h"

#include <QPainter>
#include <QPicture>

namespace kv {

// A factor of zero or below falls back to 1, because pontos divides by it. The canvas starts with
// one page already open, so every drawing call can append to m_paginas.back().
CanvasRave::CanvasRave(double fatorUnidades, QSizeF pagina)
    : m_fator(fatorUnidades > 0 ? fatorUnidades : 1.0), m_pagina(pagina)
{
    m_fonte.SetColor(clBlack);
    m_fonte.SetName(QStringLiteral("DejaVu Sans"));
    m_fonte.SetSize(10);
    m_paginas.push_back(PaginaRel{m_pagina, 0, 1, 0, {}, {}});
}

CanvasRave::~CanvasRave()
{
    // Ends a painter that is still open, so its recording is closed before the canvas goes away.
    fechaDesenho();
}

ElementoRel CanvasRave::elementoTexto(const QString &texto) const
{
    ElementoRel e;
    e.texto = texto;
    // An empty name or a size of zero or below falls back to DejaVu Sans 10, the same defaults the
    // constructor sets.
    e.fonte = m_fonte.Name().isEmpty() ? QStringLiteral("DejaVu Sans") : m_fonte.Name();
    e.tamanho = m_fonte.Size() > 0 ? m_fonte.Size() : 10;
    e.negrito = m_fonte.Style() & fsBold;
    e.italico = m_fonte.Style() & fsItalic;
    e.cor = toQColor(m_fonte.Color());
    // White means no background: fundo is left unset, and pintaItem fills only a valid colour.
    if (m_fundo.Color() != clWhite)
        e.fundo = toQColor(m_fundo.Color());
    return e;
}

void CanvasRave::texto(double x, double y, const QString &texto, Qt::Alignment alinhamento)
{
    ElementoRel e = elementoTexto(texto);
    // The width decides how far the text moves left. Centred text 100 points wide at x = 1 inch
    // (72 points) starts at 22.
    const double largura = LarguraTexto(e, texto);
    double esquerda = pontos(x);
    if (alinhamento & Qt::AlignHCenter)
        esquerda -= largura / 2;
    else if (alinhamento & Qt::AlignRight)
        esquerda -= largura;
    // y is the baseline, so the box top sits one ascent above it; pintaTextos adds the ascent back
    // when it draws.
    const double topo = pontos(y) - Ascendente(e);
    e.area = QRectF(esquerda, topo, largura, AlturaLinha(e));
    m_paginas.back().itens.push_back({e, e.area, {}});
}

void CanvasRave::PrintLeft(double x, double y, const QString &t)
{
    texto(x, y, t, Qt::AlignLeft);
}

void CanvasRave::PrintCenter(double x, double y, const QString &t)
{
    texto(x, y, t, Qt::AlignHCenter);
}

void CanvasRave::PrintRight(double x, double y, const QString &t)
{
    texto(x, y, t, Qt::AlignRight);
}

void CanvasRave::MoveTo(double x, double y)
{
    // Only moves the pen; nothing is drawn until LineTo.
    m_caneta = QPointF(pontos(x), pontos(y));
}

void CanvasRave::LineTo(double x, double y)
{
    ElementoRel e;
    e.tipo = TipoElemento::Linha;
    const QPointF fim(pontos(x), pontos(y));
    // The rectangle is left unnormalized because pintaItem draws from topLeft to bottomRight. A
    // line from (0,10) to (10,0) would, once normalized, become the other diagonal.
    e.area = QRectF(m_caneta, fim);
    e.espessura = LarguraCaneta;
    e.cor = toQColor(CorCaneta);
    m_paginas.back().itens.push_back({e, e.area, {}});
    m_caneta = fim;
}

void CanvasRave::Rectangle(double x1, double y1, double x2, double y2)
{
    ElementoRel e;
    e.tipo = TipoElemento::Quadro;
    // Normalized, so the two corners may be given in any order.
    e.area = QRectF(QPointF(pontos(x1), pontos(y1)), QPointF(pontos(x2), pontos(y2))).normalized();
    e.espessura = LarguraCaneta;
    e.cor = toQColor(CorCaneta);
    if (m_fundo.Color() != clWhite)
        e.fundo = toQColor(m_fundo.Color());
    m_paginas.back().itens.push_back({e, e.area, {}});
}

void CanvasRave::NewPage()
{
    // A pending free drawing belongs to the page being left. The new page is numbered one past the
    // current count.
    fechaDesenho();
    m_paginas.push_back(PaginaRel{m_pagina, 0, int(m_paginas.size()) + 1, 0, {}, {}});
}

double CanvasRave::LineHeight() const
{
    // Converts points back to units. A 12-point line with factor 2.54 gives 12 × 2.54 / 72 ≈ 0.42
    // cm.
    return AlturaLinha(elementoTexto(QString())) * m_fator / 72.0;
}

QPainter *CanvasRave::Painter()
{
    // The painter works in points. It is reused until fechaDesenho ends it, which happens at a new
    // page or in Paginas.
    if (!m_pintor) {
        m_desenho = std::make_shared<QPicture>();
        m_pintor = std::make_unique<QPainter>(m_desenho.get());
    }
    return m_pintor.get();
}

void CanvasRave::fechaDesenho()
{
    if (!m_pintor)
        return;
    m_pintor->end();
    m_pintor.reset();
    ElementoRel e;
    e.tipo = TipoElemento::Desenho;
    // The picture covers the whole page and pintaItem draws it at the origin, so the recorded
    // coordinates stay as they were.
    e.area = QRectF(QPointF(0, 0), m_pagina);
    e.desenho = std::move(m_desenho);
    m_paginas.back().itens.push_back({e, e.area, {}});
}

std::vector<PaginaRel> CanvasRave::Paginas()
{
    fechaDesenho();
    std::vector<PaginaRel> paginas = std::move(m_paginas);
    for (PaginaRel &p : paginas)
        p.total = int(paginas.size());
    // After the move m_paginas is valid but its contents are unspecified, so it is cleared before
    // a new first page is opened.
    m_paginas.clear();
    m_paginas.push_back(PaginaRel{m_pagina, 0, 1, 0, {}, {}});
    return paginas;
}

QString CanvasRave::descreveFonte() const
{
    // For example "DejaVu Sans 10 N"; B stands for bold and N for anything else.
    return (m_fonte.Name().isEmpty() ? QStringLiteral("DejaVu Sans") : m_fonte.Name())
           + u' ' + QString::number(m_fonte.Size()) + u' ' + QChar((m_fonte.Style() & fsBold) ? u'B' : u'N');
}

void CanvasGravacao::grava(QChar tipo, double x, double y, const QString &texto)
{
    // Logs the position in units as given, before conversion to points.
    Registro << QString(tipo) + u' ' + QString::number(x, 'f', 2) + u' ' + QString::number(y, 'f', 2) + u' '
                    + descreveFonte() + u'|' + texto;
}

void CanvasGravacao::PrintLeft(double x, double y, const QString &texto)
{
    grava(u'E', x, y, texto);
    CanvasRave::PrintLeft(x, y, texto);
}

void CanvasGravacao::PrintCenter(double x, double y, const QString &texto)
{
    grava(u'C', x, y, texto);
    CanvasRave::PrintCenter(x, y, texto);
}

void CanvasGravacao::PrintRight(double x, double y, const QString &texto)
{
    grava(u'D', x, y, texto);
    CanvasRave::PrintRight(x, y, texto);
}

void CanvasGravacao::MoveTo(double x, double y)
{
    // The pen position is kept here in units because the base class keeps it only in points, and
    // LineTo needs the start of the line for its log line.
    m_x = x;
    m_y = y;
    CanvasRave::MoveTo(x, y);
}

void CanvasGravacao::LineTo(double x, double y)
{
    Registro << QStringLiteral("L %1 %2 %3 %4")
                    .arg(QString::number(m_x, 'f', 2), QString::number(m_y, 'f', 2), QString::number(x, 'f', 2),
                         QString::number(y, 'f', 2));
    m_x = x;
    m_y = y;
    CanvasRave::LineTo(x, y);
}

void CanvasGravacao::Rectangle(double x1, double y1, double x2, double y2)
{
    Registro << QStringLiteral("R %1 %2 %3 %4")
                    .arg(QString::number(x1, 'f', 2), QString::number(y1, 'f', 2), QString::number(x2, 'f', 2),
                         QString::number(y2, 'f', 2));
    CanvasRave::Rectangle(x1, y1, x2, y2);
}

void CanvasGravacao::NewPage()
{
    Registro << QStringLiteral("P");
    CanvasRave::NewPage();
}

} // namespace kv
