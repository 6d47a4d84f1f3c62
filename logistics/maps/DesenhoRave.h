#pragma once
// The drawing model shared by the map and invoice handlers: a current Y in
// the document's units, a page limit, a page counter and a page header run
// on every new page.

#include <QString>
#include <QVariant>

#include <functional>

class TDataSet;

namespace kv {

class CanvasRave;

class DesenhoRave
{
public:
    DesenhoRave(CanvasRave &canvas, double limite, double xRegua1, double xRegua2, int tamanho);

    CanvasRave &Canvas() { return m_canvas; }
    double Y = 0;
    int Pagina = 1;
    // Drawn by NovaPagina after the page change; it sets Y back to the top.
    std::function<void()> Cabecalho;
    // Runs after each rule (the line budget of the half-sheet invoice).
    std::function<void()> AposRegua;

    // The text left-aligned at x on the current line, Verdana of the size
    // (0: the layout's), black on white; a page change first when Y has
    // reached the limit. With `avanca` the line advances after it.
    void ImprimeCampo(const QString &texto, bool avanca, double x, int tamanho = 0, bool negrito = false);
    // A rule across the page on the current line; the line advances.
    void TracaLinha();
    // A rule from x1 to x2 on the current line, without advancing.
    void Regua(double x1, double x2);
    // Rule, next page, page header.
    void NovaPagina();
    // Page change when the current line lies at or past the limit.
    void TestaPagina();
    // One line down in the current font.
    void PulaLinha();

private:
    void fonte(int tamanho, bool negrito);

    CanvasRave &m_canvas;
    double m_limite;
    double m_x1, m_x2;
    int m_tamanho;
};

// Alinha with "e"/"d" and the cut flag, for the fixed-width fields.
QString Campo(const QString &texto, int largura, bool cortar = false, bool direita = false);
// A column of the current row as text.
QString TextoCampo(TDataSet *dados, const char *campo);
// A numeric column formatted with a mask ("#,##0.00", "0000").
QString MascaraCampo(TDataSet *dados, const char *campo, const char *mascara);

// A comma-separated list of codes as integers; raises a clear message when
// an item is not a whole number. Blank items are skipped.
QVariantList ListaCodigos(const QString &texto);
// ":n,:n+1,..." for the list, or "null" when it is empty (an "in" list that
// matches nothing).
QString Marcadores(const QVariantList &codigos, int primeiro);

} // namespace kv
