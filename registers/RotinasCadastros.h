#pragma once
// What the small registers of this folder share: the deletion guard of a row
// still referred to, the typed fields of a register's query; a new key from
// a sequence and the update statements come from core/AtualizacaoSQL.h.

#include "core/AtualizacaoSQL.h"
#include "core/TCriadorSQL.h"
#include "platform/db/TFieldType.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

class QWidget;
class TButton;
class TCheckBox;
class TCriadorLookup;
class TDateTimePicker;
class TDBGrid;
class TPanel;
class TRadioGroup;
class TStatusBar;
class TDBCheckBox;
class TDBEdit;
class TLabel;
class TDataSet;
class TDataSource;
class TBitBtn;
class TEdit;
class TField;
class TPageControl;
class TQuery;
class TUpdateSQL;


namespace kv {

// Raises the message (an error, shown as a warning by the deletion) when the
// statement finds a row for the key.
void RecusaSeUtilizado(const QString &sql, const QVariant &chave, const QString &mensagem);
// A deletion the screen itself refuses (information) while the statement
// finds a row for the key; otherwise the usual confirmation.
void ExcluiSeLivre(TDataSource *fonte, const QString &sqlUso, const QVariant &chave, const QString &recusa,
                   const QString &descricao, const QString &entidade);
// Runs the usage checks (statement, refusal) in order: the first that finds
// a row for the key shows its refusal (information) and answers true.
bool RecusaSeEmUso(const QList<QPair<QString, QString>> &usos, const QVariant &chave);
// The same over several usage checks (statement, refusal), run in order:
// the first that finds a row refuses.
void ExcluiSeLivre(TDataSource *fonte, const QList<QPair<QString, QString>> &usos, const QVariant &chave,
                   const QString &descricao, const QString &entidade);
// A persistent field of the query with its label; `obrigatorio` makes the
// save refuse it empty.
TField *CampoCadastro(TQuery &query, const QString &nome, TFieldType tipo, int tamanho, const QString &rotulo,
                      bool obrigatorio);

// A required field of a partner register and its label.
struct CampoObrigatorio {
    const char *coluna;
    const char *rotulo;
};
// Refuses the first field left empty (or blank), in the order given, with
// "É obrigatório o preenchimento do campo" and the label in quotes, focused.
void ExigeCampos(TDataSet *dataSet, std::span<const CampoObrigatorio> campos);
// The labels of the required fields, set when the query opens.
void RotulaCampos(TDataSet *dataSet, std::span<const CampoObrigatorio> campos);
bool EmEdicao(const TDataSet *dataSet);
// A partner register's role row follows its partner row: a new partner
// starts a new role row, an altered one puts the role row in edit, and a
// cancelled one cancels it.
void LigaPapelAoParceiro(TDataSet &parceiro, TDataSet &papel);
// The new-record step of a partner row: code 0, active, the document empty
// and without its mask.
void IniciaNovoParceiro(TDataSet *parceiro);
// Posts a register's record: a field error selects the tab of the field's
// tag and focuses it, any other error is shown as a warning, the silent
// abort shows nothing. True when the record was posted.
bool PostaCadastro(TDataSet &dataSet, TPageControl *paginas);
// A register's query on the statement (its first parameter 0), with cached
// updates through the update object, and its data source without automatic
// editing.
void PreparaConsultaCache(TQuery &query, TUpdateSQL &atualizacao, TDataSource &fonte, const char *nome,
                          const QString &sql);

// Deletes a register's row pending in the query together with the rows the
// statements remove (each takes the code as :0), in one transaction. A
// failure is rolled back, the deletion cancelled and the error shown
// (warning); returns whether the deletion was stored.
bool ExcluiComDependentes(const void *dono, TQuery &query, const QStringList &dependentes, int codigo);
// The same, with the usage checks (statement, refusal) asked again inside the
// transaction after `trava` has locked the register's row (it takes the code
// as :0): a row naming it committed by another workstation while the
// question was shown refuses the deletion (information), nothing deleted.
bool ExcluiComDependentes(const void *dono, TQuery &query, const QStringList &dependentes, int codigo,
                          const QString &trava, const QList<QPair<QString, QString>> &usos);

// A data-aware edit of the field, typed in upper case, at x, y with the
// width given.
TDBEdit *EditDoCampo(QWidget *pai, TDataSource *fonte, const char *nome, const char *campo, int x, int y,
                     int largura);
// A label at x, y, as wide as its text.
TLabel *RotuloEm(QWidget *pai, const char *titulo, int x, int y);
// A check box of an 'S'/'N' column at x, y, as wide as its caption.
TDBCheckBox *MarcaDoCampo(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const char *titulo,
                          int x, int y);
// A small button right beside a control, as high as it.
TButton *BotaoAoLado(QWidget *pai, const QString &nome, const QString &titulo, const QWidget *junto);
// A filter's code edit with its caption above it, its search button and its
// read-only description beside it.
struct CodigoBusca {
    TEdit *codigo;
    TEdit *descricao;
    TBitBtn *botao;
    // Set by CodigoComLookup.
    TCriadorLookup *lookup = nullptr;
};
CodigoBusca CodigoComBusca(QWidget *pai, const char *nome, const char *rotulo, int x, int y);
// The same with its lookup over the provider's statements.
CodigoBusca CodigoComLookup(QWidget *pai, const char *nome, const char *rotulo, int x, int y,
                            const TProvedorSQL &provedor);

// The builders of the list and query screens: the title panel on top, a
// status bar of panels of the widths given at the bottom, a read-only grid
// with its columns (field, caption), a radio group as tall as its rows, a
// check box, a date picker, a caption with a read-only edit under it.
TPanel *PainelTituloEm(QWidget *form, const QString &titulo);
TStatusBar *BarraEstadoEm(QWidget *form, std::initializer_list<int> larguras);
TDBGrid *GradeEm(QWidget *pai, const char *nome, TDataSource *fonte, int x, int y, int largura, int altura,
                 std::initializer_list<std::pair<const char *, const char *>> colunas);
TRadioGroup *EscolhaEm(QWidget *pai, const char *nome, const char *titulo, const QStringList &itens, int indice, int x,
                       int y, int largura, int colunas);
TCheckBox *CaixaEm(QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura);
TDateTimePicker *DataEm(QWidget *pai, const char *nome, int x, int y);
TEdit *LeituraEm(QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura);
// A read-only query on the program's database and its data source, its
// amounts shown "#,##0.00".
void PreparaConsultaLeitura(TQuery &query, TDataSource &fonte, const char *nome, const QString &sql);
// Closes the query, sets the statement, binds the values in order and opens
// it (the uniform message of AbreTabela on failure).
void AbreComValores(TQuery &query, const QString &sql, const QVariantList &valores);
// Runs the statement as a command on the program's database, the values
// bound in order; the number of rows it changed. Begins and commits nothing.
qint64 ExecutaComValores(const QString &sql, const QVariantList &valores);
// A screen's code fields with their lookup statements.
using LookupsCodigo = std::vector<std::pair<QWidget *, TProvedorSQL>>;
// Before a save: a code typed into the screen's focused code field was not
// checked by leaving it. An unknown one is refused with "Código "<label>"
// inexistente!" (warning); false then.
bool ConfereCodigoFocado(const QWidget *form, const LookupsCodigo &lookups);
// How a bulk screen's apply writes a code typed into its apply tab: a
// number from 1 (0 and below are left out, not written), any number, or the
// text as typed.
enum class CodigoAplicado { APartirDeUm, Numero, Texto };
// A code field of an apply tab (its lookup binder made on it), with the
// caption the refusal names.
struct CampoAplicado {
    TEdit *codigo;
    const char *rotulo;
    CodigoAplicado tipo = CodigoAplicado::APartirDeUm;
};
// Before a bulk apply asks for confirmation: every code the apply will
// write must be found by the by-code statement of its field's lookup (a text
// that is no whole number names no numeric code). The first that is not
// found is refused with "Código "<caption>" inexistente!" (warning), its tab
// shown and the field focused; false then, and nothing may be applied.
bool ConfereCodigosAplicados(std::initializer_list<CampoAplicado> campos);
// A field's payment terms ("30;60;90") sorted by OrdenaPrazos; a term that
// is no whole number is refused naming the field, which keeps its value
// (and its edit the typed text).
QString PrazosDoCampo(const QString &texto, TField *campo);
// The rows a dataset shows, a row being inserted included (RecordCount
// leaves it out), for reading with ValueAt without leaving it.
int LinhasVisiveis(const TDataSet *dataSet);

// The next positional parameter (":n") of a statement being built, its
// value appended to `valores`. Once per expression: two calls in one
// expression may run in either order and swap their values.
QString ParametroSQL(QVariantList &valores, const QVariant &valor);
// The lookup of an active partner of a role table ("rca", "rcaparcod").
TProvedorSQL ProvedorPapelAtivo(const char *tabela, const char *chave);
// The state typed in `uf`: its first two letters A to Z, upper case, nothing
// else, so that it may be written into a statement.
QString SiglaDigitada(const TEdit *uf);
// The lookup of a municipality, kept to the state typed in `uf` when it
// holds one (only its letters reach the statement).
TProvedorSQL ProvedorMunicipioUF(const TEdit *uf);
// The receivables' interest routine and their view belong to the
// receivables; until they are in the database the statements that need them
// raise that the routine is not available.
void ExigeJurosRecebiveis();
void ExigeVisaoRecebiveis();

} // namespace kv

#include "core/TCriadorSQL.h"

#include <functional>

namespace kv {

// Runs a screen's action; a refusal or failure it raises is shown as a
// warning (a refused field on its tab, the silent abort stays silent).
// False when it did not finish.
bool ComAviso(const std::function<void()> &acao, TPageControl *paginas = nullptr);
// The labels of the fields, each one required from now on.
void MarcaObrigatorios(TDataSet *dataSet, std::span<const CampoObrigatorio> campos);
// A data-aware edit of the field with its label above it.
TDBEdit *EditComRotulo(QWidget *pai, TDataSource *fonte, const char *nome, const char *campo, const QString &rotulo,
                       int x, int y, int largura);

} // namespace kv

class TBitBtn;
class TEdit;

namespace kv {

// A read-only edit that a lookup fills with a description.
TEdit *CaixaDescricao(QWidget *pai, const char *nome, int x, int y, int largura);
// A lookup's list button beside its code edit.
TBitBtn *BotaoBusca(QWidget *pai, const char *nome, int x, int y);

} // namespace kv
