#pragma once
// The customer analysis ("Análise do Cliente"): in one modal window, why a
// customer may not buy — its purchase figures, its blocking, its open
// receivables with days overdue and interest, and its invoices of every
// company and operation with their items. The order-entry screens open it
// when they refuse or question a customer:
//
//     TFormExt analise;
//     analise.AbrirAnalise(cliente);
//     analise.ShowModal();

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

class TDBGrid;
class TEdit;
class TLabel;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormExt : public TForm
{
    Q_OBJECT
public:
    explicit TFormExt(QWidget *parent = nullptr);
    ~TFormExt() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabExtrato;    // "Extrato Financeiro"
    TTabSheet *TabHistorico;  // "Histórico de Compras"

    // The header: the first document row's customer columns.
    TEdit *EditCodigo, *EditCliente, *EditPrimCompra, *EditUltCompra, *EditMaiorCompra, *EditMaiorAtraso,
        *EditVencido, *EditBloq, *EditObsBloq;
    // "Títulos Abertos".
    TQuery QueryTitulos;
    TDataSource DsTitulos;
    TDBGrid *DBGridTitulos;
    // Says why the open documents are not listed when the receivables'
    // interest routine is missing.
    TLabel *LabelIndisponivel;
    // "Notas Fiscais" and the items of the chosen one.
    TQuery QueryNotas;
    TDataSource DsNotas;
    TDBGrid *DBGridNotas;
    TQuery QueryItens;
    TDataSource DsItens;
    TDBGrid *DBGridItens;

    // Opens the analysis of the customer (partner code).
    void AbrirAnalise(int cliente);

private:
    void mostraCabecalho();
};

extern TFormExt *FormExt;
