#pragma once
// The remote import: the choice of import, sent to the import service of
// the company's network, and the service's lines as they arrive.

#include "core/TFormBase.h"

class TMemo;
class TPanel;
class TRadioGroup;
class TToolBar;
class TToolButton;

class TFormImportPC : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormImportPC(QWidget *parent = nullptr);
    ~TFormImportPC() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbExecutar, *tbAjuda, *tbSair;
    TRadioGroup *RadioGroup1;
    TMemo *Memo1;

    // One exchange; its errors reach the application's handler.
    void tbExecutarClick(TObject *Sender);
};

extern TFormImportPC *FormImportPC;
