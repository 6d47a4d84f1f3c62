#pragma once
// The company register: a company is a partner row (par) with its company
// row (emp), written together in one transaction; a new company also gets
// its numbering sequences in that transaction. Deleting removes only the
// company row; the partner and the sequences stay.
//
// The object name "FormEmp" makes the partner document check ask a valid
// CNPJ.

#include "core/TCriadorSQL.h"
#include "core/TFormBase.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

class TBitBtn;
class TDBEdit;
class TDBRadioGroup;
class TEdit;
class TGroupBox;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormEmp : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormEmp(QWidget *parent = nullptr);
    ~TFormEmp() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbListagem;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelCodigo;
    TPageControl *PageControl1;
    TTabSheet *TabEmpresa;
    TTabSheet *TabContador;
    TTabSheet *TabDadosFiscais;
    TTabSheet *TabPrecificacao;
    TPageControl *PageControlSped;
    TTabSheet *TabSpedFiscal;
    TTabSheet *TabSpedPisCofins;

    TDBEdit *DBEditParCNPJCPF;
    TDBEdit *DBEditParMunCod;
    TEdit *EditMunDes;
    TEdit *EditMunUF;
    TBitBtn *bbMun;
    TDBEdit *DBEditParPaisCod;
    TEdit *EditPaisDes;
    TBitBtn *bbPais;
    TDBEdit *DBEditParEmail;
    TDBEdit *DBEditParWWW;
    TDBRadioGroup *DBRGStatus;
    // Shown only for a branch.
    TGroupBox *GroupBoxMatriz;
    TDBEdit *DBEditMatriz;
    TEdit *EditMatrizDes;
    TBitBtn *bbMatriz;
    TDBEdit *DBEditContMunCod;
    TEdit *EditContMunDes;
    TEdit *EditContMunUF;
    TBitBtn *bbContMun;
    TDBEdit *DBEditRegTrib;
    TEdit *EditRegTribDes;
    TBitBtn *bbRegTrib;
    TDBEdit *DBEditBenef;
    TEdit *EditBenefDes;
    TBitBtn *bbBenef;
    TDBEdit *DBEditPercDespFixa;
    TDBEdit *DBEditPercIRPJ;
    TDBEdit *DBEditPercCSLL;

    TQuery QueryPar;
    TUpdateSQL USPar;
    TDataSource DsPar;
    TQuery QueryEmp;
    TUpdateSQL USEmp;
    TDataSource DsEmp;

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
    void tbListagemClick(TObject *Sender);

    void QueryParNewRecord(TDataSet *DataSet);
    void QueryParBeforePost(TDataSet *DataSet);
    void QueryParAfterScroll(TDataSet *DataSet);
    void QueryEmpNewRecord(TDataSet *DataSet);
    void QueryEmpBeforePost(TDataSet *DataSet);
    void QueryEmpBeforeDelete(TDataSet *DataSet);
    void QueryEmpAfterScroll(TDataSet *DataSet);
    void DsParStateChange(TDataSource *Sender);
    void DsEmpStateChange(TDataSource *Sender);

    // The head-office lookup's statements: never the company itself.
    void RetornaSQLMatriz(QObject *Sender, quint8 tipo, QString &sql) const;

private:
    // True when the company was stored.
    bool grava();
    void mostraMatriz();
    void retira();
};

extern TFormEmp *FormEmp;
