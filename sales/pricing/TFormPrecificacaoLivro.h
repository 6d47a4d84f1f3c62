#pragma once
// The retail pricing screen: one row per product and price book with the
// last entry's costs, the taxes of the book's state and the book's prices;
// the zero-margin and ideal prices and the margins come from the retail
// price policy. Selection mode shows; editing mode lets the grid and the
// bulk keys change the rows, each changed row marked for the save.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Graphics.h"
#include "sales/pricing/GravacaoPrecificacao.h"

#include <QDateTime>
#include <QRect>
#include <QString>

#include <functional>

class QProgressBar;
class TCheckBox;
class TColumn;
class TDBGrid;
class TFrameFormPrecoFiltros;
class TLabel;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;
class TBitBtn;
namespace kv {
class DialogoPreco;
}

class TFormPrecificacaoLivro : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPrecificacaoLivro(QWidget *parent = nullptr);
    ~TFormPrecificacaoLivro() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *bbSel, *tbAlterar, *tbGravar, *bbLimpar, *tbImprimir, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *tsFiltros, *tsPrecificacao;
    TFrameFormPrecoFiltros *FrameFormPrecoFiltros1;
    TCheckBox *cbPrecodisp;
    TDBGrid *DBGrid1, *DBGrid2;
    TBitBtn *bbSim;
    TLabel *lbTeclas;
    // The price-change report and the price list, in the chosen output.
    TBitBtn *bbImprimirAlteracaoPreco, *bbImprLista;
    TRadioGroup *rgFormato;
    // Shown only while the save runs.
    TPanel *PanelProgresso;
    QProgressBar *ProgressBar1;
    TLabel *lbProgresso;
    TQuery QueryPreco;
    TDataSource DsPreco;
    // The simulation panel, hidden until bbSim opens it.
    TPanel *PanelSim;
    TRadioGroup *rgPrecoBase;
    TDBGrid *DBGridSim;
    TQuery QuerySim;
    TDataSource DsSim;

    // The workstation's clock, for the date of the last price-change print.
    std::function<QDateTime()> RelogioEstacao = [] { return QDateTime::currentDateTime(); };

    bool Editando() const { return m_editando; }
    // The decimals of the price columns, from the company's settings.
    int CasasPreco() const { return m_casasPreco; }

    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void bbSelClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    // Writes every changed row, then back to selection mode.
    void tbGravarClick(TObject *Sender);
    void FormCloseQuery(TObject *Sender, bool &CanClose);
    void bbLimparClick(TObject *Sender);
    void QueryPrecoCalcFields(TDataSet *DataSet);
    void QueryPrecoBeforePost(TDataSet *DataSet);
    void QueryPrecoAfterScroll(TDataSet *DataSet);

    // The bulk keys of editing mode; each walks every row and comes back to
    // the row it started on, also after an error.
    void MarcaTodos(bool marcar);
    void PrecoIdealParaFuturo();
    void PrecoFuturoParaAtual();
    // F9 (a value) and F11 (a percentage) on the selected column of DBGrid2.
    void ValorNaColuna(bool percentual);
    void DBGrid1TitleClick(TColumn *Column);

    // The font colour of a cell of record `registro` (1-based): red for a
    // product without a tax group, greyed prices of a derived book in DBGrid2.
    TColor CorCelula(TDBGrid *grade, TColumn *coluna, int registro) const;
    // The price icon of a cell: -1 none; 1 when the ideal price is below the
    // cell's price, 0 otherwise. The future price always has one, the current
    // price only when it differs from the ideal price.
    int IconePreco(TColumn *coluna, int registro) const;
    void DBGridDrawColumnCell(TDBGrid *grade, const QRect &rect, TColumn *coluna, int estado);
    void DBGrid1KeyPress(TObject *Sender, QChar &Key);
    void DBGrid2KeyPress(TObject *Sender, QChar &Key);
    // Right past DBGrid1's last column goes on in DBGrid2; Left before
    // DBGrid2's first data column comes back to DBGrid1's last one.
    void DBGrid1KeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void DBGrid2KeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    // F6: the fixed-expense column of DBGrid2.
    void FocaDespesaFixa();
    // Double-click or Space on DBGrid1 in editing mode.
    void InverteMarca();

    // F2 or Ctrl+P: the price composition of the current row; its values come
    // back to the row only when accepted in editing mode and the product has
    // a tax group for the book's state.
    void AbreComposicao();

    void bbSimClick(TObject *Sender);
    // Reruns the panel for the current row with the price rgPrecoBase chooses.
    void AtualizaSimulacao();
    // F1: the simulation screen for the current row at its current price.
    void AbreTelaSimulacao();

    // "&Impr.Alteração" and "&Impr.Lista": the price-change report with the
    // filters of the panel; after the change report the time of this print
    // is kept for the user.
    void bbImprimirAlteracaoPrecoClick(TObject *Sender);
    void bbImprListaClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);

    void ModoSelecao();
    void ModoEdicao();

private:
    void imprimeAlteracoes(bool alteracao);
    // The benefit's value from its %, and the ICMS credit the dialog shows:
    // the benefit when it has a value, else the invoice's credit.
    static void mostraCreditoFinal(kv::DialogoPreco &dlg);
    void paraTodas(const std::function<void()> &acao);
    void criaCampos();
    void criaGrades();
    void formataColunas();

    bool m_editando = false;
    bool m_emMassa = false;
    // Off while the save posts its own marks.
    bool m_marcaAlteracao = true;
    // What this screen wrote into each last entry since it was opened.
    kv::UltimasEntradasGravadas m_entradasGravadas;
    int m_casasPreco = 2;
};

extern TFormPrecificacaoLivro *FormPrecificacaoLivro;
