#pragma once
// The billing goal report: the invoiced orders with their placement,
// approval and invoicing dates, optionally for one representative and
// periods, drawn page by page in inches and shown in the preview.

#include "logistics/maps/TDMMapa.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TCheckBox;
class TComboBox;
class TCriadorLookup;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

namespace kv {
class CanvasRave;
}

class TFrmRelMetaFat : public TForm
{
    Q_OBJECT
public:
    explicit TFrmRelMetaFat(QWidget *parent = nullptr);
    ~TFrmRelMetaFat() override;

    TPanel *Panel5;
    TToolBar *ToolBar1;
    TToolButton *ToolButton1;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TGroupBox *GroupBox1, *GroupBox2, *GroupBox3;
    TDateTimePicker *DtVi, *DtVf, *DtFi, *DtFf;
    TCheckBox *CheckQDV, *CheckQDF;
    TEdit *EditRca, *EditRcaDes;
    TBitBtn *bbRca;
    TComboBox *ComboBox1;
    TQuery QueryPed;
    TRvSystem RvSystem1;

    void FormShow(TObject *Sender);
    // Builds the statement and opens QueryPed, the first step of "&Imprimir".
    void PreparaRelatorio();
    void ToolButton1Click(TObject *Sender);
    void RvSystem1Print(kv::CanvasRave &canvas);

private:
    TCriadorLookup *m_lookupRca = nullptr;
};

extern TFrmRelMetaFat *FrmRelMetaFat;
