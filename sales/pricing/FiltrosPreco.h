#pragma once
// The code filters of the price-table print screens: a code field with its
// search button and description box, bound to a lookup, and the codes they
// hold read back as plain integers, whatever was typed into them.

#include "core/TCriadorSQL.h"
#include "registers/RotinasCadastros.h"

#include <QList>
#include <QString>

#include <initializer_list>

class QWidget;
class TBitBtn;
class TDBCheckBox;
class TDBGrid;
class TDataSource;
class TEdit;
class TLabel;
class TPanel;
class TQuery;
class TRadioGroup;
class TToolBar;

namespace kv {

struct FiltroCodigo {
    TEdit *codigo = nullptr;
    TBitBtn *botao = nullptr;
    TEdit *descricao = nullptr;
    QString rotulo;  // names the field in a refusal
};

// The controls of a labelled filter at y, bound to no lookup.
FiltroCodigo CriaCamposFiltro(QWidget *pai, const QString &nome, const QString &rotulo, int y);
// A labelled filter at y; `multiplo` lets the button choose several rows.
FiltroCodigo CriaFiltroCodigo(QWidget *pai, const QString &nome, const QString &rotulo, int y,
                              TProvedorSQL provedor, bool multiplo);
// The by-code and search statements as a lookup provider.
TProvedorSQL ProvedorFixo(const QString &porCodigo, const QString &busca);
// The single-book and supplier lookups of the quotation and the report.
TProvedorSQL ProvedorLivro();
TProvedorSQL ProvedorFornecedor();

// The title panel of a price list and, below it, its captioned tool bar.
TToolBar *CriaTituloEBarra(QWidget *pai, const QString &titulo, TPanel *&painel);
// The read-only result grid of a price list over its query, filling the
// rest of the parent.
TDBGrid *CriaGradeConsulta(QWidget *pai, TQuery &consulta, TDataSource &fonte);
// A grid column per field with its title and width.
struct TituloColuna {
    const char *campo, *texto;
    int largura;
};
void AdicionaColunas(TDBGrid *grade, std::initializer_list<TituloColuna> colunas);
// Exports the list to the user's desktop as the name followed by the
// server's date and time.
void ExportaLista(TQuery &consulta, const QString &nome);

// A data-aware check box of an 'S'/'N' column.
TDBCheckBox *MarcaSimNao(QWidget *pai, TDataSource *fonte, const char *nome, const char *campo, const QString &texto,
                         int x, int y, int largura);

// The label of a code field laid out by hand (its search button and
// description box come from the registers' routines).
TLabel *RotuloEm(QWidget *pai, const QString &texto, int x, int y, int largura = 120);

// The integer in the code field; 0 when empty. A code that is no whole
// number, or several typed as a list ("1,2"), is refused naming the field
// (kv::EValorInvalido), never read as 0, which would mean "any", nor as the
// first of the list.
int CodigoDoFiltro(const FiltroCodigo &filtro);
// The codes chosen: the code field's, or the list in the description box
// when several were chosen ("VÁRIOS"), rebuilt from its integers only and
// separated by ","; empty when none.
QString CodigosDoFiltro(const FiltroCodigo &filtro);
// The same as whole numbers, from the code field's and the description
// box's texts. A single code typed that is no whole number is refused
// (naming `rotulo` when given), never dropped from the list.
QList<qlonglong> CodigosDoCampo(const QString &codigo, const QString &descricao, const QString &rotulo = QString());
// Whether every filter's code field is empty or holds whole numbers; the
// first that does not is refused as the screen's own warning ('Valor
// inválido para o campo "<rotulo>".') with its code field focused, and the
// answer is false: the screen then does nothing with its filters. With
// `umCodigo`, filters read as one code each (CodigoDoFiltro) refuse a list.
bool FiltrosLegiveis(std::initializer_list<const FiltroCodigo *> filtros, bool umCodigo = false);

// The join that keeps only the books used by the active customers of a
// representative and/or a customer group; empty when neither is given.
// Both arguments are statement terms (a bound parameter or a whole number),
// never typed text.
QString JuncaoLivrosDosClientes(const QString &rca, const QString &grupo);

// A titled choice of the items at x, y, the first one chosen.
TRadioGroup *CriaOpcoes(QWidget *pai, const char *nome, const QString &titulo, const QStringList &itens, int x, int y,
                        int largura, int altura);

} // namespace kv
