#pragma once
// The keyboard and focus rules that the screens call from their own event
// handlers: form-level keys, focus colours, Enter in grids, balloon hints,
// the start and the close of a screen. User-interface thread only.

#include "platform/ui/Controls.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TComboBox;
class TDataSet;
class TDataSource;
class TDBGrid;
class TForm;
class TPageControl;

// The code a code field remembers and whether the next field entered
// records it (the code fields' routines use both).
extern QString CodigoLembrado;
extern bool LembrarCodigo;

namespace kv {

// Ctrl is held: set by TeclaForm on Ctrl down, cleared by SoltaControle.
extern bool ControlePressionado;
// The background of the focused field, $C08000.
constexpr TColor CorCampoFocado = 0xC08000;
// Asks "Deseja realmente desistir da operação?" (a yes/no question); true
// on Yes.
bool confirmaDesistencia();
// The central data module's partner dataset (filled by the shell at start);
// EntraCampoDocumento clears its document field's mask while it is edited.
extern std::function<TDataSet *()> DataSetParceiroCentral;

// A drop-down list holding `itens`, the first chosen, at (x, y) with the
// screens' usual height.
TComboBox *ComboLista(QWidget *pai, const char *nome, const QStringList &itens, int x, int y, int largura);

// The grid's column of field `campo` drawn as a button with a red " X " (a
// click there deletes the row, handled by the screen); every other column
// is drawn as usual.
void DesenhaColunaExclusao(TDBGrid *grade, const QString &campo);

} // namespace kv

// Form-level keys from a screen's OnKeyDown: Ctrl held, Esc (cancel an edit
// after asking, or close), Ctrl+Left/Right (tabs, wrapping), F1 (help 0).
// The key is never consumed.
void TeclaForm(TDataSource *ds, quint16 Key, TPageControl *pageControl, TForm *form);
// The form's OnKeyPress: the key filter of TiraAcento, and Enter to the next
// control unless the active control is exactly a TMemo, TDBMemo or TDBGrid.
void TeclaPressionada(TObject *Sender, QChar &Key);
// From the screens' OnKeyUp: Ctrl released.
void SoltaControle(quint16 Key);

// Focus colours: $C08000 with a white bold font on entry, white with a
// black regular font on exit (a disabled plain edit keeps its colour).
void EntraCampo(TObject *control);
void SaiCampo(TObject *control);
// EntraCampo for the document field of the partner register.
void EntraCampoDocumento(TObject *control);
// Enter in a data grid: on to the next writable column, posting and moving
// to the next record past the last one.
void EnterGrade(TDBGrid *grid, QChar &Key);
void EnterGradeFoco(TDBGrid *grid, QChar &Key);

// Balloon hints for every named windowed control of the form that has a
// hint: the title before the first "|", the body after it ("Informação" and
// the whole hint when there is no "|").
void DicasBalao(TForm *form);
// A screen's start: balloons, its query opened empty (every parameter 0),
// the login and the company in its caption, the remembered code armed.
void IniciaForm(TForm *form, TDataSource *ds);
// A screen's close: the save question for a dataset with pending changes
// (Cancel, or a save that failed and left the dataset editing, refuses the
// close with a silent abort), the dataset closed, the form marked closed in
// the open-forms list.
void FechaForm(TForm *form, TDataSet *ds);

namespace kv {

// The save question of a screen closed while it edits: "Deseja salvar
// alterações antes de sair?". Yes saves (`grava` answers whether the save
// went through), No drops the edit, Cancel keeps the screen. False when the
// screen must stay open: Cancel, or a save that failed, which has shown why
// and given the screen back as typed. Nothing is asked when not editing.
bool ConfirmaFechamento(bool editando, const std::function<bool()> &grava, const std::function<void()> &desiste);

} // namespace kv
// Brings the open auxiliary dialog (search, message, password, printer,
// deletion reason, wait, question, export) to the front.
void TrazMensagemFrente(TForm *form);
