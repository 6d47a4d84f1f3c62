#pragma once
// "Detalhes do cheque": the cheque of a payment line of the counter receipt,
// read from its CMC7 line (typed, or sent by a cheque reader acting as a
// keyboard) or typed field by field. The receipt keeps one instance and
// takes number, bank, agency and account after OK.

#include "platform/ui/Forms.h"

class TBitBtn;
class TEdit;
class TPanel;

class TFormCaixaBalcaoRecebDetTEF : public TForm
{
    Q_OBJECT
public:
    explicit TFormCaixaBalcaoRecebDetTEF(QWidget *parent = nullptr);
    ~TFormCaixaBalcaoRecebDetTEF() override;

    TPanel *PanelTitulo;
    TEdit *EditCMC7;
    TEdit *EditBanCod;
    TBitBtn *bbBan;
    TEdit *EditBanDes;
    TEdit *EditDtVenc;
    TEdit *EditAg;
    TEdit *EditCC;
    TEdit *EditNum;
    TBitBtn *bbOk;
    TBitBtn *bbCancel;

    // False whenever the dialog is shown; OK alone sets it.
    bool Confirmado = false;

    void FormShow(TObject *Sender);
    void bbOkClick(TObject *Sender);
    void bbCancelClick(TObject *Sender);
    // Leaving the CMC7 line: a blank line clears bank, agency, number and
    // account; a line breaking the layout raises the decoder's error and
    // the four fields keep their texts.
    void EditCMC7Exit(TObject *Sender);
};
