#pragma once
// "Separação por Pedido": approved orders are marked and moved into
// separation, order by order, and their picking map printed through the
// print manager; on the second page orders in separation are reprinted or
// returned to the status they had. Only for companies that map orders one
// by one; for the others the screen stays empty.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TCheckBox;
class TColumn;
class TDBGrid;
class TDateTimePicker;
class TGroupBox;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormMapPed : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormMapPed(QWidget *parent = nullptr);
    ~TFormMapPed() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSelecionar;
    TToolButton *tbDevolver;
    TToolButton *tbImprMapa;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabNaoMapeados;  // page 0 "Pedidos não Mapeados"
    TTabSheet *TabMapeados;     // page 1 "Pedidos Mapeados"
    TGroupBox *GroupBoxFiltro;
    TDateTimePicker *DtIni;
    TDateTimePicker *DtFim;
    TCheckBox *CheckQualquerData;
    TDBGrid *DBGridPedidos;
    TDBGrid *DBGridMapeados;

    TQuery QPedidos;   // page 0
    TQuery QMapeados;  // page 1
    TDataSource DsPedidos, DsMapeados;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    // Reloads the list of the active page (nothing unless the company maps
    // its orders one by one).
    void tbSelecionarClick(TObject *Sender);
    void tbImprMapaClick(TObject *Sender);
    void tbDevolverClick(TObject *Sender);
    void GradeDblClick(TDBGrid *grade);
    void GradeTitleClick(TDBGrid *grade, TColumn *Column);

private:
    // The marked orders of the list; "Selecione o(s) Pedido(s)." when none.
    QList<int> marcados(TDataSet &lista);
};

extern TFormMapPed *FormMapPed;
