#pragma once
// Code fields: an edit for the code of a register entry, a search button
// beside it and read-only edits with the entry's description. Space opens
// the search; changing the code clears the description; the code is
// validated on exit only when it really changed, otherwise the descriptions
// are put back. The program remembers one code at a time (CodigoLembrado,
// armed by LembrarCodigo), and with it the texts of that code's description
// fields.
//
// The usual wiring of a code edit:
//     OnEnter    SaiCampoCodigo(edit, {descriptions})
//     OnChange   VerificaCodigoAlterado(edit, {descriptions})
//     OnKeyPress EspacoBusca(edit, key, dataset, button), then a digit filter
//     OnExit     SaiCampo; ValidaCodigo when TiraZerosEsquerda(text) differs
//                from CodigoLembrado, else GuardaTextos(descriptions, "p")
//                and LembrarCodigo = true.

#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;
class TControl;
class TDataSet;
class TDataSource;
class TField;

// OnEnter of a code edit (despite its name): normal colours; when a code is
// to be remembered, records it without leading zeros and saves (or, for an
// empty code, forgets) the dependents' texts.
void SaiCampoCodigo(QWidget *edit, const QList<QWidget *> &dependentes);
// OnEnter of a data-aware code: records the field's text when armed.
void GuardaCampo(TField *campo);
// Forgets the remembered code and brings the user back to the field.
void LimpaCodigo(TField *campo);
// OnChange of a code edit: the dependents are emptied once the code differs
// (for a data-aware edit, from its field's value, leading zeros aside).
void VerificaCodigoAlterado(QWidget *edit, const QList<QWidget *> &dependentes);
// OnKeyPress of a code edit: Space never types; in an edit that may change
// (a data-aware one only while its dataset is edited or inserted) it clicks
// the search button instead.
void EspacoBusca(QWidget *edit, QChar &key, TDataSet *dataSet, TControl *botao);

// Copies fields of the current row of `fonte` into the controls (`campos`:
// one name per control, or a single name for all), each control's OnChange
// running after it; unless `semEnter` the last control then handles an
// Enter as if typed, and it (or the first, when it cannot) gets the focus.
void PreencheDaBusca(TDataSource *fonte, const QList<QWidget *> &controles, bool semEnter,
                     const QStringList &campos);
// The same without OnChange, then the focus moves on to the next control.
void PreencheEAvanca(TDataSource *fonte, const QList<QWidget *> &controles, bool semEnter,
                     const QStringList &campos);
// Copies every control; only the first's OnChange runs; the first gets the focus.
void CopiaCamposBusca(TDataSource *fonte, const QList<QWidget *> &controles, const QStringList &campos);

// The order-approval screen's product entry: a product (by code, reference
// or barcode, as the mode button's caption says) and its packaging, with
// their description; opens the product or packaging search when needed.
// With a price book (above 0) only the products the book sells count, as
// the retail order screen asks.
bool ValidaProdutoEmbalagem(QWidget *produto, QWidget *embalagem, TControl *botaoModo, const QString &sqlBusca,
                            const QList<QWidget *> &descricoes, int livro = 0);
// A product reference typed in place of a code becomes the product's code
// (among the supplier's products when a supplier is given); an unknown
// reference is refused unless it is itself a number.
void TrocaReferenciaPorCodigo(TField *alvo, int fornecedor, int empresa);
void TrocaReferenciaPorCodigo(QWidget *alvo, int fornecedor, int empresa);

namespace kv {

// The edits among the controls, for the kept texts of GuardaTextos.
QList<QLineEdit *> Edits(const QList<QWidget *> &controles);

// Lets the copy of a record remember its code and description as if the
// user had entered its code field (the save routines' copy calls it).
void RegistraCamposCodigo();

} // namespace kv
