#pragma once
// The management balance: a one-screen dashboard of the day over the
// management balance's data module, one tab per subject with its grid,
// total and chart. Only reads; each tab reloads when chosen.

#include "core/TFormBase.h"

class QChartView;
class TDBGrid;
class TGroupBox;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormBalanco_Gerencial : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBalanco_Gerencial(QWidget *parent = nullptr);
    ~TFormBalanco_Gerencial() override;

    TPanel *PanelTitulo;
    TPanel *Panel12;
    TToolBar *ToolBar1;
    TToolButton *tbSair;
    TPageControl *PageControl1;

    // One tab: its summary grid, total panel, chart and (most) detail grid.
    struct Aba {
        TTabSheet *aba = nullptr;
        TDBGrid *resumo = nullptr;
        TPanel *total = nullptr;
        QChartView *grafico = nullptr;
        TDBGrid *detalhe = nullptr;
    };
    // Indexes as the tabs: 0 sales, 1 cash, 2 receivables, 3 other
    // receivables, 4 overdue, 5 stock, 6 supplier payables, 7 other payables.
    Aba Abas[8];
    TPanel *Panel13; // the sales total
    TGroupBox *GroupExtrato;
    TPanel *Panel1; // the cash total
    TPanel *Panel7; // stock by department
    TPanel *Panel8; // stock by supplier
    TDBGrid *DBGridEstForn;

    void FormShow(TObject *Sender);
    void PageControl1Change(TObject *Sender);

private:
    void carregaTitulos(int aba, const QString &tipo, bool receber);
    void mostraExtrato();
};

extern TFormBalanco_Gerencial *FormBalanco_Gerencial;
