#pragma once
// The volumes of an outgoing invoice the company issued: number of volumes,
// gross and net weight and species of the transport block, and their labels
// through the print manager, as text (a dot-matrix printer or Volume.txt on
// the desktop) or on a label printer with a label layout.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TCheckBox;
class TComboBox;
class TDBEdit;
class TDBGrid;
class TEdit;
class TMemo;
class TPanel;
class TSpeedButton;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormManVol : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormManVol(QWidget *parent = nullptr);
    ~TFormManVol() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAlterar;
    TToolButton *tbgravar;
    TToolButton *tbbuscar;
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbsair;
    TDBEdit *DBEditNota;
    TDBEdit *DBEditCliente;
    TEdit *Edit1;
    TDBEdit *DBEditSerie;
    TDBEdit *DBEditEmissao;
    TDBEdit *DBEditSaida;
    TDBEdit *DBEditValor;
    TDBEdit *DBEditVol;
    TDBEdit *DBEditPesoBruto;
    TDBEdit *DBEditPesoLiq;
    TDBEdit *DBEditEspecie;
    TComboBox *ComboModImpr;
    TCheckBox *CheckPri;
    TEdit *EditLayEtiqCod;
    TEdit *EditLayEtiqDes;
    TSpeedButton *bbLay;
    TSpeedButton *sbLayNovo; // "+": the label layout register
    TDBGrid *DBGridItens;
    TMemo *Memo1;
    TStatusBar *StatusBar1;

    TQuery QNF;
    TDataSource DsNF;
    TQuery QNFI;
    TDataSource DsNFI;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbAlterarClick(TObject *Sender);
    void tbgravarClick(TObject *Sender);
    void tbbuscarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void bbLayClick(TObject *Sender);
    void QNFAfterScroll(TDataSet *DataSet);
    void DsNFStateChange(TDataSource *Sender);

    // The invoice of that code, as the search would load it.
    void CarregaNota(int nfcod);
    // The search statement (the company's own-emission invoices).
    QString SqlBusca() const;

private:
    void imprimeTexto();
    void atualizaBotoes();
};

extern TFormManVol *FormManVol;
