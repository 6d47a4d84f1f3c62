#pragma once
// Small chores that screens of every subsystem share: clearing and
// renumbering a cached dataset, labels and widths of fields, the state and
// code shown in a screen's status bar and code panel, owner drawing of grid
// cells, texts kept across a search, focus re-entry, the wait form and the
// list of summary panels. User-interface thread only.

#include "platform/db/TFieldType.h"
#include "platform/ui/DBGrids.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QLineEdit;
class QRect;
class QWidget;
class TDataSet;
class TDataSource;
class TForm;
class TPanel;

namespace kv {

// Raised while RecarregaLista rebuilds a dataset: the dataset's other
// handlers skip their work meanwhile.
extern bool RecarregandoLista;

// Panel 1 of the form's "StatusBar1" gets the text; with limpaPainel0 panel
// 0 is emptied too. A form without that bar (or with fewer than two panels)
// is left alone.
void MostraTextoEstado(TForm *form, const QString &texto, bool limpaPainel0);
// The first field's integer value in its display format (NULL reads as 0).
QString TextoCodigo(const TDataSet *dataSet);
// Small integer, integer, word, float, currency and large integer: the
// fields grids align to the right and new rows start at 0.
bool TipoNumerico(TFieldType tipo);

} // namespace kv

// Deletes every row of the dataset, its controls disabled meanwhile.
void ApagaRegistros(TDataSource *fonte);
// Renumbers a cached dataset 1, 2, 3 ... in ascending (stable) order of the
// sort field, rebuilding it only when the order or the numbers are off.
// Returns the number of rows; does nothing on a closed dataset.
int RecarregaLista(TDataSource *fonte, const QString &campoNumero, const QString &campoOrdem);
// The field's display label; for a missing field the name with its first
// letter in capitals and "_" as blanks ("valor_total" -> "Valor total").
QString RotuloCampo(TDataSource *fonte, const QString &campo);
// The field's display width; 0 for a missing field.
int LarguraCampo(TDataSource *fonte, const QString &campo);
// "Consultando", "Alterando" or "Incluindo" in panel 1 of the form's status
// bar by the dataset's state (panel 0 emptied while editing); other states
// leave the bar alone.
void MostraEstado(TDataSource *fonte, TForm *form);
// " Código => " and the first field's value in the form's "PanelCodigo".
void MostraCodigo(TForm *form, TDataSet *dataSet);
// Owner drawing of a grid cell from the grid's OnDrawColumnCell: white text
// on a selected cell of a focused grid, the given colour otherwise; numbers
// right-aligned (8 pixels from the edge in a bold column, 2 otherwise), other
// fields 2 pixels from the left.
void DesenhaCelula(TDBGrid *grade, TColor corTexto, const QRect &rect, TForm *form, TGridDrawState estado,
                   TColumn *coluna);
// Texts of controls kept while a code field's search runs: "r" saves them,
// "p" puts them back and forgets them, "l" forgets them. Without a
// remembered code every mode acts as "l".
void GuardaTextos(const QList<QLineEdit *> &controles, const QString &modo);
// Leaves the active control and enters it again, so its exit and enter
// handlers run.
void ReforcaFoco(TForm *form);
// Closes and releases the wait form when it is open.
void FechaAguarde();
// The balloon tooltip of a control, with the information icon whatever the
// icon asked for (the balloons of the screens show no other).
void CriaDicaBalao(QWidget *controle, int icone, const QString &titulo, const QString &texto);

// A node of the list of summary panels; the list's user keeps the head.
struct TipoPainel {
    QPointer<TPanel> painel;
    QString nome;
    std::unique_ptr<TipoPainel> proximo;
};

// The node of a panel of the same name takes the panel; otherwise a new node
// goes to the head.
void RegistraPainel(std::unique_ptr<TipoPainel> &cabeca, TPanel *painel);
// The first node whose name is the panel's name; null when none.
TipoPainel *ProcuraPainel(const std::unique_ptr<TipoPainel> &cabeca, TPanel *painel);
