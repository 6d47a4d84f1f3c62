#pragma once
// "Conciliação de Documentos": open card (or factoring) receivables of the
// company with the fee their collection type proposes, the fee and dates
// adjusted in the list, and the marked ones written off onto a bank register
// by kv::ConciliaDocumentos; a second tab lists reconciled card documents.
// Both tabs print through the report viewer.

#include "core/TFormBase.h"
#include "finance/receivables/ConciliacaoCartao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <exception>
#include <functional>

class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TPageControl;
class TRadioGroup;
class TStatusBar;
class TTabSheet;

class TFormConcCartao : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConcCartao(QWidget *parent = nullptr);
    ~TFormConcCartao() override;

    TPageControl *PageControl1;
    TTabSheet *TabConciliar, *TabConciliados;
    // First tab.
    TDateTimePicker *DTPVenc1, *DTPVenc2;
    TCheckBox *CheckQData;
    TComboBox *ComboData, *cbOrdem;
    TEdit *EditDoc, *EditNF, *EditDev, *EditDevDes, *EditGrupo, *EditGrupoDes, *EditTCCod, *EditTCDes;
    TRadioGroup *rgTipo;
    TButton *bbSelecionar1, *bbConciliar, *bbImprimir1;
    TEdit *EditCxCod, *EditCxDes;
    TQuery QueryDoc;
    TDataSource DsDoc;
    TDBGrid *DBGrid1;
    TStatusBar *StatusLanc;
    // Second tab.
    TDateTimePicker *DTConc1, *DTConc2;
    TCheckBox *CheckQData2;
    TComboBox *ComboData2, *cbOrdemConc;
    TEdit *EditDocConc, *EditNFConc, *EditDevConc, *EditDevConcDes, *EditGrupoConc, *EditGrupoConcDes, *EditTCConc,
        *EditTCConcDes, *EditCxBaixa, *EditCxBaixaDes, *EditFuncB, *EditFuncBDes;
    TButton *bbSelecionar2, *bbImprimir2;
    TQuery QueryDocConc;
    TDataSource DsDocConc;
    TDBGrid *DBGrid2;

    // The workstation's clock: the movements' status rows and the date F5
    // proposes.
    std::function<QDateTime()> RelogioEstacao = [] { return QDateTime::currentDateTime(); };

    void FormShow(TObject *Sender);
    void bbSelecionar1Click(TObject *Sender);
    void bbSelecionar2Click(TObject *Sender);
    void bbConciliarClick(TObject *Sender);
    void bbImprimir1Click(TObject *Sender);
    void bbImprimir2Click(TObject *Sender);
    void DBGrid1DblClick(TObject *Sender);
    // The mark column's title: every row marked with today's dates, or none.
    void MarcarTodos();
    // F5: one reconciliation date and one write-off date for the marked rows.
    void AplicarDatas();
    // The fee of the current row after the cell of `campo` was left.
    void OnCollExitdoGrid(const QString &campo);
    void CalcularTotais();
    // The application's handler while the form is open.
    void MostraErro(TObject *Sender, const std::exception &E);

private:
    std::function<void(TObject *, const std::exception &)> m_tratadorAnterior;
    void abreDocumentos();
    void imprime(bool conciliados);
};

extern TFormConcCartao *FormConcCartao;
