#pragma once
// What the two pricing screens share on their price rows: the colour and
// the icon of a cell, the drawing of both, the availability mark of a row,
// the simulation panel and the simulation dialog of the current row, the
// step from the book grid to the value grid, and the save of the changed
// rows with its progress.

#include "platform/ui/Graphics.h"

#include <QRect>
#include <functional>
#include <QString>

class QProgressBar;
class QWidget;
class TBitBtn;
class TCheckBox;
class TColumn;
class TDBGrid;
class TDataSource;
class TFrameFormPrecoFiltros;
class TPageControl;
class TTabSheet;
class TDataSet;
class TForm;
class TLabel;
class TQuery;

namespace kv {

// The tabs "Filtros" (the filter frame and "Apenas produtos marcados no
// livro") and "Precificação" of a pricing screen.
struct AbasPrecificacao {
    TPageControl *paginas;
    TTabSheet *filtros, *precificacao;
    TFrameFormPrecoFiltros *frame;
    TCheckBox *marcados;
};
AbasPrecificacao CriaAbasPrecificacao(QWidget *form);
// A list of a pricing screen: cached rows that typing never starts editing.
void PreparaListaPrecificacao(TQuery &q, TDataSource &fonte, const QString &nome);
// Every column of the grid that has no title yet gets the pricing screens'
// title of its field, so that a user never reads a field's name.
void TitulaGradePrecificacao(TDBGrid *grade);

// Icons of a price cell: the price below (or equal to) the ideal price,
// above it, and the book that follows another.
enum IconePrecificacao { IconeNenhum = -1, IconeAbaixo = 0, IconeAcima = 1, IconeVinculado = 2 };

// The font colour of `campo` of record `registro` (1-based): the prices of a
// linked book in the value grid greyed, every other cell red for a product
// without a tax group, else black.
TColor CorCelulaPrecificacao(const TDataSet &precos, int registro, const QString &campo, bool gradeValores);
// The icon of a price cell: the future price always has one, the current
// price only when it differs from the ideal price.
int IconePrecoPrecificacao(const TDataSet &precos, int registro, const QString &campo);
// A grid cell drawn in its colour with a square mark as high as the cell at
// its left (none when `marca` is empty) and the text to the right of it.
void DesenhaCelulaComMarca(TDBGrid *grade, const QRect &rect, TColumn *coluna, int estado, TColor cor,
                           const QString &marca, TColor corMarca, TForm *form);
// The cell drawn in its colour, after the icon when it has one.
void DesenhaCelulaPrecificacao(TDBGrid *grade, const QRect &rect, int coluna, int estado, TColor cor, int icone,
                               TForm *form);
// "X" and " " in turn on the current row's `chk`, posted.
void AlternaMarcaPrecificacao(TDataSet &precos);
// Shows or hides the simulation panel by the button's caption ("Abrir
// Simulação (F1)" shows it) and names the button for the next click; true
// when shown.
bool AlternaPainelSimulacao(QWidget *painel, TBitBtn *botao);
// The simulation of the current row at the price `base` names (0 current,
// 1 future, 2 ideal), with the columns' titles; nothing while the panel is
// hidden or the list empty.
void AtualizaPainelSimulacao(const QWidget *painel, TQuery &simulacao, TDBGrid *grade, const TDataSet &precos,
                             int base);
// The simulation dialog of the current row at its current price, modally;
// nothing without a product.
void AbreSimulacaoDaLinha(QWidget *pai, const TDataSet &precos);
// Right past the book grid's last column: on in the value grid, at its
// next column shown after the selected one.
void PassaParaGradeValores(TDBGrid *valores);

// The rows a save writes: those whose "atualizado" is 'N'.
int ContaLinhasPendentes(TDataSet &precos);
// "Produto: <procod> -  Livro: <lpcod> <lpdes>" of the current row.
QString LinhaProgressoPrecificacao(const TDataSet &precos);
// Writes the `pendentes` rows ContaLinhasPendentes counted, one by one with
// `grava`, each marked 'S' once written while `marcaAlteracao` is false (the
// mark is no change of the user's); the bar and the caption follow the
// rows. A failing row raises: it and the rest keep their mark.
void GravaLinhasPendentes(TDataSet &precos, int pendentes, QProgressBar *barra, TLabel *rotulo,
                          const std::function<void(TDataSet &)> &grava, bool &marcaAlteracao);

} // namespace kv
