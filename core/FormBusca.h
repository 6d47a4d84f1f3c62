#pragma once
// What the four search forms share: their layout (a read-only grid over the
// whole client area, a status bar of three panels below it, a timer), the
// program-wide state the dialog routines set before showing one, and the
// typing search itself: the key filter, the typed text, the LIKE pattern and
// the rebuilding of the search statement for the column being searched.
//
// A search statement has one LIKE condition on ":0" and an ORDER BY after
// it; searching another column rewrites the condition to compare that
// column, as text in capitals, and orders by it.

#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"

#include <QString>

#include <functional>

class TColumn;
class TDBGrid;
class TDataSource;
class TField;
class TPanel;
class TQuery;
class TStatusBar;
class TStatusPanel;
class TTimer;

// A rule for painting rows of a search grid: rows whose field `Campo` shows
// `Valor` are written in `Cor` (the order screens paint blocked customers red).
struct TLookupDestaque {
    QString Campo;
    QString Valor;
    TColor Cor = clBlack;
};

namespace kv {

// --- program-wide state (user-interface thread only)

// The grid column of the last typing search or title click; screens may set
// it before a dialog to choose the column it starts on.
extern int UltimaColunaBusca;
// The grid column selected when the shared search form last closed.
extern int UltimaColunaL4;
// The typed text of the last search of a dialog that keeps the memory.
extern QString UltimoTextoBusca;
// The data source whose dataset the register search reloads.
extern TDataSource *FonteChamadora;
// A row was chosen in the search form / the multi-selection form.
extern bool LinhaEscolhidaL;
extern bool LinhaEscolhidaLAvanc;
// The product price-list screen's query while that screen exists: its grid
// uses the title-click search below on it.
extern TQuery *ConsultaListaPreco;
// The shared search module's query while the shared search form exists.
extern TQuery *ConsultaFormL4;

// --- the typing search

// How a column is searched: by its text, as a number, or left as it was.
enum class TipoColunaBusca { Texto, Numero, Outro };
TipoColunaBusca TipoColuna(const TField *campo);

// The text-column flag follows a text or number column; other kinds leave it.
void SegueTipoColuna(bool &colunaTexto, TipoColunaBusca tipo);

// The first step of each typed key: keys a column of that kind does not take
// become #0 (and nothing else happens). A comma typed in a number column
// arrives as a point; `letrasEmNumero` lets letters into number columns too.
void FiltraTeclaBusca(QChar &key, bool colunaTexto, bool letrasEmNumero);
// Backspace removes the last character; a blank at the start is dropped;
// anything else is appended in capitals. Returns the new text.
QString DigitaTextoBusca(const QString &texto, QChar key);
// The LIKE pattern of a typed text, whose own "%", "_" and "\" are made
// literal first: blanks become "%", a "%" follows, and a
// text column is searched anywhere in the value (except "mundes", whose
// names are searched by their start).
QString PadraoBusca(const QString &texto, bool colunaTexto, const QString &campo);

// The four ways a statement is rebuilt for a column, one per caller.
enum class ReconstrucaoBusca {
    DigitacaoL,       // typing in the search form, its title click, the binder's text search
    DigitacaoL2L4,    // typing in the register and shared search forms
    DigitacaoLAvanc,  // typing in the multi-selection form
    TituloL2L4LAvanc  // title click in those three forms
};
// The statement `sql` rebuilt to search and order by the column `campo`.
// `decrescente` is the descending flag (typing) or "the clicked column is
// the last search column" (title click).
QString ReconstroiBusca(const QString &sql, const QString &campo, ReconstrucaoBusca modo, bool decrescente);

// The re-targeting of the basket screens' search dialogs: the statement
// upper-cased, the expression of `campo` (or of its alias) filtered as text in
// capitals at the first LIKE, and put first in the first ORDER BY in place of
// the former first key, descending when `decrescente` and the former list
// was not. The multi-selection form's typing rebuilds statements exactly so.
QString AlteraSQLGrade(const QString &sql, const QString &campo, bool decrescente);

// Binds every ":0" of the query to the pattern.
void LigaPadrao(TQuery &consulta, const QString &padrao);

// The search at every key of the register, shared and multi-selection
// forms: the statement is rebuilt when the selected column is not the last
// search column (which it becomes), then the typed text is searched in it.
void BuscaDigitada(TQuery &consulta, TDBGrid *grade, const QString &texto, ReconstrucaoBusca modo,
                   bool &colunaTexto);
// The same for a dialog that remembers its own re-targeted column
// (`colunaLembrada`, -1 for none) and rebuilds its statement its own way:
// `redireciona` gives the statement for the selected column's field.
void BuscaDigitada(TQuery &consulta, TDBGrid *grade, const QString &texto, bool &colunaTexto, int &colunaLembrada,
                   const std::function<QString(const QString &campo)> &redireciona);

// The column change of a search grid: the status bar names the column, the
// typed text is emptied and its panel sized for the field; returns the kind
// of the column's field (Outro when it has none).
TipoColunaBusca MostraColunaBusca(TStatusBar *barra, TColumn *coluna);

// The title click of the register, shared and multi-selection search forms,
// also used by the product price-list screen for its own grid: rebuilds the
// statement for the clicked column, lists every row ordered by it (the
// second click on the same title reverses the order) and shows the column
// in `barra`. The query is the shared search module's while the shared
// search form exists, the price-list screen's while that exists, and
// `consultaPropria` otherwise. Returns the kind of the column.
TipoColunaBusca BuscaPorTitulo(TQuery *consultaPropria, TStatusBar *barra, TColumn *coluna);

// The layout and the parts the four search forms share. The grid's, the
// timer's and the form's events run the handlers below; by default they are
// those of the forms that search at every key (a column change names the
// column, a title click sorts by it, the timer flashes the window, rows are
// painted by the highlight rule while it is on), and each form overrides
// what it does otherwise. A form calls DoCreate() at the end of its
// constructor.
class FormBusca : public TForm
{
    Q_OBJECT
public:
    // `larguraTexto`: the width of the typed-text panel; `colunaTexto`: the
    // form's text-column flag.
    FormBusca(int larguraTexto, bool &colunaTexto, QWidget *parent = nullptr);
    ~FormBusca() override;

    TPanel *Panel1;
    TDBGrid *DBGridB;
    TPanel *Panel2;
    TStatusBar *StatusBar1;
    TTimer *Timer1;

    // Rows painted by the highlight rule while it is on.
    TLookupDestaque Destaque;
    bool DestaqueAtivo = false;

    // The query the grid shows.
    virtual TQuery &Consulta() = 0;

    // The typed search text (panel 1) and the column name (panel 0).
    QString TextoBusca() const;
    void SetTextoBusca(const QString &texto);

    // Leaves the typed text and the selected column in the last-search
    // memory and clears the descending flag (a dialog's close).
    void GuardaUltimaBusca();

    // Flashes the window's caption and taskbar button.
    void PiscaJanela();

    virtual void FormCreate(TObject *Sender) {}
    virtual void FormShow(TObject *Sender) {}
    virtual void FormClose(TObject *Sender, TCloseAction &Action) {}
    virtual void DBGridBColEnter(TObject *Sender);
    virtual void DBGridBKeyPress(TObject *Sender, QChar &Key) = 0;
    virtual void DBGridBDblClick(TObject *Sender) = 0;
    virtual void DBGridBTitleClick(TColumn *Column);
    virtual void DBGridBDrawColumnCell(TObject *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                       TGridDrawState State);
    virtual void Timer1Timer(TObject *Sender);

protected:
    // Whether the grid's selected column differs from the one of the last
    // call: a reopened query selects its column again, which is no column
    // change for the search.
    bool TrocouColuna();

    // A key typed into the grid of the forms that search at every key: a
    // refused key is dropped, a typed one searched at once. Returns the key
    // when it was Enter or Esc (for the form's own handling), #0 otherwise.
    // The key itself never reaches the grid.
    QChar DigitaEBusca(QChar &Key, ReconstrucaoBusca modo);
    // The same for a dialog that remembers its own re-targeted column and
    // rebuilds its statement its own way (see BuscaDigitada).
    QChar DigitaEBusca(QChar &Key, int &colunaLembrada,
                       const std::function<QString(const QString &campo)> &redireciona);

    bool &m_colunaTexto;

private:
    int m_colunaVista = -1;
};

} // namespace kv
