#pragma once
// The Prosoft environment: the partners file of a period for the outside
// accounting package, written to the desktop and opened there.

#include "platform/ui/Forms.h"

class TButton;
class TDateTimePicker;
class TPageControl;
class TPanel;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormProSoft : public TForm
{
    Q_OBJECT
public:
    explicit TFormProSoft(QWidget *parent = nullptr);
    ~TFormProSoft() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabTerceiros;
    TDateTimePicker *dtpi, *dtpf;
    TButton *bbSelQui;
    TStatusBar *StatusBar1;

    void FormShow(TObject *Sender);
    void bbSelQuiClick(TObject *Sender);
    void tbAjudaClick(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
};

extern TFormProSoft *FormProSoft;
