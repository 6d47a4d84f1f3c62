/*
 * Reads a label sheet layout from a dataset row and prints a test sheet with it. De copies the
 * centimetre measures and counts by column name. CanvasDaFolha makes a canvas on the named paper
 * in the sheet's font. PaginasTesteEtiquetas draws every line of every label at X and Y and
 * returns the canvas pages; the canvas itself is freed on return.
 */
#include "core/FolhaEtiquetas.h"

#include "core/RotinasTexto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/report/CanvasRave.h"

#include <QPageSize>

namespace kv {

namespace {

double cm(const TDataSet &d, const char *coluna)
{
    return d.FieldByName(QString::fromLatin1(coluna))->AsFloat();
}

int contagem(const TDataSet &d, const char *coluna)
{
    return d.FieldByName(QString::fromLatin1(coluna))->AsInteger();
}

} // namespace

FolhaEtiquetas FolhaEtiquetas::De(const TDataSet &d)
{
    FolhaEtiquetas f;
    f.fonte = d.FieldByName(QStringLiteral("confgetiqfonte"))->AsString();
    f.papel = d.FieldByName(QStringLiteral("confgetiqpag"))->AsString();
    f.margemSuperior = cm(d, "confgetiqms");
    f.margemEsquerda = cm(d, "confgetiqme");
    f.largura = cm(d, "confgetiqew");
    f.altura = cm(d, "confgetiqeh");
    f.margemSuperiorEtiq = cm(d, "confgetiqems");
    f.margemEsquerdaEtiq = cm(d, "confgetiqeme");
    f.linhas = contagem(d, "confgetiqeql");
    f.caracteres = contagem(d, "confgetiqecar");
    f.linhasFolha = contagem(d, "confgetiqle");
    f.colunasFolha = contagem(d, "confgetiqce");
    return f;
}

QSizeF TamanhoPapel(const QString &nome)
{
    // Every Qt page size id below LastPageSize is tried, matching its name case-insensitively
    // against the trimmed name; the size is returned in points.
    for (int id = 0; id < QPageSize::LastPageSize; ++id) {
        const QPageSize tamanho(static_cast<QPageSize::PageSizeId>(id));
        if (tamanho.isValid() && tamanho.name().compare(nome.trimmed(), Qt::CaseInsensitive) == 0)
            return tamanho.size(QPageSize::Point);
    }
    return QPageSize(QPageSize::A4).size(QPageSize::Point);
}

std::unique_ptr<CanvasRave> CanvasDaFolha(const FolhaEtiquetas &folha)
{
    auto canvas = std::make_unique<CanvasRave>(2.54, TamanhoPapel(folha.papel));
    canvas->Font()->SetName(folha.fonte);
    canvas->Font()->SetSize(10);
    canvas->Font()->SetStyle(0);
    canvas->Brush()->SetColor(clWhite);
    return canvas;
}

std::vector<PaginaRel> PaginasTesteEtiquetas(const FolhaEtiquetas &folha)
{
    const std::unique_ptr<CanvasRave> pintura = CanvasDaFolha(folha);
    CanvasRave &canvas = *pintura;
    const double altura = canvas.LineHeight();
    for (int r = 0; r < folha.linhasFolha; ++r)
        for (int c = 0; c < folha.colunasFolha; ++c)
            for (int n = 1; n <= folha.linhas; ++n)
                canvas.PrintLeft(folha.X(c), folha.Y(r) + altura * (n - 1),
                                 Replica(QString::number(n).at(0), folha.caracteres));
    return canvas.Paginas();
}

} // namespace kv
