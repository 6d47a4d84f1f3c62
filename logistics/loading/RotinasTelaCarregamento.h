#pragma once
// What the loading screens and the loading data module share around their
// loading dataset: setting it up, the loading it shows, the save's
// transaction and deletion.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TBitBtn;
class TColumn;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TLabel;
class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

namespace kv {

// The loading dataset over table car, keyed by code and company: the
// statement with both parameters 0, cached updates written through
// `atualizacao` over the columns.
void PreparaDataSetCarregamento(TQuery &car, TUpdateSQL &atualizacao, const QString &sql,
                                const QStringList &colunas);
bool EditandoCarregamento(const TDataSet &car);
// The row is a loading not yet in the database (also after a save that
// failed inside its transaction).
bool CarregamentoNovo(const TDataSet &car);
// The code of the loading shown (0 for a new one, or when none is).
int CarregamentoMostrado(const TDataSet &car);
// Shows that loading of the company (0: none).
void ReabreCarregamento(TQuery &car, int carregamento, int empresa);

// The save of a loading row: posts it, then in one transaction owned by
// `dono` writes the row and runs `trabalho` (code, company, new or not);
// any failure rolls everything back and is raised again. After the commit
// the saved loading is shown. Returns its code.
int GravaCarregamentoEmTransacao(TQuery &car, const void *dono,
                                 const std::function<void(int carregamento, int empresa, bool inserindo)> &trabalho);

// Before a direct delete: a loading mapped or invoiced is refused
// ("Este carregamento não pode ser excluído ..." and the silent abort).
void ConfereExclusaoCarregamento(TDataSet *car);
// The deletion with a reason of the screen's routine ("formcar",
// "formcarpv"): refused while another such dialog is open; true when the
// loading was deleted, the dataset then reopened empty.
bool ExcluiCarregamentoComMotivo(QWidget *pai, TDataSource *fonte, const QString &origem = QStringLiteral("formcar"));

// A click on a list's column title: asks for a value ("Busca de
// Documentos") and goes to the first row whose field starts with it,
// without regard to case; "Documento não encontrado." otherwise.
void BuscaDocumentoNaColuna(TDataSet *lista, const QString &campo, const QString &titulo);
// The same search with its own dialog title and not-found message.
void BuscaNaColuna(TDataSet *lista, const QString &campo, const QString &titulo, const QString &tituloDialogo,
                   const QString &naoEncontrado);

// The application's help file: the company's installation folder
// (conf.confdirinst) followed by "/kelvora/Kelvora.hlp".
void DefineAjudaEmpresa();
// Both pickers of a period get the server's date and time.
void DatasDoServidor(TDateTimePicker *de, TDateTimePicker *ate);

// The filter inputs of the query screens. A labelled code input at x, y with
// its lookup button and read-only description, named Edit<nome>,
// bb<nome> and Edit<nome>Des.
void CampoCodigo(QWidget *pai, const char *nome, const QString &rotulo, int x, int y, TEdit *&codigo,
                 TBitBtn *&botao, TEdit *&descricao);
// "Maior ou igual a :", "Inferior a   :" or "Entre :" with the first value,
// and after "e" the second value, shown only for "Entre :"; values take
// digits and the comma only.
void CamposFaixaValor(QWidget *pai, int x, int y, TComboBox *&tipo, TEdit *&valor1, TLabel *&e, TEdit *&valor2);
// Whether the range typed reads as numbers (the second value only for
// "Entre :"). A value that is no number (pasted: the keys take digits and
// the comma) is refused here, 'Valor inválido para o campo "Valor".' with
// its field focused, before the screen lists anything.
bool FaixaValorLegivel(const TComboBox *tipo, TEdit *valor1, TEdit *valor2);

// The marked lists: a read-only list whose mark column (`check` unless
// named) holds `vazia` or 'X', kept only in the list's cache. The current
// row's mark toggles; true when it is marked now (nothing on an empty list).
bool AlternaMarca(TDataSet *lista, const QString &campoMarca = QStringLiteral("check"),
                 const QString &vazia = QStringLiteral(" "));
// A click on the mark column's title marks every row when the title is not
// "X" (the title becomes "X"), otherwise unmarks them (" "); the list goes
// back to its first row. Only the rows `podeMarca` accepts are marked (all
// when none is given); `porLinha` completes each row while it is edited.
// The rows marked.
int MarcaTodas(TDataSet *lista, TColumn *titulo, const QString &campoMarca = QStringLiteral("check"),
               const std::function<bool(const TDataSet &)> &podeMarca = {},
               const std::function<void(TDataSet &, bool marcada)> &porLinha = {});
// A click on a marked list's column title: the mark column's marks or
// unmarks every row (MarcaTodas), any other searches its column
// (BuscaDocumentoNaColuna).
void CliqueTituloLista(TDataSet *lista, TColumn *titulo, const QString &campoMarca = QStringLiteral("check"));
// The values of the field in the marked rows, from the first; the list keeps
// its row.
QList<int> CodigosMarcados(TDataSet *lista, const QString &campo);

} // namespace kv
