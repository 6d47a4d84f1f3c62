#pragma once
// "Estorno de Cancelamento de Nota Fiscal": a cancelled outgoing invoice of
// the company comes back to life, with its order, its stock exit and its
// receivable.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TDBEdit;
class TDBGrid;
class TMemo;
class TPanel;
class TToolBar;
class TToolButton;

class TFormEstCancNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormEstCancNF(QWidget *parent = nullptr);
    ~TFormEstCancNF() override;

    TToolBar *ToolBar1;
    TToolButton *tbBuscar;
    TToolButton *tbEst;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *Panel5;
    TDBEdit *DBEditNum;
    TDBEdit *DBEditSerie;
    TDBEdit *DBEditParceiro;
    TDBEdit *DBEditParDes;
    TDBEdit *DBEditEmissao;
    TDBEdit *DBEditOperacao;
    TDBEdit *DBEditOpNFDes;
    TDBEdit *DBEditVlPro;
    TDBEdit *DBEditVl;
    TDBGrid *DBGridNFI;
    TMemo *MemoObs;

    TQuery QueryNF;
    TDataSource DsNF;
    TQuery QueryNFI;
    TDataSource DsNFI;

    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbBuscarClick(TObject *Sender);
    void tbEstClick(TObject *Sender);
    void QueryNFAfterScroll(TDataSet *DataSet);

    static QString SQLBusca(int empresa);

private:
    void esvazia();
};

extern TFormEstCancNF *FormEstCancNF;
