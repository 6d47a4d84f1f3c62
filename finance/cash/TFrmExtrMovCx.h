#pragma once
// "Extrato de Movimentação de Caixa": the movements of one or more
// registers over a period, each with the balance its register opened the
// day with and the running balance after it, the period's entries and
// exits, and its summaries by account, account group, cost centre and
// register; the reports and the export of the statement. The user marks
// movements (count and total in the status bar), filters them by
// reconciliation state and reconciles the marked ones, or undoes their
// reconciliation; marked movements of one bank account reconciled against
// its bank-statement lines go to TFormExtOFX. For one bank account the
// statement lines of the period are shown beside the movements.

#include "core/TFormBase.h"
#include "finance/cash/ExtratoCaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <memory>

class QProgressBar;
class QSplitter;
class TBitBtn;
class TColumn;
class TComboBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TRadioGroup;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFrmExtrMovCx : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmExtrMovCx(QWidget *parent = nullptr);
    ~TFrmExtrMovCx() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *ToolButton3, *ToolButton8, *ToolButton4, *ToolButton2, *ToolButton6, *tbSair;
    // "Configuração".
    TGroupBox *GroupConfiguracao;
    TEdit *EditCxCod, *EditCxDes;
    TBitBtn *bbCx;
    TDateTimePicker *Dti, *Dtf;
    TComboBox *ComboData;
    TLabel *lbSaldoInicial;
    // "Filtros".
    TPageControl *PageFiltros;
    TTabSheet *TabFiltros;
    TEdit *Editpar, *EditparDes, *Edit1, *Edit3, *EditTcCod, *EditTcDes, *EditConta, *EditContaDes, *EditDocnum,
        *EditEmpCod, *EditEmpDes, *EditCCCod, *EditCCDes;
    TBitBtn *bbpar, *bbTc, *bbConta, *bbEmp, *bbCC;
    TComboBox *ComboLayoutImpres;
    // The movements and the summaries.
    TPageControl *PageControl1;
    TTabSheet *TabMovimentos, *TabContas, *TabGrupoConta, *TabCentroCusto, *TabCaixas;
    TRadioGroup *RgVerificado;
    QProgressBar *Prgss;
    TStatusBar *StatusBar6, *StatusBar2;
    QSplitter *Splitter1;
    TDBGrid *DBGridCXMV, *DBGridOfx, *DBGrid1, *DBGridContas, *DBGridGrupo, *DBGridCentroCusto, *DBGridCaixa;
    TGroupBox *GBOfx;
    // "Totais".
    TGroupBox *GroupTotais;
    TLabel *lbSaldoFinal, *lbDiferenca, *lbEntradas, *lbSaidas;

    TQuery QCxmv, QConta, QGrupoConta, QCentroCusto, QCaixa, QCxmvRell, QCxmvOfx, QCxmvOfxDet;
    TDataSource DsCxmv, DsConta, DsGrupoConta, DsCentroCusto, DsCaixa, DsCxmvOfx, DsCxmvOfxDet;

    // The filters as the controls hold them.
    kv::FiltroExtrato Filtro() const;

    void FormShow(TObject *Sender);
    // The statement, the four summaries and the bank-statement lines rebuilt
    // from the filters, the labels set and the movements shown.
    void Selecionar();
    // The export's rows.
    void SelecionarRell();
    // Entries, exits, difference and the marks over the rows shown.
    void RecalcularTotais();

    void ToolButton3Click(TObject *Sender);
    void ToolButton8Click(TObject *Sender);
    void ToolButton4Click(TObject *Sender);
    void ToolButton2Click(TObject *Sender);
    void ToolButton6Click(TObject *Sender);
    void RgVerificadoClick(TObject *Sender);
    void DBGridCXMVTitleClick(TColumn *Column);
    void QCxmvOfxAfterScroll(TDataSet *DataSet);

    // The text colour of a movement: maroon for a debit.
    static TColor CorMovimento(const QString &tipo);

private:
    enum class Verificados { Todos, Conciliados, NaoConciliados, Marcados };
    void aplicaFiltro(Verificados filtro);
    void mostraMarcados();
    void imprime(bool resumo);
    void concilia();

    Verificados m_filtro = Verificados::Todos;
    std::unique_ptr<TGridCustomizado> m_marcas;
};

extern TFrmExtrMovCx *FrmExtrMovCx;
