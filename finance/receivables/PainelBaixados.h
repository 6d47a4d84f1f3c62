#pragma once
// What the two write-off reversal screens share: their filter group over
// written-off documents, the total of the marked rows and the clicks on the
// grid's titles.

#include "core/TCriadorSQL.h"
#include "finance/receivables/FiltroBaixados.h"
#include "platform/db/Decimal.h"
#include "platform/ui/Graphics.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QWidget;
class TBitBtn;
class TCheckBox;
class TColumn;
class TComboBox;
class TDBGrid;
class TDataSet;
class TDateTimePicker;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TRadioGroup;
class TPanel;
class TStatusPanel;
class TDataSource;
class TForm;
class TQuery;

namespace kv {

struct PainelBaixados {
    TGroupBox *grupo = nullptr;
    TRadioGroup *RGData = nullptr;
    TDateTimePicker *DTP1 = nullptr, *DTP2 = nullptr;
    TCheckBox *CheckQualquerData = nullptr;
    TEdit *EditDocumento = nullptr, *EditNotaFiscal = nullptr, *EditValor = nullptr;
    TEdit *EditTCCod = nullptr, *EditTCDes = nullptr, *EditDevCod = nullptr, *EditDevDes = nullptr;
    TBitBtn *bbTC = nullptr, *bbDev = nullptr;

    // What the controls hold now (observation and our number are the
    // caller's).
    FiltroBaixados Filtro() const;
};

// The group "Filtro" on top of the form: "Período" with its four date kinds,
// two dates and "Qualquer Data", the document, invoice and amount edits and
// the collection-type and debtor lookups over the providers given.
PainelBaixados CriaPainelBaixados(QWidget *form, const char *rotuloDocumento, const char *rotuloCobranca,
                                  const TProvedorSQL &cobranca, const TProvedorSQL &devedor);
// The filter block of the reversal lists of one status (advances, custody):
// document, invoice, collection type and customer with their lookups,
// amount, and the period of one of four dates unless "Qualquer Data".
struct FiltroListaEstorno {
    TEdit *EditDoc = nullptr, *EditNF = nullptr, *EditValor = nullptr;
    TEdit *EditTCCod = nullptr, *EditTCDes = nullptr, *EditDev = nullptr, *EditDevDes = nullptr;
    TBitBtn *bbTC = nullptr, *bbDev = nullptr;
    TDateTimePicker *DTPVenc1 = nullptr, *DTPVenc2 = nullptr;
    TCheckBox *CheckQData = nullptr;
    TComboBox *ComboData = nullptr;

    // What the controls hold; a typed code that is not a number raises the
    // message naming its field. No date kind chosen is any date.
    FiltroBaixados Filtro() const;
};
// The block at (x, y) of the form, "Dt. Vencimento" chosen.
FiltroListaEstorno CriaFiltroListaEstorno(QWidget *form, int x, int y);

// A caption with an edit under it.
TEdit *TextoFiltroEm(QWidget *pai, const char *nome, const char *rotulo, int x, int y, int largura);
// The sum of the column over the rows marked 'X' of the list.
Decimal SomaMarcados(const TDataSet &lista, const char *coluna);
// Flips the current row's mark between "X" and `vazia` and posts it.
void AlternaMarca(TDataSet &lista, const QString &vazia = QStringLiteral(" "));
// The mark column's title marks or unmarks every row; another title searches
// its column.
void CliqueTituloBaixados(TGridCustomizado *marcas, TColumn *coluna);
// A title other than the mark column's asks for a text and finds it in the
// column ("Busca de Documentos"; "Documento não encontrado." when absent).
void BuscaNaColunaDocumentos(TColumn *coluna);
// F9 of a marking grid: unless the selected column or its field is
// read-only, asks for one value ("Mesmo valor") and writes it, as text, into
// every row marked "X", posting each one so that the row's own rules
// recalculate it; `painel` says what is being assigned meanwhile and is
// cleared afterwards. False when nothing was assigned.
bool AtribuirMesmoValorMarcados(TDBGrid *grade, TDataSet &lista, TStatusPanel *painel);
// The hooks of a marking grid: a double-click runs `marcarLinha`, the mark
// column's title `marcarTodos`, another title searches its column, F9 runs
// `mesmoValor`; only the columns of the fields `editaveis` take typing.
void LigaGradeMarcacao(TDBGrid *grade, const std::function<void()> &marcarLinha,
                       const std::function<void()> &marcarTodos, const std::function<void()> &mesmoValor,
                       const QStringList &editaveis);

// The document lists of the selection screens: the query on the program's
// database under its name, its rows marked in memory (cached updates,
// inserting refused), and its data source.
void PreparaListaMarcacao(TQuery &lista, TDataSource &fonte, const char *nome);
// The mark column's title marks every row that `podeMarca` accepts (all
// when none is given) or, when it reads "X", unmarks them all; `porLinha`
// completes each row while it is edited. The title shows what was done;
// true when rows were marked.
bool MarcaTodosDaLista(TDataSet &lista, TColumn *titulo, const std::function<bool(const TDataSet &)> &podeMarca = {},
                       const std::function<void(TDataSet &, bool marcada)> &porLinha = {});
// " and (cast(<coluna> as date) between :a and :b)", both dates bound.
QString CondicaoPeriodo(const char *coluna, const QDate &de, const QDate &ate, QVariantList &valores);
// The amount's text containing what was typed ("150" finds 1150.50); empty
// when nothing was typed.
QString CondicaoValorTexto(const QString &texto, QVariantList &valores);
// Esc on a selection screen: with rows listed it asks "Deseja realmente
// desistir da operação?" and closes on Yes; true when it took the key.
bool DesisteDaLista(TForm *form, quint16 &tecla, const TDataSet &lista);

// A due date typed before today (the server's) asks "Data de Vencimento
// INFERIOR a data de hoje (...). Continuar mesmo assim?"; No aborts
// silently, keeping the cell.
void ConfirmaVencimentoAnterior(const QDate &vencimento);

// The write-off lists' row colour by document status: 'AN' blue, 'DR' red,
// 'AC' green, others black.
TColor CorSituacaoBaixa(const QString &status);
// "Legenda - Situação:" with those four colours, aligned at the bottom.
TPanel *LegendaSituacaoBaixa(QWidget *pai);
// A yes/no setting of the company's row of conf ('S' is yes); the column is
// one of the caller's own names, never typed.
bool ConfigBaixa(const char *coluna);

// A key in a write-off grid: Space in a column that has a search statement
// (`buscaDaColuna` gives it for the field, empty when none) searches it and
// gives true when a code was placed; any other key moves as Enter does.
bool TeclaGradeBaixa(TDBGrid *grade, QChar &tecla, const std::function<QString(const QString &campo)> &buscaDaColuna);

// A code column of a document grid: its by-code and search statements and
// the field its description goes to.
struct ColunaCodigo {
    QString campo, descricao, porCodigo, busca;
};
// The code columns of a document grid: Space in one opens its search;
// leaving one whose text changed checks the code, filling its description
// (an unknown code opens the search; nothing chosen keeps the cell), then
// runs `aoMudar`; Enter elsewhere moves to the next column.
void LigaColunasCodigo(TDBGrid *grade, TDataSet &lista, const QList<ColunaCodigo> &colunas,
                       const std::function<void()> &aoMudar = {});

} // namespace kv
