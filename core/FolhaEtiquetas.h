#pragma once
// A sheet of adhesive labels printed on an ordinary printer, as a label sheet
// layout (`confgetiq`) describes it in centimetres: where each label's text
// starts, and the test sheet that fills every line of every label.

#include "platform/report/Relatorio.h"

#include <QString>

#include <memory>
#include <vector>

class TDataSet;

namespace kv {

class CanvasRave;

struct FolhaEtiquetas {
    QString fonte;
    QString papel;                  // the printer's paper name
    double margemSuperior = 0;      // of the sheet
    double margemEsquerda = 0;
    double largura = 0;             // from one label column to the next
    double altura = 0;              // from one label row to the next
    double margemSuperiorEtiq = 0;  // inside a label
    double margemEsquerdaEtiq = 0;
    int linhas = 0;                 // text lines per label
    int caracteres = 0;             // characters per line
    int linhasFolha = 0;            // rows of labels per sheet
    int colunasFolha = 0;           // columns of labels per sheet

    // The current row of a `confgetiq` dataset.
    static FolhaEtiquetas De(const TDataSet &confgetiq);
    // Where the text of the label at that row and column (from 0) starts.
    double X(int coluna) const { return margemEsquerda + margemEsquerdaEtiq + coluna * largura; }
    double Y(int linha) const { return margemSuperior + margemSuperiorEtiq + linha * altura; }
};

// The page size of a paper name the printers use ("A4", "Letter"...); A4
// when the name is unknown.
QSizeF TamanhoPapel(const QString &nome);

// A canvas in centimetres on the sheet's paper, writing in its font at 10
// points, not bold, on white.
std::unique_ptr<CanvasRave> CanvasDaFolha(const FolhaEtiquetas &folha);

// The test sheet: in every label, line n shows the first digit of n as many
// times as a line holds characters, one line height under the line before,
// in the sheet's font at 10 points. All on one page.
std::vector<PaginaRel> PaginasTesteEtiquetas(const FolhaEtiquetas &folha);

} // namespace kv
