#pragma once
// "Divergência do Pedido": for a company that separates order by order, the
// quantity actually loaded of each item of an order in separation, with its
// lots kept in step by hand. The save writes items and lots and the order's
// loaded value; neither the order's status nor any loading changes.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

class TFormDivPV : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormDivPV(QWidget *parent = nullptr);
    ~TFormDivPV() override;

    static inline const QString Banner = QStringLiteral("DIVERGÊNCIA DO PEDIDO [v16.05.12.01]");

    TToolBar *ToolBar1;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbBuscar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TGroupBox *GroupPedido;
    TPanel *PanelCodigo;
    TDBEdit *DBEditCli, *DBEditRCA, *DBEditOpnf, *DBEditValor, *DBEditCanal, *DBEditValorCar;
    TEdit *EditCliDes, *EditCNPJCPFDes, *EditRCADes, *EditOPNFDes;
    TGroupBox *GroupItens;
    TDBGrid *DBGridItens;
    TGroupBox *GroupLotes;
    TDBGrid *DBGridLotes;

    TQuery QueryPV;
    TQuery QueryPVI;  // cached
    TQuery QPviLote;  // cached, filtered to the current item
    TUpdateSQL UsPVI, UsPviLote;
    TDataSource DsPV, DsPVI, DsPviLote;

    bool Alterando() const { return m_alterando; }
    // Opens the order of the current company as the search does.
    void AbrePedido(int pedido);

    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    // The save after its confirmation; false when it failed (the screen stays
    // in alter mode with its changes).
    bool Gravar();
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void QueryPVAfterScroll(TDataSet *DataSet);
    void QueryPVIBeforePost(TDataSet *DataSet);

private:
    void modo(bool alterando);
    void mostraLotes();
    void recarrega();

    bool m_alterando = false;
};

extern TFormDivPV *FormDivPV;
