#pragma once
// "ReImprimir Mapa de Separação": the separation map of a loading printed
// again through the mapping routine, optionally for one of its orders.
// TFormReImprMapa serves mapped loadings through the sales data module's
// shared loading viewer; TFormImprMapaNF invoiced ones (loadings built from
// invoices are mapped here for the first time) through a viewer of its own.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TButton;
class TCriadorLookup;
class TEdit;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

class TFormReImprMapa : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormReImprMapa(QWidget *parent = nullptr);
    ~TFormReImprMapa() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbImprimir;  // "&Reimprimir" / "&Imprimir"
    TToolButton *tbBuscar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelCodigo;
    TGroupBox *GroupBoxPedido;
    TEdit *EditPedido;
    TButton *bbPedido;
    TEdit *EditPedidoDes;
    TCriadorLookup *LookupPedido = nullptr;

    // The loading viewer this form shows.
    TQuery &Carregamento();
    TDataSource &FonteCarregamento();

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbBuscarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);

protected:
    // The invoiced-loading form.
    TFormReImprMapa(QWidget *parent, bool porNota);
    // The loading's history status the search asks for ('MP' or 'FT').
    const char *statusHistorico() const { return m_porNota ? "FT" : "MP"; }
    // The order condition of the order field's statements.
    QString condicaoPedido();
    // The order text handed to the mapping routine.
    QString textoPedidos() const;

    TQuery m_car;
    TDataSource m_dsCar;

private:
    void monta();

    bool m_porNota = false;
};

class TFormImprMapaNF : public TFormReImprMapa
{
    Q_OBJECT
public:
    explicit TFormImprMapaNF(QWidget *parent = nullptr);
    ~TFormImprMapaNF() override;
};

extern TFormReImprMapa *FormReImprMapa;
extern TFormImprMapaNF *FormImprMapaNF;
