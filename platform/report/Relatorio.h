#pragma once
// Banded reports. A report is a list of bands (title, page header, column
// header, detail, sub-detail fed by a list, group header and footer,
// summary, page footer), each holding positioned elements. Laying out
// (Prepara) turns a report, or a chain of reports printed as one job, into
// pages of placed elements without painting anything, so tests read which
// bands, texts and heights land on which page; Pintura.h only draws pages.
//
// Units are PDF points (1/72 inch), measured from the top left corner of the
// band; design positions in 96-dpi pixels or centimetres convert with Px and
// Cm. User-interface thread only (fonts are measured with shared caches).

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPicture;

namespace kv {

constexpr double Px(double pixels) { return pixels * 72.0 / 96.0; }
constexpr double Cm(double centimetros) { return centimetros * 72.0 / 2.54; }
constexpr double Mm(double milimetros) { return milimetros * 72.0 / 25.4; }

enum class TipoElemento { Texto, Memo, Imagem, Linha, Quadro, Elipse, QuadroArredondado, CodigoBarras, QRCode, Desenho };
// Code 128 C packs digit pairs (access keys); plain Code 128 picks its code
// sets by itself.
enum class Simbologia { Code128C, Code128, EAN13 };

struct ElementoRel {
    TipoElemento tipo = TipoElemento::Texto;
    // Within the band. A line runs from the top left to the bottom right
    // corner (a zero width or height gives a vertical or horizontal line).
    QRectF area;
    // The text of a label or memo, or the data of a barcode or QR code.
    QString texto;
    QString fonte = QStringLiteral("DejaVu Sans");
    double tamanho = 8;  // points
    bool negrito = false;
    bool italico = false;
    Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop;
    // 0, 90, 180 or 270 degrees, counter-clockwise, around the area's centre.
    int angulo = 0;
    QColor cor = Qt::black;
    QColor fundo;  // invalid: nothing behind
    double espessura = 0.5;
    // "%PAGINA%" and "%PAGINAS%" become the page number and the page count
    // of the document; only in elements marked so, never in data texts.
    bool contadorPaginas = false;
    // A memo that grows its band to hold every line; otherwise it prints
    // the whole lines that fit in its area and drops the rest.
    bool ajustaAltura = false;
    // A label whose text is wider than its area (taller, when turned) is
    // laid out in a smaller size until it fits, down to 3 points.
    bool reduzParaCaber = false;
    bool visivel = true;
    QImage imagem;
    bool proporcional = true;
    Simbologia simbologia = Simbologia::Code128;
    // A name to find the element from the band's handler.
    QString nome;
    // Drawn with a painter of its own, in points from the page's corner.
    std::shared_ptr<const QPicture> desenho;
};

enum class TipoBanda {
    Titulo,
    CabecalhoPagina,
    CabecalhoColunas,
    CabecalhoGrupo,
    Detalhe,
    SubDetalhe,
    RodapeGrupo,
    Resumo,
    RodapePagina
};

class BandaRel
{
public:
    BandaRel(TipoBanda tipo, double altura) : tipo(tipo), altura(altura) {}

    TipoBanda tipo;
    double altura;
    bool visivel = true;
    // Starts a new page before the band prints, unless the page holds only
    // its headers yet.
    bool novaPaginaAntes = false;
    std::vector<ElementoRel> elementos;

    ElementoRel &Adiciona(const ElementoRel &elemento);
    ElementoRel &Texto(const QRectF &area, const QString &texto, double tamanho = 8, bool negrito = false,
                       Qt::Alignment alinhamento = Qt::AlignLeft);
    // The element of that name; raises when there is none.
    ElementoRel &Elemento(const QString &nome);

    // Runs before each print of the band (once per record, per page for the
    // page bands, per item for a sub-detail): may change visibility, height
    // and the elements' texts.
    std::function<void(BandaRel &)> AntesImprimir;
    // Sub-detail: the number of items of the current record, and the move to
    // an item before the band prints it.
    std::function<int()> Itens;
    std::function<void(int)> AoItem;
    // Group header: the group's key for the current record; a change closes
    // the group (group footers) and opens the next (group headers).
    std::function<QString()> ChaveGrupo;
};

class Relatorio
{
public:
    Relatorio();
    ~Relatorio();
    Relatorio(const Relatorio &) = delete;
    Relatorio &operator=(const Relatorio &) = delete;

    QSizeF pagina{Mm(210), Mm(297)};
    QMarginsF margens;
    // PDF metadata: title and creator go to the information dictionary,
    // subject and keywords to the XMP metadata as well.
    QString titulo;
    QString assunto;
    QString palavrasChave;
    QString autor;
    QString criador = QStringLiteral("Kelvora");

    // Detail records: the report prints `registros` records, calling
    // AoRegistro with each index (0-based) before its bands.
    int registros = 1;
    std::function<void(int)> AoRegistro;

    // In a chain, the page numbers of this report start again at 1.
    bool reiniciaNumeracao = false;
    // The report printed after this one in the same job (not owned).
    Relatorio *proximo = nullptr;

    BandaRel &Banda(TipoBanda tipo, double altura);
    const std::vector<std::unique_ptr<BandaRel>> &Bandas() const { return m_bandas; }

private:
    std::vector<std::unique_ptr<BandaRel>> m_bandas;
};

// A band as it landed on a page.
struct BandaPagina {
    TipoBanda tipo;
    double topo;
    double altura;
};

// An element as it landed on a page: a copy taken when its band printed,
// its area in page coordinates, and a memo's lines as they will be drawn.
struct ItemPagina {
    ElementoRel elemento;
    QRectF area;
    QStringList linhas;
};

struct PaginaRel {
    QSizeF tamanho;
    int documento = 0;  // index of the report in the chain
    int numero = 0;     // page number within its numbering run
    int total = 0;      // pages of that run
    std::vector<BandaPagina> bandas;
    std::vector<ItemPagina> itens;

    // Every text of the page (labels and memo lines), top to bottom.
    QStringList Textos() const;
};

// Lays the report and every report chained after it out into pages.
std::vector<PaginaRel> Prepara(Relatorio &relatorio);

// The lines of a memo as they wrap in the width with the element's font:
// at the blanks, or inside a word longer than the width; "\n" breaks.
QStringList QuebraLinhas(const ElementoRel &memo, double largura);
// Height of one line of the element's font, its ascent, and the width of a
// text in it, in points.
double AlturaLinha(const ElementoRel &elemento);
double Ascendente(const ElementoRel &elemento);
double LarguraTexto(const ElementoRel &elemento, const QString &texto);
// The element's font for a device of that resolution, sized so that the
// painter's scale of dpi/72 brings it back to its size in points.
QFont FonteElemento(const ElementoRel &elemento, double dpi = 72);

} // namespace kv
