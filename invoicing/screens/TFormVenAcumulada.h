#pragma once
// "Vendas acumuladas": the company's sales figures per day of a period
// (invoiced, cost, profit, served, cut, served not invoiced, bonus,
// cancelled and returned), read-only. A click on a column's title finds the
// first day whose value there starts with a typed text.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

class TColumn;
class TDBGrid;
class TDateTimePicker;
class TGroupBox;
class TToolBar;
class TToolButton;

class TFormVenAcumulada : public TForm
{
    Q_OBJECT
public:
    explicit TFormVenAcumulada(QWidget *parent = nullptr);
    ~TFormVenAcumulada() override;

    TToolBar *ToolBar1;
    TToolButton *tbAjuda, *ToolButton3, *tbSair;
    TGroupBox *GroupBoxFiltros, *GroupBoxResultados;
    TDateTimePicker *Dti, *Dtf;
    TDBGrid *DBGrid2;

    TQuery QueryPai;
    TDataSource DsPai;

    // 'E' (entry) from creation; it names the caption's suffix.
    QChar Modo = QLatin1Char('E');

    void FormShow(TObject *Sender);
    void ToolButton3Click(TObject *Sender);
    void DBGrid2TitleClick(TColumn *Column);
    void FormClose(TObject *Sender, TCloseAction &Action);
};

extern TFormVenAcumulada *FormVenAcumulada;
