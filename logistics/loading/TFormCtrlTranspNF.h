/*
 * Declares the form that marks outgoing invoices and records a new driver on the marked ones. It
 * holds public widget pointers for the filter group, the invoice grid and the "Alterações" group,
 * and handlers named after the controls and their events. The query QNF and its data source DsNF
 * are held by value.
 */
#pragma once
// "Controle do Transporte de Notas Fiscais": outgoing sales invoices are
// filtered and marked, and a new driver is recorded on every marked one.
// Nothing else of the invoices changes.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TBitBtn;
class TButton;
class TCheckBox;
class TColumn;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;
class TRadioGroup;
class TToolBar;
class TToolButton;

namespace kv {
// Only declared here, so any code that calls Filtro needs the full definition of this type.
struct FiltroNotasTransporte;
}

class TFormCtrlTranspNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCtrlTranspNF(QWidget *parent = nullptr);
    ~TFormCtrlTranspNF() override;

    TToolBar *ToolBar1;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TGroupBox *GroupBoxFiltros;  // "Filtros"
    TEdit *EditNum;
    TEdit *EditSerie;
    TEdit *EditCli, *EditCliDes;
    TBitBtn *bbCli;
    TEdit *EditMot, *EditMotDes;
    TBitBtn *bbMot;
    TEdit *EditCar;
    TBitBtn *bbCar;
    TComboBox *cbValor;
    TEdit *EditValor1;
    TLabel *LabelE;
    TEdit *EditValor2;
    TRadioGroup *RGData;
    TDateTimePicker *DtIni, *DtFim;
    TCheckBox *CheckQualquerData;
    TRadioGroup *RGOrdenar;
    TCheckBox *CheckCrescente;
    TButton *bbSelecionar;
    TDBGrid *DBGridNotas;  // "Notas Fiscais"
    TGroupBox *GroupBoxAlteracoes;  // "Alterações"
    TEdit *EditNovoMot, *EditNovoMotDes;
    TBitBtn *bbNovoMot;
    TButton *bbAplicar;

    // QNF and DsNF are members, so they are created and destroyed with the form.
    TQuery QNF;
    TDataSource DsNF;

    kv::FiltroNotasTransporte Filtro() const;
    // Read-only access to m_marcadas, which starts at 0.
    int Marcadas() const { return m_marcadas; }

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void bbSelecionarClick(TObject *Sender);
    void bbAplicarClick(TObject *Sender);
    void DBGridNotasDblClick(TObject *Sender);
    void DBGridNotasTitleClick(TColumn *Column);

private:
    void mostraContagem();

    int m_marcadas = 0;
};

extern TFormCtrlTranspNF *FormCtrlTranspNF;
