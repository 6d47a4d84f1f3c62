#pragma once
// The summary of the sales to consumers in a period, drawn on one landscape
// page and shown in the preview.

#include "logistics/maps/TDMMapa.h"
#include "reports/RelTotalVenCPF.h"
#include "platform/ui/Forms.h"

class TDateTimePicker;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

namespace kv {
class CanvasRave;
}

class TFormRelTotalVenCPF : public TForm
{
    Q_OBJECT
public:
    explicit TFormRelTotalVenCPF(QWidget *parent = nullptr);
    ~TFormRelTotalVenCPF() override;

    TPanel *Panel5;
    TToolBar *ToolBar1;
    TToolButton *ToolButton1;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TGroupBox *GroupBox1;
    TDateTimePicker *DtmI, *DtmF;
    TRvSystem RvSystem1;

    // Reads the totals of the period: the first step of "&Imprimir", which
    // then runs RvSystem1.
    void PreparaRelatorio();
    void ToolButton1Click(TObject *Sender);
    void RvSystem1Print(kv::CanvasRave &canvas);

private:
    kv::TotaisVendaCPF m_totais;
};

extern TFormRelTotalVenCPF *FormRelTotalVenCPF;
