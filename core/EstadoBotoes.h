#pragma once
// The standard toolbar of the register screens follows the dataset's state
// and the user's rights: new, alter and delete only while not editing and
// with the right (alter and delete also need a record), save only while
// editing. Buttons are found by their component names; a screen without one
// of them is simply not affected.

#include <initializer_list>
#include <utility>

class QObject;
class QWidget;
class TDataSource;
class TForm;
class TToolBar;
class TToolButton;

namespace kv {

// A button of the standard toolbar by its name ("tbNovo", "tbAlterar",
// "tbGravar", "tbExcluir", "tbBuscar", "tbImprimir", "tbAtualizar",
// "tbListagem", "tbCopiar", "tbAjuda", "tbSair") with its caption, hint and
// image, added at the end of the bar.
TToolButton *BotaoPadrao(TToolBar *barra, const char *nome);

// The toolbar at the top of a form, captions shown, with the standard
// buttons given (each stored where its pair says; a null place is a
// separator) and the buttons' size.
TToolBar *BarraPadrao(QWidget *form, std::initializer_list<std::pair<TToolButton **, const char *>> botoes,
                      int largura, int altura);

// The rule itself, for the screens that know their state in other terms.
void HabilitaBarraPadrao(TForm *form, bool editando, bool registro, bool incluir, bool alterar, bool excluir);

} // namespace kv

// With the given rights; a record is a first field that is not NULL. Then the
// state in the status bar (MostraEstado). A null form does nothing.
void HabilitaBotoes(TDataSource *fonte, TForm *form, bool incluir, bool excluir, bool alterar);
// With the program-wide rights flags of the current routine; a record is a
// dataset that is not empty; the listing follows the editing state too.
void HabilitaBotoesDireitos(TDataSource *fonte, TForm *form);
