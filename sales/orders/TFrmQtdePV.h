#pragma once
// The orders of the fixed sale operation 213 per month, newest first, with
// their total in the status bar; cancelled, rejected and unconcluded
// orders do not count.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TDBGrid;
class TPanel;

class TFrmQtdePV : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmQtdePV(QWidget *parent = nullptr);
    ~TFrmQtdePV() override;

    TPanel *PanelTitulo;
    TDBGrid *DBGrid1;
    TQuery Query1;
    TDataSource DataSource1;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
};

extern TFrmQtdePV *FrmQtdePV;
