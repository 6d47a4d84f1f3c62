#pragma once
// What the goal screens share: over table meta the goal's query, the steps
// before its row is posted, the save of the row with its targets in one
// transaction and the deletion; over the target rows the one-target rule,
// the targets' clean-up before a post, the repetition keys and the writing
// of the goals administration's targets; and the close of a grid screen
// whose rows are written as they are posted.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TDataSet;
class TDataSource;
class TField;
class TQuery;
class TUpdateSQL;

namespace kv {

// "select * from meta where metacod=:0" with cached updates, written through
// the update object over every column of meta keyed on the old metacod, the
// description and status required.
void PreparaConsultaMeta(TQuery &query, TUpdateSQL &atualizacao, TDataSource &fonte);

// A new goal: description forgotten and focused, code 0, active, both
// dates as given.
void IniciaNovaMeta(TDataSet *meta, const QDate &inicio, const QDate &fim);

// Before the goal row is posted: the period from the pickers, the kinds'
// labels, the current user and the server time; an end before the start
// raises "A data de Início deve ser anterior à data de Fim da Meta."; then
// the required fields and the update statements; a new goal with code 0
// draws its code from meta_metacod_seq.
void PreparaGravacaoMeta(TDataSource *fonte, const QDate &inicio, const QDate &fim, const QString &rotuloGrupo,
                         const QString &rotuloItem);

// In one transaction owned by `dono`: the goal row's pending change, then
// `gravaItens` with the goal's code, then commit. A failure is rolled back
// and raised again, the goal row still pending, so that the user may save
// again.
void GravaMetaComItens(TQuery &meta, const void *dono, const std::function<void(int codigo)> &gravaItens);

// After "Tem certeza que deseja excluir essa meta?" (Yes), deletes the
// goal's targets and its row in one transaction. A failure is rolled back,
// the row put back and the message shown (warning). True when deleted.
bool ExcluiMeta(TQuery &meta, const void *dono);

// The repetition keys of the goal grids.
constexpr quint16 VK_F7 = 118;
constexpr quint16 VK_F8 = 119;

// A row of the goals administration takes one target at most: more than
// one above 0 raises "É permitido informar apenas uma das quatro
// colunas." with the four column titles.
void ConfereAlvoUnico(TDataSet *itens, const QStringList &alvos);
// Whether one of the targets is above 0.
bool TemAlvo(const TDataSet &itens, const QStringList &alvos);
// Before a target row is posted: a target not above 0 becomes NULL, and
// metaigrupocod takes the row's group when a target is left, else 0.
void AjustaAlvos(TDataSet *itens, const QStringList &alvos);
// Over every row the list shows, first to last: the rows without a target
// (none of `alvos` above 0), or every row when `sobrescreve`, take the value
// in the field after the fields `limpa` are cleared, and are posted. The
// list is back on its row afterwards.
void RepeteValores(TDataSet &itens, TField *campo, const QVariant &valor, bool sobrescreve, const QStringList &alvos,
                   const QStringList &limpa);
// The targets of the goals administration's rows the list shows (its
// changed rows), by key: a row with a target is written with its one
// target (the others NULL), a row whose stored target was cleared is
// deleted; pairs left alone are not touched.
void GravaAlvosMeta(TDataSet &itens, int codigo);

// Closing a grid screen whose rows are written as they are posted, with a
// row being typed: "Deseja salvar alterações antes de sair?" posts it on
// Yes (and so writes it), cancels it on No, and refuses the close on
// Cancel (silent abort).
void PostaAoFechar(TDataSet &lista);

// "Tem certeza que deseja repetir os valores desse registro para os
// demais?"; true on Yes.
bool ConfirmaRepeticao();

} // namespace kv
