#pragma once
// "Imprimir Romaneios de Entrega": the delivery list of one loading, printed
// on request through the print manager ("ROMANEIO"), which owns its layout
// and printer. Opened with a loading code as its mode, the screen starts on
// that loading.

#include "core/TFormBase.h"

class TBitBtn;
class TEdit;
class TPanel;
class TToolBar;
class TToolButton;

class TFormImprRom : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormImprRom(QWidget *parent = nullptr);
    ~TFormImprRom() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbImprimir, *tbAjuda, *tbSair;
    TEdit *EditCar;
    TBitBtn *bbLCar;

    void tbImprimirClick(TObject *Sender);
};

extern TFormImprRom *FormImprRom;
