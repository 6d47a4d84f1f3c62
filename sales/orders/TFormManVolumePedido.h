#pragma once
// The volumes of an order: its number of volumes and its net and gross
// weights, proposed from the first line's packaging while none is stored.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

class TDBEdit;
class TDBGrid;
class TEdit;
class TPanel;
class TToolBar;
class TToolButton;

class TFormManVolumePedido : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormManVolumePedido(QWidget *parent = nullptr);
    ~TFormManVolumePedido() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbBuscar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TDBEdit *DBEditPedido;
    TDBEdit *DBEditCliente;
    TEdit *EditParDes;
    TDBEdit *DBEditEmissao;
    TDBEdit *DBEditValor;
    TDBEdit *DBEditVol;
    TDBEdit *DBEditPesoLiq;
    TDBEdit *DBEditPesoBruto;
    TDBGrid *DBGridItens;

    // One row per line of the order; the screen shows the first.
    TUpdateSQL USPV;
    TQuery QPV;
    TDataSource DsPV;
    TQuery QPvi;
    TDataSource DsPvi;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void QPVAfterScroll(TDataSet *DataSet);
    void DsPVStateChange(TDataSource *Sender);
};

extern TFormManVolumePedido *FormManVolumePedido;
