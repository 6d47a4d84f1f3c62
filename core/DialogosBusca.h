#pragma once
// The lookup dialogs and the register searches: each opens a search form over
// a search statement (one LIKE on ":0", which they bind to "%", and an ORDER
// BY), lets the user choose a row and copies it into the screen.
//
// Lookups serve code fields: the chosen row's first columns go to the code
// fields and the next ones to their description fields (`alvos`); they list
// at most 50 rows, and the register searches 200, unless the statement has a
// limit of its own or `adicionaLimite` is off. The multi-selection lookup
// lists every row when asked without a limit, as the binder does.
//
// While a lookup is open PesquisaAberta is set, so that the focus leaving a
// code field for the dialog does not start a second lookup. Every dialog is
// shown through the scripted modal answers in tests.

#include "platform/ui/Graphics.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QWidget;
class TColumn;
class TDBGrid;
class TDataSet;
class TDataSource;
class TField;
class TWinControl;
struct TLookupDestaque;

// `codigos`: the code fields (usually one); `alvos`: the description fields.
// With `proximoControle` the focus moves on after a choice; with
// `preencheEmOrdem` the code fields take the first columns, otherwise the
// last ones. Returns whether a row was chosen. Opening errors carry the
// uniform message of AbreTabela.
bool Localiza(TDataSource *fonte, const QList<QWidget *> &codigos, const QList<QWidget *> &alvos, const QString &sql,
              bool proximoControle, bool preencheEmOrdem, bool adicionaLimite);
// Captions from the field names only; True only when a code field's text changed.
bool LocalizaLivre(const QList<QWidget *> &codigos, const QList<QWidget *> &alvos, const QString &sql,
                   bool proximoControle, bool preencheEmOrdem, bool adicionaLimite);
// Rows whose field `campo` shows `valor` are painted `cor`; True only when a
// code field's text changed.
bool LocalizaDestaque(TDataSource *fonte, const QList<QWidget *> &codigos, const QList<QWidget *> &alvos,
                      const QString &sql, bool proximoControle, bool preencheEmOrdem, const QString &campo,
                      const QString &valor, TColor cor, bool adicionaLimite);
// Over the shared search module: the same statement as last time shows the
// last result again, in the column selected when it closed.
bool LocalizaDestaqueL4(TDataSource *fonte, const QList<QWidget *> &codigos, const QList<QWidget *> &alvos,
                        const QString &sql, bool proximoControle, bool preencheEmOrdem, const QString &campo,
                        const QString &valor, TColor cor, bool adicionaLimite);
// Several rows may be marked: one leaves its code and descriptions, several
// leave "VÁRIOS" in the code field and the codes, comma-separated, in the
// first description field.
bool LocalizaMultipla(TDataSource *fonte, const QList<QWidget *> &codigos, const QList<QWidget *> &alvos,
                      const QString &sql, bool proximoControle, bool preencheEmOrdem, bool adicionaLimite);
// A code typed in a grid cell: the chosen row goes into the grid's selected
// field and `alvos`; True only when the selected field's text changed.
bool LocalizaGrade(TDBGrid *grade, const QList<TField *> &alvos, const QString &sql, bool pressionaEnter,
                   bool preencheEmOrdem);

// The register search: the chosen row's values reload the data source's
// dataset (its parameters, in order). True when a row was chosen.
bool Pesquisa(const QString &sql, TDataSource *fonte, TWinControl *focar, bool adicionaLimite);
bool PesquisarSQL(const QString &sql, TDataSource *fonte, TWinControl *focar, bool adicionaLimite);
// Pesquisa with rows painted by up to seven rules (rows whose field
// `campoRegra` shows valores[i] in cores[i]) and, with `layoutFixo`, fixed
// widths of the first ten columns.
bool PesquisaFiltro(const QString &sql, TDataSource *fonte, const QString &campoRegra, const QStringList &valores,
                    const QList<TColor> &cores, TWinControl *focar, bool adicionaLimite, bool layoutFixo);

namespace kv {

// Localiza with the binder's highlight rule (none when null); True only when
// a code field's text changed.
bool AbrirPesquisa(TDataSource *fonte, const QList<QWidget *> &codigos, const QList<QWidget *> &alvos,
                   const QString &sql, bool proximoControle, bool preencheEmOrdem, bool adicionaLimite,
                   const TLookupDestaque *destaque);

// The row of a search statement (":0" the pattern, ":1"... the values of
// `parametros`) the user chooses in the lookup dialog, its columns as text in
// `linha`; false when none was chosen.
bool EscolheLinhaBusca(const QString &sql, QStringList &linha);
bool EscolheLinhaBuscaParametros(const QString &sql, const QVariantList &parametros, QStringList &linha);

// The statement without a final ";", followed by " limit <n>;" when asked
// and it has no limit of its own.
QString ComLimite(const QString &sql, bool adicionaLimite, int limite);

// One grid column per field of `consulta` (from `inicio`), captioned and
// sized by the caption data source; with `regraTamanho` a field unknown to
// it is as wide as its declared size when that is below 30. The last column
// fills the grid.
void ConfiguraColunas(TDBGrid *grade, TDataSet *consulta, TDataSource *fonte, bool regraTamanho, int inicio = 0);
// One such column, not yet widened; and the widening of the last one.
TColumn *ConfiguraColuna(TDBGrid *grade, TField *campo, TDataSource *fonte, bool regraTamanho);
void AlargaUltimaColuna(TDBGrid *grade);

} // namespace kv
