#pragma once
// The separation confirmation: an order being separated ("MP") is found by
// its customer, the quantity actually loaded is typed per line and
// packaging, and the save moves the order to "MT" with its loading value
// recomputed from those quantities.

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

class TFormConfirmSepPV : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConfirmSepPV(QWidget *parent = nullptr);
    ~TFormConfirmSepPV() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbBuscar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TGroupBox *GroupBoxPedido;
    TPanel *PanelCodigo;
    TDBEdit *DBEditCli;
    TEdit *EditCliDes;
    TEdit *EditCNPJCPFDes;
    TDBEdit *DBEdit3;
    TEdit *EditRCADes;
    TDBEdit *DBEdit2;
    TEdit *EditOPNFDes;
    TDBEdit *DBEdit1;
    TDBEdit *DBEditValor;
    TDBEdit *DBEdit4;
    TGroupBox *GroupBoxItens;
    TDBGrid *DBGrid2;

    TQuery QueryPV;
    TDataSource DsPV;
    TUpdateSQL UpdateSQLPVI;
    TQuery QueryPVI;
    TDataSource DsPVI;

    // Editing mode: only "Qtde.Atend" of the grid takes input.
    bool Editando() const { return m_editando; }

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void QueryPVAfterScroll(TDataSet *DataSet);
    void QueryPVICalcFields(TDataSet *DataSet);
    void QueryPVIBeforePost(TDataSet *DataSet);
    void DBGrid2KeyPress(TObject *Sender, QChar &Key);

private:
    // Saves; false when the save was refused or failed (its message shown).
    bool grava();
    // Back to browsing the order as stored, typed quantities dropped.
    void recarrega();
    void modoConsulta();
    void modoEdicao();

    bool m_editando = false;
};

extern TFormConfirmSepPV *FormConfirmSepPV;
