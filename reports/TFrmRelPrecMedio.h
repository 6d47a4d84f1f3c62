#pragma once
// The average price listing per product and invoice operation: the items
// of the invoices issued in a period, of every company, status and
// operation, with quantity, value and value over quantity, the totals, an
// export and the report file "PrecoMedio.RAV".

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"
#include "reports/TelasRelatorioRave.h"

#include <array>

class TCheckBox;
class TComboBox;
class TDBGrid;
class TDateTimePicker;
class TGroupBox;
class TPanel;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFrmRelPrecMedio : public TForm, public kv::FiltrosProdutoNF
{
    Q_OBJECT
public:
    explicit TFrmRelPrecMedio(QWidget *parent = nullptr);
    ~TFrmRelPrecMedio() override;

    TPanel *Panel5;
    TToolBar *ToolBar1;
    TToolButton *ToolButton1;
    TToolButton *ToolButton4;
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TGroupBox *GroupBox1;
    TDateTimePicker *DTP1Qui, *DTP2Qui;
    TComboBox *ComboOrdem;
    TCheckBox *CheckBox1;
    TDBGrid *DBGrid1;
    TPanel *Panel1;
    TStatusBar *StBar;
    TQuery QRelEst;
    TDataSource DSRelEst;

    // Quantity, value and average of the last selection.
    std::array<kv::Decimal, 3> Totais;

    kv::ConsultaMontada MontaSelecao() const;
    kv::ConsultaMontada MontaTotais() const;

    void ToolButton1Click(TObject *Sender);
    void ToolButton4Click(TObject *Sender);
    void tbImprimirClick(TObject *Sender);

private:
    void corpo(kv::ConsultaMontada &c) const;
};

extern TFrmRelPrecMedio *FrmRelPrecMedio;
