#pragma once
// The reports that screens draw page by page on a report system's canvas:
// their texts, the steps they share on top of the drawing model (current Y,
// page limit, page counter, header on every new page), the run into the
// preview, and what their screens, derived from the plain form, share.

#include "platform/ui/Graphics.h"

#include <QChar>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QWidget;
class TForm;
class TRvSystem;
class TToolBar;
class TToolButton;

namespace kv {
class CanvasRave;
class DesenhoRave;
struct PaginaRel;
} // namespace kv

// Writes the text on the current page of the canvas at (coluna, linha) in
// the canvas's units: centred on the column ('c'), ending at it ('d') or
// starting at it ('e'); any other letter writes nothing. The canvas keeps
// its current font name and size (the name and size given are not applied,
// nor is the unused value); its style is reset and bold set from the flag;
// the background becomes the colour given.
void TextoRave(kv::CanvasRave &relatorio, const QString &texto, const QString &fonte, double linha, double coluna,
               double naoLido, int tamanho, bool negrito, QChar alinhamento, TColor fundo = clWhite);

namespace kv {

// The text at x on the current line of the drawing: a page break first when
// the line has reached the page limit; with `avanca` the line then moves
// down one line height.
void EscreveRave(DesenhoRave &desenho, double x, const QString &texto, QChar alinhamento, bool negrito,
                 int tamanho, bool avanca = false);
// A rule from x1 to x2 on the current line, a second one 0.05 lower, 0.07
// further and then one line down.
void ReguaDupla(DesenhoRave &desenho, double x1, double x2);
// Runs the report system on an A4 page in its units (landscape when asked)
// and shows the pages in the preview, in its normal size and without the
// set-up dialog. While SaidaDesenho is set the pages go there instead.
void ExecutaDesenho(const TRvSystem &sistema, bool paisagem, QWidget *pai = nullptr);
extern std::function<void(std::vector<PaginaRel> &paginas)> SaidaDesenho;

// The window behaviour the screens derived from the plain form repeat:
// messages brought to the front on paint, the form registered closed and
// freed on close, the form keys and, when asked, the form start on show.
void ComportamentoTelaRelatorio(TForm *tela, bool iniciaForm);
// The screens' tool bar "ToolBar1" under the grey title "Panel5": the
// buttons given (name, caption), then "A&juda" and "&Sair", which closes
// the screen.
TToolBar *BarraTelaRelatorio(TForm *tela, const QString &titulo,
                             std::initializer_list<std::pair<const char *, const char *>> botoes, TToolButton *&ajuda,
                             TToolButton *&sair);

} // namespace kv
