#pragma once
// The employee register: an employee is a partner row (par) with one
// employee row (fun) per company, written together in one transaction.
// Deleting removes only the employee row; the partner stays. The payroll
// tab shows only to users with the special right, the cost centre is always
// one of the deepest configured level, the partner 100 is never listed, and
// the list tab prints through the report runner.
//
// The object name "FormFun" picks the employee's rule of the partner
// document check.

#include "core/TCriadorSQL.h"
#include "core/TFormBase.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

class TBitBtn;
class TComboBox;
class TCriadorLookup;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TEdit;
class TLabel;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormFun : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormFun(QWidget *parent = nullptr);
    ~TFormFun() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbControleAcesso;
    TToolButton *tbSair;
    TPanel *PanelCodigo;
    TPageControl *PageControl1;
    TTabSheet *TabFuncionario;
    TTabSheet *TabFolha;
    TTabSheet *TabRelacao;

    TDBEdit *DBEditParCNPJCPF;
    TDBEdit *DBEditParRG;
    TDBEdit *DBEditParEmail;
    TDBEdit *DBEditParWWW;
    TDBRadioGroup *DBRGSituacao;
    TDBEdit *DBEditParMunCod;
    TEdit *EditMunDes;
    TEdit *EditMunUF;
    TBitBtn *bbMun;
    TDBEdit *DBEditEmp;
    TEdit *EditEmpDes;
    TBitBtn *bbEmp;
    TDBEdit *DBEditDep;
    TEdit *EditDepDes;
    TBitBtn *bbDep;
    TDBEdit *DBEditSec;
    TEdit *EditSecDes;
    TBitBtn *bbSec;
    TDBEdit *DBEditFunc;
    TEdit *EditFuncDes;
    TBitBtn *bbFunc;
    TDBEdit *DBEditCx;
    TEdit *EditCxDes;
    TBitBtn *bbCx;
    TDBEdit *DBEditCC;
    TEdit *EditCCDes;
    TBitBtn *bbCC;
    TDBEdit *DBEditBan;
    TEdit *EditBanDes;
    TBitBtn *bbBan;
    TEdit *EditUsuCad;
    TEdit *EditUsuAlt;

    // The list tab.
    TEdit *EditRelDepp;
    TEdit *EditRelDeppDes;
    TBitBtn *bbRelDepp;
    TEdit *EditRelFun;
    TEdit *EditRelFunDes;
    TBitBtn *bbRelFun;
    TComboBox *cbSituacao;
    TComboBox *cbOrdem;
    TBitBtn *bbSelVend;
    TBitBtn *bbImprimir;
    TLabel *lbQtdeReg;
    TDBGrid *DBGridFunRel;
    TQuery QueryFunRel;
    TDataSource DsFunRel;

    TQuery QueryPar;
    TUpdateSQL USPar;
    TDataSource DsPar;
    TQuery QueryFun;
    TUpdateSQL USFun;
    TDataSource DsFun;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbControleAcessoClick(TObject *Sender);
    void bbSecClick(TObject *Sender);
    void bbSelVendClick(TObject *Sender);
    void bbImprimirClick(TObject *Sender);

    void QueryParNewRecord(TDataSet *DataSet);
    void QueryParBeforePost(TDataSet *DataSet);
    void QueryParAfterScroll(TDataSet *DataSet);
    void QueryFunNewRecord(TDataSet *DataSet);
    void QueryFunBeforePost(TDataSet *DataSet);
    void QueryFunBeforeDelete(TDataSet *DataSet);
    void QueryFunAfterScroll(TDataSet *DataSet);
    void DsParStateChange(TDataSource *Sender);
    void DsFunStateChange(TDataSource *Sender);

    // The by-code and search statements of the form's code edits.
    void RetornaSQL(QObject *Sender, quint8 tipo, QString &sql) const;

private:
    // True when the employee was stored.
    bool grava();
    void retira();
    TCriadorLookup *m_secao = nullptr;
};

extern TFormFun *FormFun;
