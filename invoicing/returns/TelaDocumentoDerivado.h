#pragma once
// What the screens that build an invoice from an earlier one (customer
// returns, future-delivery deliveries) share: their controls and grids are
// made alike, and a document being typed is guarded the same way against
// Esc and closing.

#include "platform/db/TField.h"

#include <QString>

#include <array>
#include <functional>

class QWidget;
class TBitBtn;
class TDataSource;
class TDBGrid;
class TEdit;
class TFormBase;
class TPageControl;
class TQuery;

namespace kv {

// A read-only (or typed) edit of the screen.
TEdit *EditDocumento(QWidget *pai, const char *nome, int x, int y, int largura, bool leitura = true);
// A caption over a control of the screen.
void RotuloDocumento(QWidget *pai, const char *texto, int x, int y);
// The labelled read-only edits of the box "NF de Venda": number, series,
// customer code and name (the name's edit called `nomeCliente`), value,
// operation type and status, set into `edits` in this order.
void CaixaNotaVenda(QWidget *caixa, const std::array<TEdit **, 7> &edits, const char *nomeCliente);
// The search button beside a code edit.
TBitBtn *BotaoDocumento(QWidget *pai, const char *nome, int x, int y);
// A grid's dataset on the program's database, its rows kept in memory until
// the save.
void PreparaGradeDocumento(TQuery &q, TDataSource &fonte, const char *nome, const char *sql);
// A calculated column, with its display format.
void CalculadoDocumento(TQuery &q, const char *nome, TFieldType tipo, const char *formato = nullptr);
// While a document is typed its grid takes typing cell by cell; otherwise
// it is read-only and selects whole rows. Its first `destacadas` columns
// (the earlier invoice's own) are painted in the window colour while typed
// and in the information colour otherwise.
void ModoGradeDocumento(TDBGrid *grade, bool digitando, int destacadas);
// A refused value brings the user back to its cell.
void FocaCampoGrade(TDBGrid *grade, const QString &campo);

// Esc drops the document being typed (after "Deseja realmente desistir da
// operação?"), never the screen; other keys take the common form keys.
// Closing while a document is typed asks to save it: Yes saves (a refused
// save keeps the screen open), No drops it, Cancel stays.
void GuardaDocumentoDigitado(TFormBase *form, TPageControl *paginas, std::function<bool()> digitando,
                             std::function<void()> grava, std::function<void()> desiste);

} // namespace kv
