#pragma once
// The pricing screen: for the products the filters select, one price row
// per price book of every company that stocks the product, with the last
// entry's costs, the taxes of the book's state, the book's percentages and
// prices and what the price policy makes of them. Browse mode shows; edit
// mode lets the grid, the item pricing dialogs and the bulk keys change the
// rows, each changed row marked for the save. With Ctrl held the bulk keys
// change every product and book of the selection in the database at once.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Graphics.h"
#include "sales/pricing/GravacaoPrecificacao.h"
#include "sales/pricing/DialogoItemPreco.h"
#include "sales/pricing/SelecaoPreco.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QProgressBar;
class TBitBtn;
class TCheckBox;
class TColumn;
class TDBGrid;
class TField;
class TFrameFormPrecoFiltros;
class TGridCustomizado;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormPreco : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPreco(QWidget *parent = nullptr);
    ~TFormPreco() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *bbSel, *tbAlterar, *tbGravar, *bbLimpar, *bbCopiarLivro, *ToolButton1, *tbImprimir, *tbAjuda,
        *tbSair;
    TPageControl *PageControl1;
    TTabSheet *tsFiltros, *tsPrecificacao;
    TFrameFormPrecoFiltros *FrameFormPrecoFiltros1;
    TCheckBox *cbPrecodisp;
    // "Produtos"
    TDBGrid *DBGrid6;
    TLabel *lbQtdeProd;
    TQuery QueryPro;
    TDataSource DsPro;
    // Book part and values of the same price rows.
    TDBGrid *DBGrid1, *DBGrid2;
    TQuery QueryPreco;
    TDataSource DsPreco;
    QAction *Detalhado1, *ExibirDadosdaUltimaEntrada1;
    TBitBtn *bbSim;
    TGroupBox *gbSimulacao;
    TRadioGroup *rgPrecoBase;
    TDBGrid *DBGridSim;
    TQuery QuerySim;
    TDataSource DsSim;
    TPanel *PanelProgress;
    TLabel *lbPro;
    QProgressBar *ProgressBar1;
    TLabel *lbTeclas;

    // Makes the item pricing dialog of a kind; tests put their own.
    kv::FabricaDialogoItem CriaDialogoItem = kv::FabricaDialogoItemPadrao();

    // Edit mode is on exactly while tbGravar is enabled.
    bool Editando() const;
    // The statements of the current lists and the clause the instant updates
    // append (every product and book pair of the lists), with their values.
    const kv::SelecaoPreco &Selecao() const { return m_selecao; }
    // The display format of the three price columns.
    QString FormatoPreco() const { return m_formatoPreco; }

    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormKeyUp(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormCloseQuery(TObject *Sender, bool &CanClose);
    void bbSelClick(TObject *Sender);
    void bbLimparClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    // Writes every changed row, then back to browse mode.
    void tbGravarClick(TObject *Sender);
    void bbCopiarLivroClick(TObject *Sender);
    // Every product's price rows to a file on the desktop.
    void ToolButton1Click(TObject *Sender);
    void tbImprimirClick(TObject *Sender);

    void DefinirModoConsulta(bool consulta);
    void QueryProAfterScroll(TDataSet *DataSet);
    void QueryPrecoAfterScroll(TDataSet *DataSet);
    void QueryPrecoBeforePost(TDataSet *DataSet);

    // The font colour of a cell of record `registro` (1-based) and its icon:
    // -1 none, 0 "lower than the ideal price", 1 "higher", 2 "linked book".
    TColor CorCelula(TDBGrid *grade, TColumn *coluna, int registro) const;
    int IconeCelula(TDBGrid *grade, TColumn *coluna, int registro) const;
    void DBGrid2DrawColumnCell(TDBGrid *grade, const QRect &rect, TColumn *coluna, int estado);
    void DBGrid1KeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void DBGrid2KeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void DBGrid6KeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void DBGrid1KeyPress(TObject *Sender, QChar &Key);
    void DBGrid2KeyPress(TObject *Sender, QChar &Key);
    // Space or a double click on the book grid: the row's availability mark.
    void DBGrid1DblClick(TObject *Sender);
    void DBGrid2TitleClick(TColumn *Column);
    void Detalhado1Click();
    void ExibirDadosdaUltimaEntrada1Click();

    void bbSimClick(TObject *Sender);
    void AtualizarSimulacao();
    // F1: the simulation dialog for the current row at its current price.
    void AbrirSimulacaoPreco();
    // F2 (the company's dialog) and Ctrl+P (TFormPrecoItem, `atual`).
    void AbrirPrecificacaoItem(bool atual);

    // The bulk commands; `todos`: every product of the selection.
    void MarcarLivros(bool marcar, bool todos);
    void AtribuirPrecoSugerido();
    void AtribuirPrecoFuturo();
    void AtribuirPrecoFuturoInstantaneo();
    void AplicarMesmoValor();
    void AplicarMesmoValorInstantaneo();
    void AplicarPercentualNaGrade();
    void AplicarPercentualInstantaneo();

private:
    void criaGrades();
    void formataCampos();
    // The price list shows the rows of the product list's current product.
    void filtraProduto();
    void atualizaLivrosVinculados();
    // Runs `acao` on every row of the current product, edited and posted,
    // with the row-loop flag on, then back to the first row.
    void paraLinhasDoProduto(const std::function<void()> &acao);
    // The same for every row of every product, with the progress panel.
    void paraTodosProdutos(const std::function<void()> &acao);
    // The stored column of the value grid's selected column, or null.
    TColumn *colunaDePreco() const;
    bool pedeNumero(const QString &titulo, const QString &pergunta, kv::Decimal &valor);
    // The instant update: refused without confirmation, then browse mode and
    // a new selection.
    void atualizaSelecao(const QString &atribuicao, const QVariantList &valores);

    bool m_abrindo = false;
    // On while the screen walks the price rows itself.
    bool m_emLaco = false;
    // Off while the save posts its own marks.
    bool m_gravando = true;
    // What this screen wrote into each last entry since it was opened.
    kv::UltimasEntradasGravadas m_entradasGravadas;
    int m_produtoLembrado = 0;
    int m_produtoFiltro = 0;
    TField *m_campoProduto = nullptr;
    QString m_formatoPreco;
    kv::SelecaoPreco m_selecao;
    std::unique_ptr<TGridCustomizado> m_gradeProdutos;
};

extern TFormPreco *FormPreco;
