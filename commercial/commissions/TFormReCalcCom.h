#pragma once
// "Recalcular Comissões": asks the database to recompute the commission
// rates copied into the current company's orders and invoices of a period,
// and shows the server's answer.

#include "core/TFormBase.h"

class TDateTimePicker;
class TMemo;
class TToolBar;
class TToolButton;

class TFormReCalcCom : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormReCalcCom(QWidget *parent = nullptr);
    ~TFormReCalcCom() override;

    TToolBar *ToolBar1;
    TToolButton *tbCalcular, *tbAjuda, *tbSair;
    TDateTimePicker *Dtinicio, *Dtfim;
    TMemo *MemoRetorno;

    void tbCalcularClick(TObject *Sender);
};

extern TFormReCalcCom *FormReCalcCom;
