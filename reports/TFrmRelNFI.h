#pragma once
// The average price report of the invoice items: a period's items added up
// per product and packaging for incoming or outgoing invoices, narrowed by
// the operation's status codes, the partner's state, the product hierarchy,
// one product and packaging and its suppliers; a read-only grid with its
// totals line, an export and the report file "RelNFI.RAV".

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
class TEdit;
class TGroupBox;
class TPanel;
class TRadioGroup;
class TToolBar;
class TToolButton;

class TFrmRelNFI : public TForm, public kv::FiltrosProdutoNF
{
    Q_OBJECT
public:
    explicit TFrmRelNFI(QWidget *parent = nullptr);
    ~TFrmRelNFI() override;

    TPanel *Panel5;
    TToolBar *ToolBar1;
    TToolButton *ToolButton1;
    TToolButton *ToolButton4;
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TGroupBox *GroupBox1;
    TRadioGroup *rdNatureza;
    TComboBox *ComboData;
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *CheckQData;
    TComboBox *ComboEspecie;
    TComboBox *ComboUF;
    TEdit *EditUF;
    TComboBox *ComboOrdem;
    TCheckBox *CheckBox1;
    TDBGrid *DBGrid1;
    TPanel *Panel1;
    TQuery QRelEst;
    TDataSource DSRelEst;

    // Quantity in base units, value, average and weight of the last
    // selection.
    std::array<kv::Decimal, 4> Totais;

    // The grid's statement, and the totals' statement (no grouping or order).
    kv::ConsultaMontada MontaSelecao() const;
    kv::ConsultaMontada MontaTotais() const;

    void FormShow(TObject *Sender);
    void ToolButton1Click(TObject *Sender);
    void ToolButton4Click(TObject *Sender);
    void tbImprimirClick(TObject *Sender);

private:
    void corpo(kv::ConsultaMontada &c) const;
};

extern TFrmRelNFI *FrmRelNFI;
