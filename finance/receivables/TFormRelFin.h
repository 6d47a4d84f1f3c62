#pragma once
// The filter screen of the financial report of payables ("PAGAR") or
// receivables (any other mode): one instance that keeps the mode it was
// created with. "&Gerar" composes the format and user parameters only.

#include "core/TFormBaseJasper.h"

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TLabel;

class TFormRelFin : public TFormBaseJasper
{
    Q_OBJECT
public:
    explicit TFormRelFin(QWidget *parent = nullptr);
    ~TFormRelFin() override;

    // "PAGAR" or "RECEBER", set by the menu before the first show.
    QString Modo;

    TComboBox *CBDataAb;
    TDateTimePicker *DTP1Ab, *DTP2Ab;
    TCheckBox *CBQDataAb;
    TEdit *EditTCCodAb, *EditTCDesAb;
    TBitBtn *bbTCAb;
    TComboBox *ComboBoxTc;
    TEdit *EditContaCod, *EditContaDesAber;
    TBitBtn *bbContaAber;
    TEdit *EditNFAb, *EditDocAb, *EditNNAb, *EditArqRemessaAb, *EditObsAb, *EditObsBoleto;
    TComboBox *ComboBoxParceiro;
    TEdit *EditParCodAb, *EditParDesAb;
    TBitBtn *bbParAb;
    TEdit *EditRcaCod, *EditRcades;
    TBitBtn *bbRca;
    TEdit *EditGrupoCod, *EditGrupoDes;
    TBitBtn *bbGrupo;
    TEdit *editRelCartCod, *EditRelCartDes;
    TBitBtn *bbRelCart;
    TEdit *EditMunCodAb, *EditMunDesAb;
    TBitBtn *bbMunAb;
    TEdit *EditRotaCodAb, *EditRotaDesAb;
    TBitBtn *bbRotaAb;
    TComboBox *ComboBoxSit, *ComboDocAbSitCheque;
    TLabel *LabelSitCheque;
    TComboBox *ComboFlagVNF, *ComboFlagDias;
    TEdit *Edit4, *Edit5, *Edit6, *Edit7;
    TLabel *LabelE5, *LabelE7;
    TComboBox *CBOrdAb;
    TCheckBox *CBCrescAb;

    // Caption, title, partner kind, the collection kinds and the dates, on
    // every showing.
    void FormShow(TObject *Sender);
    // The "Conta" lookup's statement of the mode's side (1 by code, 2 search).
    QString SQLConta(int tipo) const;
};

extern TFormRelFin *FormRelFin;
