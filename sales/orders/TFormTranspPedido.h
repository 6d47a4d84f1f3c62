#pragma once
// The transport of orders: the sale orders of a period, carrier, delivery
// date and status, whose carrier, delivery freight and delivery date are
// set in the grid and written back for the rows changed.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <memory>

class QListWidget;
class TBitBtn;
class TCheckBox;
class TComboBox;
class TCriadorLookupGrid;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TPanel;
class TToolBar;
class TToolButton;

class TFormTranspPedido : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormTranspPedido(QWidget *parent = nullptr);
    ~TFormTranspPedido() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbBuscar;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelFiltros;
    TComboBox *ComboData;
    TDateTimePicker *Dti;
    TDateTimePicker *Dtf;
    TCheckBox *cbQualquerData;
    TEdit *EditTransp;
    TBitBtn *bbTransp;
    TEdit *EditTranspDes;
    TComboBox *cbDtEntrega;
    QListWidget *CheckListBox4;
    TCheckBox *cbMarcarDesmarcar;
    TDBGrid *DBGridPedidos;

    TUpdateSQL USPv;
    TQuery QPv;
    TDataSource DsPv;

    bool Editando() const { return m_editando; }

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbBuscarClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void cbMarcarDesmarcarClick(TObject *Sender);

private:
    void modo(bool editando);

    bool m_editando = false;
    std::unique_ptr<TCriadorLookupGrid> m_lookupGrade;
    bool m_colunaTransportadora = false;
};

extern TFormTranspPedido *FormTranspPedido;
