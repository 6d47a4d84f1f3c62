#pragma once
// The PIS/COFINS report of invoices: the filters, the invoices of the
// selection with their taxed, exempt and apuration amounts, the items of
// the invoice under the cursor, the selection's summary and its synthetic
// or analytic print. The statements and totals are in RelatorioPisCofins.

#include "fiscal/books/RelatorioPisCofins.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"

class TBitBtn;
class TCheckBox;
class TColumn;
class TComboBox;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TLabel;
class TPanel;
class TRadioGroup;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormLFPISCOFINS : public TForm
{
    Q_OBJECT
public:
    explicit TFormLFPISCOFINS(QWidget *parent = nullptr);
    ~TFormLFPISCOFINS() override;

    TToolBar *ToolBar1;
    TToolButton *ToolButton2, *tbSair;
    TRadioGroup *rdNatureza, *RGEx, *RadioGroup1;
    TEdit *Editpar, *EditparDes, *Editnfnum, *EditSerie, *EditOpnfCod, *EditOPNFDes, *Edit2, *EditCarCod;
    TBitBtn *bbpar, *bbOPNF, *bbCar, *BitBtn1;
    TComboBox *ComboFlagV, *ComboData, *ComboBox1;
    TEdit *Edit1, *Edit3;
    TLabel *Lblentre;
    TCheckBox *CheckQData, *CheckBox1;
    TDateTimePicker *Dti, *Dtf;
    TDBGrid *DBGrid2, *DBGrid3;
    TPanel *PanelResumo;
    TStatusBar *StatusBar1;

    TQuery QueryNFAlt, QueryNFIAlt;
    TDataSource DsNFAlt, DsNFIAlt;

    // The five totals of the last selection.
    kv::fiscal::TotaisPisCofins Totais{};

    // The filter as the controls give it.
    kv::fiscal::FiltroPisCofins Filtro() const;

    void FormShow(TObject *Sender);
    void ToolButton2Click(TObject *Sender);
    void QueryNFAltAfterScroll(TDataSet *DataSet);
    void DBGrid2TitleClick(TColumn *Column);
    void BitBtn1Click(TObject *Sender);
    void ComboFlagVChange(TObject *Sender);
    void rdNaturezaClick(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
};

extern TFormLFPISCOFINS *FormLFPISCOFINS;
