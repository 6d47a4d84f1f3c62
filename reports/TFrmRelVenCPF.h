#pragma once
// Sales to individuals with the ICMS debit of each item against the credit
// of the product's latest purchase, drawn page by page (analytic or
// synthetic) and shown in the preview.

#include "logistics/maps/TDMMapa.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TCheckBox;
class TCriadorLookup;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TPanel;
class TRadioGroup;
class TToolBar;
class TToolButton;

namespace kv {
class CanvasRave;
}

class TFrmRelVenCPF : public TForm
{
    Q_OBJECT
public:
    explicit TFrmRelVenCPF(QWidget *parent = nullptr);
    ~TFrmRelVenCPF() override;

    TPanel *Panel5;
    TToolBar *ToolBar1;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TEdit *EditCPF;
    TBitBtn *bbCPF;
    TEdit *EditCPRDes;
    TGroupBox *GroupBox1;
    TDateTimePicker *DtmI, *DtmF;
    TCheckBox *CheckQqData;
    TRadioGroup *RadioGroup1;
    TBitBtn *BitBtn2;
    TQuery QSaida;
    TRvSystem RvSystem1;

    // Builds the statement and opens QSaida: the first step of "Imprimir",
    // which then runs RvSystem1.
    void PreparaRelatorio();
    void BitBtn2Click(TObject *Sender);
    void RvSystem1Print(kv::CanvasRave &canvas);

private:
    TCriadorLookup *m_lookupCPF = nullptr;
};

extern TFrmRelVenCPF *FrmRelVenCPF;
