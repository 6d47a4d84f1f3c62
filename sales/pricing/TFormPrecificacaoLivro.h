#pragma once
// The retail pricing screen: one row per product and price book with the
// last entry's costs, the taxes of the book's state and the book's prices;
// the zero-margin and ideal prices and the margins come from the retail
// price policy. Selection mode shows; editing mode lets the grid and the
// bulk keys change the rows, each changed row marked for the save.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QString>

#include <functional>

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
    TQuery QueryPreco;
    TDataSource DsPreco;
    // The simulation panel, hidden until bbSim opens it.
    TPanel *PanelSim;
    TRadioGroup *rgPrecoBase;
    TDBGrid *DBGridSim;
    TQuery QuerySim;
    TDataSource DsSim;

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

    void bbSimClick(TObject *Sender);
    // Reruns the panel for the current row with the price rgPrecoBase chooses.
    void AtualizaSimulacao();
    // F1: the simulation screen for the current row at its current price.
    void AbreTelaSimulacao();

    void ModoSelecao();
    void ModoEdicao();

private:
    void paraTodas(const std::function<void()> &acao);
    void criaCampos();
    void criaGrades();
    void formataColunas();

    bool m_editando = false;
    bool m_emMassa = false;
    // Off while the save posts its own marks.
    bool m_marcaAlteracao = true;
    int m_casasPreco = 2;
};

extern TFormPrecificacaoLivro *FormPrecificacaoLivro;
