#pragma once
// "Carregamento por Pedido": a new loading assembled directly from approved
// unblocked orders without a loading, marked in a grid; the loading saved
// 'MT' with its orders 'MT' in one transaction. Existing loadings are found,
// deleted through the deletion dialog and their map printed.

#include "core/TFormCRUDDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TButton;
class TColumn;
class TCriadorLookup;
class TDBEdit;
class TDBGrid;
class TDMCarregamento;
class TEdit;
class TPanel;
class TToolBar;
class TToolButton;

class TFormCarPV : public TFormCRUDDataSet
{
    Q_OBJECT
public:
    explicit TFormCarPV(QWidget *parent = nullptr);
    ~TFormCarPV() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbExcluir = nullptr;
    TToolButton *tbBuscar = nullptr;
    TToolButton *tbImprimir = nullptr;  // "Impr.Mapa"
    TToolButton *tbSair = nullptr;
    TPanel *PanelTitulo;
    TPanel *PanelCodigo;
    TDBEdit *DBEditVei = nullptr;
    TButton *bbVei = nullptr;
    TEdit *EditVeiDes = nullptr;
    TDBEdit *DBEditMot = nullptr;
    TButton *bbMot = nullptr;
    TEdit *EditMotDes = nullptr;
    TDBEdit *DBEditConf = nullptr;
    TButton *bbConf = nullptr;
    TEdit *EditConfDes = nullptr;
    TDBGrid *DBGridPedidos;
    TDBGrid *DBGridBloqueados;
    TCriadorLookup *LookupVei = nullptr;
    TCriadorLookup *LookupMot = nullptr;
    TCriadorLookup *LookupConf = nullptr;

    TQuery QPedidos;
    TDataSource DsPedidos;
    TQuery QBloqueados;
    TDataSource DsBloqueados;

    // Null before the form's creation.
    TDMCarregamento *DM() const { return m_dm; }
    TDataSource *CriarDataSource() override;

    void FormCreate(TObject *Sender);
    void tbNovoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void bbMotClick(TObject *Sender);
    // The mark of the current order flips, and the totals follow.
    void AlternaPedido();
    void GradeTitleClick(TColumn *coluna);
    // The free orders (no loading given) or the orders of the loading.
    void ListaPedidos(int carregamento);

private:
    // A new loading is being entered.
    bool entrando() const;
    void montaCampos();
    void mudouEstado(TEstadoTela estado);
    void mudouRegistro(TDataSet *car);
    void marca(bool marcar);

    TDMCarregamento *m_dm = nullptr;
};

extern TFormCarPV *FormCarPV;
