#pragma once
// The special authorisation of orders: a manager sees the pending discount
// requests of every company's orders, by order or item by item, with what
// the rules permit, what was asked and the difference, and approves or
// denies them; the order is released or stays blocked accordingly.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "sales/pricing/FiltrosPreco.h"

#include <QList>

#include <memory>

class TBitBtn;
class TButton;
class TDBGrid;
class TDateTimePicker;
class TGridCustomizado;
class TGroupBox;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormAutorizDescEspecial : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAutorizDescEspecial(QWidget *parent = nullptr);
    ~TFormAutorizDescEspecial() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSelecionar;
    TToolButton *tbSair;
    TGroupBox *GroupFiltro;
    TDateTimePicker *DTDe;
    TDateTimePicker *DTAte;
    kv::FiltroCodigo EditEmp, EditSup, EditRca, EditGrupoCli, EditAV, EditLoc;
    TRadioGroup *RGFormato;
    TButton *bbImprimir;
    TPageControl *PageControl1;
    TTabSheet *TabPedido;
    TTabSheet *TabItens;
    TDBGrid *DBGridPedidos;
    TDBGrid *DBGridItensPedido;
    TButton *bbAprovar;
    TButton *bbNegar;
    TDBGrid *DBGridPedidosItens;
    TDBGrid *DBGridItens;
    TButton *bbAprovarSelecionados;
    TButton *bbNegarSelecionados;

    // Order requests, and the lines of the order under the cursor.
    TQuery QPedidos;
    TDataSource DsPedidos;
    TQuery QItensPedido;
    TDataSource DsItensPedido;
    // Orders with item requests, and the pending item requests of the order
    // under the cursor (with the mark column "marca").
    TQuery QPedidosItens;
    TDataSource DsPedidosItens;
    TQuery QItens;
    TDataSource DsItens;

    void FormShow(TObject *Sender);
    // Reloads both lists, the cursor kept on the order it was on.
    void tbSelecionarClick(TObject *Sender);
    void bbAprovarClick(TObject *Sender);
    void bbNegarClick(TObject *Sender);
    void bbAprovarSelecionadosClick(TObject *Sender);
    void bbNegarSelecionadosClick(TObject *Sender);
    void bbImprimirClick(TObject *Sender);

private:
    void AbreItensPedido();
    void AbreItens();
    // Asks, takes the denial's note when needed, answers and refreshes.
    void Responde(const QList<int> &chaves, bool aprova, const QString &pergunta);
    QList<int> ChavesMarcadas() const;

    std::unique_ptr<TGridCustomizado> m_marcas;
};

extern TFormAutorizDescEspecial *FormAutorizDescEspecial;
