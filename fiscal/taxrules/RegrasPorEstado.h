#pragma once
// What the grids of rules per regime and pair of states share (the rules
// per NCM, per product and per benefit): the columns, the group column
// written through its lookup, the group a repeat writes and its check; and
// the red text of every rule grid's rows that hold no rule.

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

class QRect;
class TColumn;
class TCriadorLookupGrid;
class TForm;
class TDataSet;
class TDBGrid;
class TQuery;

namespace kv {

class FiltrosTributacao;
struct ComandoComValores;

// The group's by-code statement, also the check of a repeated group.
extern const QString kGrupoPorCodigo;

// The fields the group column needs before the rules are read: the group
// (a typed text that is no number refused naming "Grupo Trib") and its
// description.
void CamposDoGrupo(TQuery &regras);
// Regime, its description, origin, destination, the `antesDoGrupo`
// columns (field, caption), group and its description; the group looked up
// by code in `lookups`.
void ColunasRegrasUF(TDBGrid *grade, TQuery &regras, TCriadorLookupGrid &lookups,
                     const std::vector<std::pair<const char *, const char *>> &antesDoGrupo = {});
// The group and its description of the current rule row, for a repeat.
std::vector<std::pair<QString, QVariant>> GrupoDaLinha(const TDataSet &regras);
// After a post: a group of 0 or less clears its description; the row holds
// a rule while its group is above 0.
void MarcaPresencaDoGrupo(TDataSet &regras);
// Draws a cell of a rule grid: red text (255) on the rows whose `presente`
// is 'N', the grid's own drawing on the others.
void DesenhaCelulaRegra(TDBGrid *grade, TForm *form, const QRect &rect, int dataCol, TColumn *coluna, int estado);

// The group of a row, 0 when none.
int GrupoDe(const TDataSet &regras);

// The two statements of a search of rules per state: the situation line
// (0 "Não tributado", 1 "Tributado", 2 "Todos"), the group and the product
// conditions in both, the rule conditions in the rules' only, then each
// one's order.
struct PesquisaPorEstado {
    QString sqlMestre;
    QString sqlRegras;
    QString linhaGrupo;
    QString naoTributado;
    QString tributado;
    QString ordemMestre;
    QString ordemRegras;
};
void MontaPesquisaPorEstado(const PesquisaPorEstado &pesquisa, const FiltrosTributacao &filtros, int situacao,
                            ComandoComValores &mestre, ComandoComValores &regras);

} // namespace kv
