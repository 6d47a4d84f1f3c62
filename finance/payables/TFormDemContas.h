#pragma once
// The statement of accounts: the settled cash movements of a group or an
// account over a reconciliation period, with their count and total, and
// their print. Only reads.

#include "core/TFormBase.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TBitBtn;
class TCheckBox;
class TColumn;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TPanel;
class TToolBar;
class TToolButton;

class TFormDemContas : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormDemContas(QWidget *parent = nullptr);
    ~TFormDemContas() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *ToolButton3;
    TToolButton *tbImprimir;
    TToolButton *tbSair;
    TEdit *EditGrupo;
    TEdit *EditGrupoDes;
    TBitBtn *bbGrupo;
    TEdit *EditConta;
    TEdit *EditContaDes;
    TBitBtn *bbConta;
    TDateTimePicker *Dti;
    TDateTimePicker *Dtf;
    TCheckBox *CheckQData;
    TComboBox *ComboBoxOrdenar;
    TCheckBox *CheckBox;
    TDBGrid *DBGrid3;
    TPanel *PanelSumario;

    TQuery QueryCxmv;
    TDataSource DsCxmv;
    kv::Decimal Total;

    void FormShow(TObject *Sender);
    void ToolButton3Click(TObject *Sender);
    void DBGrid3TitleClick(TColumn *Column);
    void tbImprimirClick(TObject *Sender);
};

extern TFormDemContas *FormDemContas;
