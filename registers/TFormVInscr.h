#pragma once
// "Listar Inscrição Estadual Inválida": prints the partners whose state
// registration is not valid for their state, to a printer port or to the
// desktop file, once per copy chosen.

#include "platform/ui/Forms.h"

class TToolBar;
class TToolButton;

class TFormVInscr : public TForm
{
    Q_OBJECT
public:
    explicit TFormVInscr(QWidget *parent = nullptr);
    ~TFormVInscr() override;

    TToolBar *ToolBar1;
    TToolButton *tbGerar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;

    void tbGerarClick(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
};

extern TFormVInscr *FormVInscr;
