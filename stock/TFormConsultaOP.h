#pragma once
// "Consulta Ordem de Produção": the company's production orders found by
// number, employee, raw material, produced item, creation date and status,
// with the items of the order under the cursor and the raw materials, cost
// items and batches of its item, and the order's observation. Read only.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "stock/ConsultaOrdemProducao.h"

#include <QList>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormConsultaOP : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConsultaOP(QWidget *parent = nullptr);
    ~TFormConsultaOP() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *ToolButton3, *tbSair;
    TPageControl *PageControl1, *PageControl2;
    TTabSheet *TabFiltros, *TabResultado;
    TEdit *EditOPCod;
    TEdit *EditFunCod, *EditFunDes, *EditMPCod, *EditMPDes, *EditOPICod, *EditOPIDes;
    TBitBtn *bbFun, *bbMP, *bbOPI;
    TComboBox *cbOrdem, *cbTipoDt;
    TCheckBox *cbCresc, *CheckQData;
    TDateTimePicker *Dti, *Dtf;
    // "Status da Ordem de Produção": one box per status of
    // kv::StatusConsultaOP.
    TGroupBox *clbOPSta;
    QList<TCheckBox *> CheckStatus;
    TDBGrid *DBGridOP, *DBGridOPI, *DBGridOPIMP, *DBGridOPIICP, *DBGridOPILote;
    TMemo *MemoObs;

    TQuery QOP, QOPI, QOPIMP, QOPIICP, QOPILote;
    TDataSource DsOP, DsOPI, DsOPIMP, DsOPIICP, DsOPILote;

    // The filter as the controls stand.
    kv::FiltroConsultaOP Filtro() const;

    void FormShow(TObject *Sender);
    void ToolButton3Click(TObject *Sender);
    void QOPAfterScroll(TDataSet *DataSet);
    void QOPIAfterScroll(TDataSet *DataSet);

private:
    // The product whose batches the batch list shows.
    int m_produtoLotes = 0;
};

extern TFormConsultaOP *FormConsultaOP;
