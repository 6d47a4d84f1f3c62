#pragma once
// "Cancelamento de Nota Fiscal": an outgoing invoice of the company is
// chosen, its reason typed and the invoice cancelled through the managers;
// afterwards its order may be made available again and a receipt printed on
// a dot-matrix printer.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;
class TMemo;
class TPanel;
class TToolBar;
class TToolButton;

class TFormCancNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCancNF(QWidget *parent = nullptr);
    ~TFormCancNF() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbCancelar;
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *Panel5;
    TDBEdit *DBEdit1;
    TDBEdit *DBEdit2;
    TDBEdit *DBEdit3;
    TDBEdit *DBEdit4;
    TDBEdit *DBEdit5;
    TDBEdit *DBEdit6;
    TDBEdit *DBEdit7;
    TDBEdit *DBEdit8;
    TEdit *EditCliDes;
    TEdit *EditOpNFDes;
    TDBGrid *DBGridNFI;
    TMemo *MemoObs;
    TGroupBox *GroupBoxNFILotes;
    TDBGrid *DBGridNFILote;

    TQuery QueryNF;
    TDataSource DsNF;
    TQuery QueryNFI;
    TDataSource DsNFI;
    TQuery QueryNFILote;
    TDataSource DsNFILote;

    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbNovoClick(TObject *Sender);
    void tbCancelarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void QueryNFAfterScroll(TDataSet *DataSet);
    void QueryNFIAfterScroll(TDataSet *DataSet);

    // The search of the invoices this screen cancels, for the current company.
    static QString SQLBusca(int empresa);

private:
    void ociosa();
    void escolhida();
    int nota() const;
};

extern TFormCancNF *FormCancNF;
