#pragma once
// The register of the company's cash registers, bank accounts and transit
// accounts (table cx), over a dataset of its own. A bank account needs its
// bank, agency and current account; a new register opens its closing
// calendar on the day before its creation, in the same save.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

class TBitBtn;
class TDBCheckBox;
class TDBEdit;
class TDBRadioGroup;
class TEdit;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

class TFormCx : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCx(QWidget *parent = nullptr);
    ~TFormCx() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbListagem, *tbSair;
    TPanel *PanelCodigo;
    TDBEdit *DBEdit1;
    TDBEdit *DBEditBanCod;
    TEdit *EditBanDes;
    TBitBtn *bbBan;
    TDBEdit *DBEdit3, *DBEdit8;
    TDBEdit *DBEdit4, *DBEdit7;
    TDBEdit *DBEdit5;
    TDBEdit *DBEditCheque;
    TDBRadioGroup *dbrgTipoCaixa;
    TDBRadioGroup *dbrgSituacao;
    TGroupBox *GroupBoxRetorno;
    TDBEdit *DBEdit2, *DBEdit6, *DBEdit10;
    TDBCheckBox *DBCheckBox1, *DBCheckBox2;
    TDBEdit *DBEdit9;
    TDBEdit *DBEdit11;

    TQuery QueryCx;
    TUpdateSQL UsCx;
    TDataSource DsCx;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void QueryCxNewRecord(TDataSet *DataSet);
    void QueryCxBeforePost(TDataSet *DataSet);
    void QueryCxAfterScroll(TDataSet *DataSet);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);

private:
    // The register whose deletion is being applied.
    int m_excluido = 0;
};

extern TFormCx *FormCx;
