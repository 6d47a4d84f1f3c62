#pragma once
// "Faturar Carregamento": every order of one assembled loading invoiced by
// the server in one run. The user picks a loading, fills in the dates and
// the transport data and presses Faturar; the loading is checked, the
// server asked what refuses each order, and, when nothing is refused, each
// order invoiced (one log line per invoice on "Processamento"), the orders
// with an index then as new orders, and the NF-e transmitter started. Any
// failure rolls the whole run back and leaves the screen as it was, to
// correct and run again. A second button prints the loading's delivery
// list through the print manager.
//
// While the screen is open the program's own invoicing run takes its dates,
// freight type, driver and bank-slip collection type from it.

#include "core/TFormBase.h"
#include "invoicing/screens/CamposFaturamento.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QVariantList>

namespace kv {
// A loading's date and hour, its orders' count and value still to load, the
// weight and volume of their lines, and how many of them are deliveries:
// the orders and lines of the loading's own company.
QVariantList TotaisCarregamentoFaturamento(int carregamento, int empresa);
} // namespace kv

class TDBEdit;
class TGroupBox;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormFat : public TFormBase, public CamposFaturamento
{
    Q_OBJECT
public:
    explicit TFormFat(QWidget *parent = nullptr);
    ~TFormFat() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbFaturar;
    TToolButton *tbImprRomaneio;
    TToolButton *tbSair;
    TPanel *PanelCodigo;
    TPageControl *PageControl1;
    TTabSheet *TabCarregamento;
    TTabSheet *TabProcessamento;
    TDBEdit *DBEditNum;
    TDBEdit *DBEditData;
    TDBEdit *DBEditSta;
    TDBEdit *DBEditQtde;
    TDBEdit *DBEditEntregas;
    TDBEdit *DBEditValor;
    TDBEdit *DBEditPeso;
    TDBEdit *DBEditVolume;
    TMemo *MemoMensagem;

    TQuery QueryCar;
    TUpdateSQL UsCar;
    TDataSource DsCar;

    // A loading is chosen and not yet invoiced by a run.
    bool Editando() const { return m_editando; }
    // The code of the loading shown; 0 when none.
    int Carregamento() const;

    // Shows that loading of the company and enters the editing state, as a
    // choice in the search does.
    void AbreCarregamento(int carregamento);

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbNovoClick(TObject *Sender);
    void tbFaturarClick(TObject *Sender);
    void tbImprRomaneioClick(TObject *Sender);
    void bbVClick(TObject *Sender);
    void QueryCarCalcFields(TDataSet *DataSet);
    void QueryCarAfterScroll(TDataSet *DataSet);

private:
    void estado(bool editando);
    // The run inside its transaction; raises on any failure.
    void fatura();

    bool m_editando = false;
};

extern TFormFat *FormFat;
