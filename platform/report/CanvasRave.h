#pragma once
// The report canvas of pages drawn from code (the loading maps, listings
// drawn line by line): texts placed left, centred or right at a position,
// the canvas font and background colour, a pen for lines, new pages and the
// line height of the current font, in the report's units (inches with the
// factor 1, centimetres with 2.54). What is drawn becomes report pages
// (Relatorio.h), so it prints, previews and writes PDF like any report.
//
// CanvasGravacao records each operation as a line of text besides drawing,
// for tests to read back.

#include "platform/report/Relatorio.h"
#include "platform/ui/Graphics.h"

#include <QPointF>
#include <QStringList>

#include <memory>
#include <vector>

class QPainter;
class QPicture;

namespace kv {

class CanvasRave
{
public:
    // A4 portrait unless told otherwise; units per inch as the report
    // system's units factor (1 inches, 2.54 centimetres).
    explicit CanvasRave(double fatorUnidades = 1.0, QSizeF pagina = QSizeF(Mm(210), Mm(297)));
    virtual ~CanvasRave();
    CanvasRave(const CanvasRave &) = delete;
    CanvasRave &operator=(const CanvasRave &) = delete;

    // Name, size and style of the text that follows; the colour is the pen
    // of the text.
    TFont *Font() { return &m_fonte; }
    // Background of the texts that follow (clWhite: none drawn).
    TBrush *Brush() { return &m_fundo; }
    double LarguraCaneta = 1;  // in points
    TColor CorCaneta = clBlack;

    // The text with its baseline at y: starting at x, centred on x, ending
    // at x.
    virtual void PrintLeft(double x, double y, const QString &texto);
    virtual void PrintCenter(double x, double y, const QString &texto);
    virtual void PrintRight(double x, double y, const QString &texto);
    virtual void MoveTo(double x, double y);
    virtual void LineTo(double x, double y);
    virtual void Rectangle(double x1, double y1, double x2, double y2);
    virtual void NewPage();
    // Height of a line of the current font, in units.
    double LineHeight() const;
    int PaginaAtual() const { return int(m_paginas.size()); }

    // A painter in points on the current page, for routines that draw on a
    // painter themselves (TextoRave); it stays valid until the next page.
    QPainter *Painter();

    // The pages drawn so far; the canvas is finished with them.
    std::vector<PaginaRel> Paginas();

protected:
    QString descreveFonte() const;

private:
    void texto(double x, double y, const QString &texto, Qt::Alignment alinhamento);
    ElementoRel elementoTexto(const QString &texto) const;
    double pontos(double unidades) const { return unidades * 72.0 / m_fator; }
    void fechaDesenho();

    double m_fator;
    QSizeF m_pagina;
    TFont m_fonte;
    TBrush m_fundo;
    QPointF m_caneta;
    std::vector<PaginaRel> m_paginas;
    std::shared_ptr<QPicture> m_desenho;
    std::unique_ptr<QPainter> m_pintor;
};

class CanvasGravacao : public CanvasRave
{
public:
    using CanvasRave::CanvasRave;

    // One line per operation, positions in units with two decimals:
    // "E 1.00 2.50 Verdana 10 N|texto" (E, C, D: left, centre, right; N or
    // B: bold), "L 1.00 2.00 19.00 2.00" for a line, "R ..." for a
    // rectangle, "P" for a new page.
    QStringList Registro;

    void PrintLeft(double x, double y, const QString &texto) override;
    void PrintCenter(double x, double y, const QString &texto) override;
    void PrintRight(double x, double y, const QString &texto) override;
    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;
    void Rectangle(double x1, double y1, double x2, double y2) override;
    void NewPage() override;

private:
    void grava(QChar tipo, double x, double y, const QString &texto);
    double m_x = 0, m_y = 0;
};

} // namespace kv
