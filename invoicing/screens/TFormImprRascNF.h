#pragma once
// "Imprimir Rascunho": the draft of outgoing invoices of one loading, one
// order or one invoice, in the model chosen, handed to the print manager as
// the operation "RASCUNHO_NF"; the print manager's layout prints it.

#include "core/TFormBase.h"

class TBitBtn;
class TComboBox;
class TCriadorLookup;
class TEdit;
class TPanel;
class TToolBar;
class TToolButton;

class TFormImprRascNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormImprRascNF(QWidget *parent = nullptr);
    ~TFormImprRascNF() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbImprimir, *tbSair;
    TPanel *PanelDados;
    TEdit *EditCar, *EditPed, *EditNum, *EditSerie, *EditNFCod;
    TBitBtn *bbLCar, *bbLPed, *bbLNum;
    TComboBox *CBModelo;

    void tbImprimirClick(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);

    // "P_CARCOD=..&P_NFCOD=..&P_PVCOD=..&P_STA=.." as the edits stand.
    QString Parametros() const;

private:
    TCriadorLookup *m_lookupNota = nullptr;
};

extern TFormImprRascNF *FormImprRascNF;
