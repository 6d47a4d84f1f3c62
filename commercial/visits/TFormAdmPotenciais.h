/*
 * Declares the prospect administration form with its widgets as public pointers, and its client
 * and visit queries, update object and data sources held by value inside the form. The public
 * handlers are the ones the constructor connects to buttons and grid events.
 */
#pragma once
// The prospect administration: the prospects found by the filters, the
// visits of each, and the removal of the marked ones.

#include "commercial/visits/ClientesPotenciais.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/Forms.h"

class TCheckBox;
class TColumn;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TMemo;
class TPageControl;
class TSpeedButton;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormAdmProspect : public TForm
{
    Q_OBJECT
public:
    explicit TFormAdmProspect(QWidget *parent = nullptr);
    ~TFormAdmProspect() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *ToolButton1, *tbAjuda, *tbSair;
    TStatusBar *StatusBar1;
    TPageControl *PageControl1;
    TTabSheet *TabFiltro, *TabClientes;
    TEdit *EditFCliCod, *EditFRCACod, *EditFRCAExtCod, *EditFLocCod, *EditFUF, *EditFMunCod, *EditFRACod,
        *EditFCGCod, *EditFBusca, *EditNumRegistros, *EditQtdeAnimais, *EditQtdeAnimais2;
    TComboBox *ComboEnd, *CBFCampo, *ComboOrdem, *ComboCresc, *ComboFlagQtde, *ComboCNPJ_CPF;
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *CheckQdata;
    TQuery QueryCli, QVisitas;
    TUpdateSQL UsCli;
    TDataSource DsCli, DsVisitas;
    TDBGrid *DBGrid1;
    TMemo *MemoVisita;
    TSpeedButton *sbPrimeiro, *sbAnterior, *sbProximo, *sbUltimo;

    kv::FiltroProspects Filtro() const;
    void tbSelecionarClick();
    void ToolButton1Click();
    void MarcaProspect();
    void DBGrid1TitleClick(TColumn *Column);

private:
    // Set while a loop walks QueryCli, so AfterScroll does not reload visits for every row passed.
    bool m_emLote = false;
    void mostraVisitas();
    void mostraVisita();
};

// Defined in the form's source and cleared by its destructor.
extern TFormAdmProspect *FormAdmProspect;
