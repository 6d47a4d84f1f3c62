#pragma once
// "Estorno de Fechamento de Caixa": reopens a register from a date on,
// removing the current company's closings of that day and the later ones
// and keeping a copy of each in the closing history.

#include "core/TFormBase.h"

class TBitBtn;
class TDateTimePicker;
class TEdit;
class TToolBar;
class TToolButton;

class TFormEstFechCX : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormEstFechCX(QWidget *parent = nullptr);
    ~TFormEstFechCX() override;

    TToolBar *ToolBar1;
    TToolButton *tbGerar, *tbAjuda, *tbSair;
    TDateTimePicker *DTFech;
    TEdit *EditCaixa, *EditCaixaDes, *EditBanco, *EditAgencia, *EditConta, *EditSigla;
    TBitBtn *bbCaixa;

    void FormShow(TObject *Sender);
    void tbGerarClick(TObject *Sender);
};

extern TFormEstFechCX *FormEstFechCX;
