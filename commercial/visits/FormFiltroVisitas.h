#pragma once
// What the visit management and rescheduling screens share: the toolbar,
// the tab "Filtro" with the customer, purchases and visit groups, the tab
// "Visitas" with the visit grid and its totals, and the filters read back.

#include "commercial/visits/ConsultaVisitas.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TCheckBox;
class TColumn;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

namespace kv {

// A code edit with its caption, search button and description, looked up by
// the two statements given.
TEdit *CodigoComSQL(QWidget *pai, const char *nome, const char *rotulo, int x, int y, const QString &porCodigo,
                    const QString &busca);

class FormFiltroVisitas : public TForm
{
    Q_OBJECT
public:
    // `reagendamento`: the rescheduling's visit group (no situation and no
    // count of realised visits; the visit period applies from the start).
    FormFiltroVisitas(const QString &nome, const QString &titulo, bool reagendamento, QWidget *parent);

    TToolBar *ToolBar1;
    TToolButton *tbselecionar, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabFiltro, *TabVisitas;
    TEdit *EditLoc, *EditAV, *EditRCA, *EditRCAExt, *EditUF, *EditMun, *EditRA, *EditCGCod, *EditCli;
    TComboBox *ComboEnd;
    TCheckBox *CheckCliSemVisita = nullptr;
    TComboBox *ComboFlagQtde;
    TEdit *EditQtdeAnimais, *EditQtdeAnimais2;
    TComboBox *ComboOrdem = nullptr, *ComboCresc = nullptr;
    TEdit *EditNumRegistros;
    TDateTimePicker *DtiUC, *DtfUC;
    TCheckBox *CheckQdataUC;
    TComboBox *ComboFlagV;
    TEdit *Edit1, *Edit2;
    TComboBox *ComboData;
    TDateTimePicker *DtiV, *DtfV;
    TCheckBox *CheckQdataVisita;
    TComboBox *ComboSit = nullptr;
    TComboBox *ComboTipo;
    TEdit *EditVisita = nullptr;
    TEdit *EditVend;
    TComboBox *ComboOrdemV, *ComboCrescV;

    TQuery QVisitas;
    TDataSource DsVisitas;
    TDBGrid *DBGrid9;
    TPanel *PanelTotais;
    TEdit *EditTotVisitas, *EditTotPendentes, *EditTotRealizadas, *EditTotClientes, *EditTotProspects,
        *EditTotCompraram, *EditTotPedidos, *EditTotValor;

    // The filters as the controls hold them now.
    FiltroVisitas Filtro() const;
    void MostraTotais(const TotaisVisitas &t);
    // Popup "Visualizar": the current visit in the viewer, supervisor mode.
    void Visualizar1Click();

protected:
    // The group of the customer filters, for a screen to add its own.
    TGroupBox *GroupCliente;
    // The visit grid's columns after the screen's own first ones.
    void ColunasVisitas();
    virtual void Seleciona() = 0;
};

} // namespace kv
