#pragma once
// The register of collection types (table tc), over a dataset of its own,
// with the bank-slip configuration each type prints with in the current
// company, saved with the type.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

class TBitBtn;
class TDBCheckBox;
class TDBEdit;
class TDBRadioGroup;
class TEdit;
class TPanel;
class TToolBar;
class TToolButton;

class TFormTC : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormTC(QWidget *parent = nullptr);
    ~TFormTC() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbSair;
    TPanel *PanelCodigo;
    TDBEdit *DBEditDes;
    TDBEdit *DBEditSigla;
    TDBEdit *DBEditBanco;
    TDBEdit *DBEditTaxaCartao;
    // The bank-slip configuration: not a column of the type.
    TEdit *EditBolCod;
    TBitBtn *bbBol;
    TEdit *EditBolDes;
    TDBEdit *DBEditParceiro;
    TBitBtn *bbParceiro;
    TEdit *EditParceiroDes;
    TDBEdit *DBEditCaixa;
    TBitBtn *bbCaixa;
    TEdit *EditCaixaDes;
    TDBCheckBox *DBCheckBaixaDoc, *DBCheckLancaCaixa, *DBCheckComercializa, *DBCheckAguardaComp,
        *DBCheckTransfere, *DBCheckCompra, *DBCheckAlteraFat, *DBCheckPDV, *DBCheckPublica, *DBCheckValorLiquido,
        *DBCheckCodOperacao, *DBCheckTaxaParcela;
    TDBRadioGroup *rgTipo;
    TDBRadioGroup *rgAntecipavel;

    TQuery QueryTC;
    TUpdateSQL USTC;
    TDataSource DsTC;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void QueryTCNewRecord(TDataSet *DataSet);
    void QueryTCBeforePost(TDataSet *DataSet);
    void QueryTCAfterScroll(TDataSet *DataSet);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);

private:
    void habilitaBotoes();
};

extern TFormTC *FormTC;
