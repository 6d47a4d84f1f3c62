#pragma once
// "Dividir Parcelas": the modal dialog in which the user gives what the
// calling screen needs to generate instalments: the collection type, the
// first due date, the interval in days and whether every instalment falls on
// the same day of the month. The caller reads the controls afterwards. The
// dialog does not close while the collection type is empty or the interval
// is not a number of days from 1 to 31.

#include "platform/ui/Forms.h"

class TBitBtn;
class TCheckBox;
class TDateTimePicker;
class TEdit;

class TFormDivParc : public TForm
{
    Q_OBJECT
public:
    explicit TFormDivParc(QWidget *parent = nullptr);

    TEdit *EditTCCod, *EditTCDes;
    TBitBtn *bbTC, *bbOK;
    TDateTimePicker *DtVenc;
    TEdit *EditDias;
    TCheckBox *CheckMesmodia;

    void FormCloseQuery(TObject *Sender, bool &CanClose);
};
