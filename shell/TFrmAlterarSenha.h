#pragma once
// "Alterar Senha": the logged user changes the password of their own login.

#include "core/TFormBase.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

class TFrmAlterarSenha : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmAlterarSenha(QWidget *parent = nullptr);
    ~TFrmAlterarSenha() override;

    TLabel *Label1;
    TEdit *EditSenhaAnt;
    TLabel *Label2;
    TEdit *EditSenhaNova;
    TLabel *Label3;
    TEdit *EditSenhaConfNova;
    TBitBtn *bbSelAb;
    TBitBtn *BitBtn1;

    void FormShow(TObject *Sender);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void bbSelAbClick(TObject *Sender);
    void BitBtn1Click(TObject *Sender);
};

// The screen while it is open, null otherwise.
extern TFrmAlterarSenha *FrmAlterarSenha;
