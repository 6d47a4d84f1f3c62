#pragma once
// The order reversal: an order of the company that is not invoiced is found
// by its customer and taken back to the quote status "AP".

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TDBEdit;
class TPanel;
class TToolBar;
class TToolButton;

class TFormEstPed : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormEstPed(QWidget *parent = nullptr);
    ~TFormEstPed() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbBuscar;
    TToolButton *tbEstornar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelCodigo;
    TDBEdit *DBEditCliente;
    TDBEdit *DBEditStatus;
    TDBEdit *DBEditValor;

    TQuery QPV;
    TDataSource DsPV;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbBuscarClick(TObject *Sender);
    void tbEstornarClick(TObject *Sender);
    void QPVAfterScroll(TDataSet *DataSet);

private:
    void descarrega();
};

extern TFormEstPed *FormEstPed;
