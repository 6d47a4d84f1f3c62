#pragma once
// Batch control of outgoing invoices: an outgoing invoice of the company,
// the batch text of each item, and the invoice's batch sheet.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

class TDBGrid;
class TEdit;
class TToolBar;
class TToolButton;

class TFrmCtrlLote : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmCtrlLote(QWidget *parent = nullptr);
    ~TFrmCtrlLote() override;

    TToolBar *ToolBar1;
    TToolButton *tbAlterar, *tbGravar, *tbBuscar, *tbImprimir, *tbAjuda, *tbSair;
    TEdit *EditCliente, *EditNumero, *EditSerie, *EditDtEmis, *EditDtSaida, *EditOp;
    TQuery QueryNF, QueryNFI;
    TUpdateSQL USNF, USNFI;
    TDataSource DsNF, DsNFI;
    TDBGrid *DBGridNFIDev;

    // Shows the invoice (number, series, customer, company) with its items.
    void CarregaNota(int numero, const QString &serie, int cliente, int empresa);
    void tbBuscarClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);

private:
    void mostraCabecalho();
    void defineBotoes();
};

// The one instance, null while none is open.
extern TFrmCtrlLote *FrmCtrlLote;
