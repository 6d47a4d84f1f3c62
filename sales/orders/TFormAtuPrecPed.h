#pragma once
// The re-pricing of open orders: the company's open orders chosen by
// customer, representative, plan, collection type, operation, loading and
// date, listed with a summary per product; "&Atualizar" prices every item
// of every listed order again in one transaction, logging each step on the
// "Processamento" page.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "sales/pricing/FiltrosPreco.h"

#include <QList>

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

namespace kv {
struct FiltroAtuPrecPed;
}

class TFormAtuPrecPed : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAtuPrecPed(QWidget *parent = nullptr);
    ~TFormAtuPrecPed() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbGravar, *ToolButton3, *tbAjuda, *tbSair;
    TGroupBox *GroupBoxFiltros;
    kv::FiltroCodigo Cliente, RCA, PlanoPagamento, TipoCobranca, Operacao, Carregamento;
    TGroupBox *GroupBoxPeriodo;
    TComboBox *ComboPVData;
    TDateTimePicker *PVDti, *PVDtf;
    TCheckBox *CBQDataAb;
    TPageControl *PageControl1;
    TTabSheet *tsPedidos, *tsProcessamento;
    TDBGrid *DBGridPedidos, *DBGridProdutos;
    TMemo *Memo1;
    TQuery QPv, QueryProd;
    TDataSource DsPv, DsProd;

    // The codes of the orders the last selection found.
    const QList<int> &Pedidos() const { return m_pedidos; }
    // The filters as typed.
    kv::FiltroAtuPrecPed Filtro() const;

    void ToolButton3Click(TObject *Sender);
    void tbGravarClick(TObject *Sender);

private:
    void tituloClicado(TColumn *coluna);

    QList<int> m_pedidos;
};

extern TFormAtuPrecPed *FormAtuPrecPed;
