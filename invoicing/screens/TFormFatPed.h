#pragma once
// "Faturar Pedido": approved orders on no loading, chosen by filters and
// ticked in a grid, invoiced by the server one by one in one run. An order
// the server refuses is only logged; an accepted one is, when the company
// works so (confcarregpvsta 'A' or 'M'), first put on a loading of its own,
// then invoiced. One failure rolls the whole run back (invoices and
// loadings) and leaves the screen as it was. The NF-e transmitter is
// started after every run, also a failed one.
//
// While the screen is open (and the loading invoicing screen is not) the
// program's own invoicing run takes its dates, freight type, driver and
// bank-slip collection type from it.

#include "core/TFormBase.h"
#include "invoicing/screens/CamposFaturamento.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "sales/pricing/FiltrosPreco.h"

class TButton;
class TCheckBox;
class TColumn;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TGroupBox;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormFatPed : public TFormBase, public CamposFaturamento
{
    Q_OBJECT
public:
    explicit TFormFatPed(QWidget *parent = nullptr);
    ~TFormFatPed() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *ToolButton4;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabFaturamento;
    TTabSheet *TabResultado;
    TGroupBox *GroupBox2;  // "Filtros"
    kv::FiltroCodigo PlanoPagamento, Cliente, RCA, Operacao, TipoCobranca, GrupoCliente;
    TComboBox *ComboPVData;
    TDateTimePicker *PVDti, *PVDtf;
    TCheckBox *CBQDataAb;
    TButton *bbImprimir;
    TDBGrid *DBGrid1;
    TGroupBox *GroupBox3;  // "Dados do Faturamento"
    TButton *bbFaturar;
    TMemo *MemoLog;

    TQuery QPv;
    TDataSource DsPv;

    // The ticked orders and the sum of their values.
    int QuantidadeMarcada() const { return m_quantidade; }
    kv::Decimal ValorMarcado() const { return m_valor; }

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void bbImprimirClick(TObject *Sender);
    void bbFaturarClick(TObject *Sender);
    void DBGrid1DblClick(TObject *Sender);
    void DBGrid1TitleClick(TColumn *Column);
    void bbVClick(TObject *Sender);

private:
    struct PedidoMarcado {
        int pedido;
        int cliente;
        QString nome;
    };
    QList<PedidoMarcado> marcados();
    void mostraContagem();
    // The run inside its transaction; raises on any failure.
    void fatura(const QList<PedidoMarcado> &pedidos);

    bool m_confCega = false;
    bool m_carregamentoPorPedido = false;
    int m_quantidade = 0;
    kv::Decimal m_valor;
};

extern TFormFatPed *FormFatPed;
