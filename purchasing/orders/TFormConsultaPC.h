#pragma once
// "Consulta Pedido de Compra": the purchase orders by period, number,
// supplier, representative, operation, product, value and status, with the
// items, observation and instalments of the order under the cursor; the
// list exported or printed through the report runner, and an order copied
// into a new open order on the server. The screen writes nothing itself.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "sales/pricing/FiltrosPreco.h"

class TCheckBox;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

namespace kv {
struct FiltroConsultaPedido;
}

class TFormConsultaPC : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConsultaPC(QWidget *parent = nullptr);
    ~TFormConsultaPC() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbExportar, *tbImprimir, *tbSalvarComo, *tbAjuda, *tbSair;
    TPageControl *PageControl1, *PageControl2;
    TTabSheet *TabFiltros, *TabResultado, *TabItens, *TabObservacao, *TabParcelas;

    TEdit *EditPedido;
    kv::FiltroCodigo EditForn, EditRep, EditOpnf, EditPro;
    TDateTimePicker *DTDe, *DTAte;
    TCheckBox *CheckQualquerData;
    TComboBox *cbValor, *cbOrdem;
    TEdit *EditValor1, *EditValor2;
    TLabel *LabelE;
    TCheckBox *CheckAA, *CheckFT, *CheckEX;

    TDBGrid *DBGridPedidos, *DBGridItens, *DBGridParcelas;
    TMemo *MemoObs;
    TQuery QPedidos, QItens, QParcelas;
    TDataSource DsPedidos, DsItens, DsParcelas;

    // The filter as the controls stand; a typed number that is none is
    // refused naming its field.
    kv::FiltroConsultaPedido Filtro() const;

    void FormShow(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
    void tbExportarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void tbSalvarComoClick(TObject *Sender);

private:
    void mostraPedido();
};

extern TFormConsultaPC *FormConsultaPC;
