#pragma once
// "Copiar Permissões": the user screen shows it for the user on screen (the
// target) to choose another user whose routine rights are added to the
// target's or replace them. Its modal result is Yes after a copy.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TFormUsrCopiarPermissoes : public TForm
{
    Q_OBJECT
public:
    explicit TFormUsrCopiarPermissoes(QWidget *parent = nullptr);
    ~TFormUsrCopiarPermissoes() override;

    TLabel *LabelUsr;
    TEdit *EditUsrCod;
    TBitBtn *bbUsrCod;
    TEdit *EditUsrDes;
    TEdit *EditUsrLogin;
    TBitBtn *bbSaida;
    TBitBtn *bbEntrada;

    // Set by the user screen before showing: the target's employee code
    // (a user is never offered as its own source), login and name.
    QString FuncionarioDestino;
    QString LoginDestino;
    QString NomeDestino;

    void bbSaidaClick(TObject *Sender);
    void bbEntradaClick(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);

private:
    void copia(bool adicionar, const QString &pergunta);
};
