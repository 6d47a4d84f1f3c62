#pragma once
// Between a screen's code fields and the database: a typed code is looked up
// by the by-code statement and its description fields filled from the row
// found, or the lookup dialog opens over every row when the code does not
// exist (a row whose first column is empty or zero counts as missing); a
// code is checked once more before saving; a list of controls is filled
// from one statement; a delete asks first.

#include "core/TCriadorSQL.h"

#include <QList>
#include <QString>
#include <QVariant>

class QWidget;
class TDBGrid;
class TDataSource;
class TField;
class TWinControl;
struct TLookupDestaque;

// From a code field's OnExit. Does nothing while a lookup dialog is open;
// an empty code empties the descriptions. Returns False for an empty code or
// a lookup left without a choice.
bool ValidaCodigo(TDataSource *fonte, QWidget *codigo, const QList<QWidget *> &alvos, const QString &sqlCodigo,
                  const QString &sqlBusca, TWinControl *botao, bool preencheEmOrdem, bool adicionaLimite);
// For code fields that may hold several codes after a multi-selection: a
// text with digits is reduced to them and checked as one code; a text
// without digits (but the "VÁRIOS" mark) opens the multi-selection lookup.
bool ValidaCodigoMultiplo(TDataSource *fonte, QWidget *codigo, const QList<QWidget *> &alvos,
                          const QString &sqlCodigo, const QString &sqlBusca, TWinControl *botao, bool preencheEmOrdem,
                          bool adicionaLimite);
// A code in the grid's selected field; an unknown one that the user does not
// replace from the lookup aborts silently, so the grid refuses the cell.
bool ValidaCodigoGrade(TDBGrid *grade, const QList<TField *> &alvos, const QString &sqlCodigo,
                       const QString &sqlBusca, bool preencheEmOrdem);
// Before saving: a data-aware code field must hold an existing code, else
// "Código "<field>" inexistente!" is raised.
bool ConfereCodigo(QWidget *controle, const TProvedorSQL &provedor);
// Fills one control per column of the statement's first row, emptying those
// whose value is empty; an empty parameter empties them all without a query.
void PreencherPorSQL(const QString &sql, const QVariant &parametros, const QList<QWidget *> &controles);
void PreencheControles(const QString &sql, const QVariant &parametros, const QList<QWidget *> &controles);
// "tem certeza que deseja excluir <oque>" and the description in quotes; on
// Yes deletes the current record. Errors are shown and give False.
bool ExcluirComConfirmacao(TDataSource *fonte, const QString &descricao, const QString &oque);
// The code, or after a multi-selection ("VÁRIOS") the list of codes. Only
// digits and commas pass (the result is spliced into statement text); any
// other text raises an error.
QString CodigosSelecionados(QWidget *codigo, QWidget *lista, bool virgulaInicial);
// "name=value&", or '' for an empty value.
QString ParametroURL(const QString &nome, const QString &valor);

namespace kv {

// Whether the by-code statement's values (as display texts) stand for a
// missing row.
bool CodigoInexistente(const QVariant &textos);

// ValidaCodigo as the lookup binder runs it: an unknown code opens the
// highlighting lookup when the rule is given, and a one-column statement
// opens the lookup that reports only a changed code.
bool ValidaCodigoDestaque(QWidget *codigo, const QList<QWidget *> &alvos, const QString &sqlCodigo,
                          const QString &sqlBusca, TWinControl *botao, bool preencheEmOrdem, bool adicionaLimite,
                          const TLookupDestaque *destaque);

} // namespace kv
