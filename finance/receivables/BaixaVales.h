#pragma once
// The write-off of employee vouchers without a window: the open voucher
// documents of the company (the debtor's employee cost centre in place of
// the document's own) and the write-off of the marked ones through the
// document data module, with the typed account on every document.

#include <QDate>
#include <QString>

#include <memory>
#include <optional>

class TDataSet;
class TDMDoc;
class TQuery;

namespace kv {

// The filters of the list; the typed texts are bound, never pasted into
// the statement.
struct FiltroBaixaVale {
    int Empresa = 0;
    std::optional<int> Cobranca;
    std::optional<int> Devedor;
    QString Valor;                    // part of the face value as text
    std::optional<QDate> De, Ate;     // empty for "Qualquer Data"
    bool PorLancamento = false;       // else by due date
    QDate Hoje;                       // for the days overdue
};

// The open 'CRV' documents, in due-date order, with a blank mark, editable
// in the list (cached updates).
std::unique_ptr<TQuery> AbreValesABaixar(const FiltroBaixaVale &filtro);

// Writes off the rows of `lista` whose mark is 'X' onto the register, each
// with account `conta`, as receivables, in one transaction (the module
// locks each document: one written off meanwhile elsewhere is refused and
// nothing is written). Refused first: nothing marked, no register, no
// account. False when the module's check stops. The list is left
// unfiltered.
bool BaixaVales(TDMDoc *modulo, TDataSet *lista, int caixa, int conta);

} // namespace kv
