#pragma once
// The dialog that asks the logged user's password again before a sensitive
// action; filled and shown by ConfirmaComSenha.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TFormMensSenha : public TForm
{
    Q_OBJECT
public:
    explicit TFormMensSenha(QWidget *parent = nullptr);
    ~TFormMensSenha() override;

    TLabel *ImgAdv;
    TMemo *Memo1;
    TLabel *labelSenha;
    TEdit *EditSenha;
    TBitBtn *bbOk;
    TBitBtn *bbCancel;
    TTimer *Timer1;

    // The statement that yields a row when the password typed (":0") is right.
    QString SQLConferencia;

    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void bbOkClick(TObject *Sender);
    void bbCancelClick(TObject *Sender);
    void Timer1Timer(TObject *Sender);
};
