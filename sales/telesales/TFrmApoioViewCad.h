#pragma once
// "Cadastros Já Existentes": the partners that already carry the CNPJ/CPF
// typed in the telesales attendance; a double click or Enter chooses one,
// Esc leaves without a choice.

#include "platform/ui/Forms.h"

class TDataSource;
class TDBGrid;

class TFrmApoioViewCad : public TForm
{
    Q_OBJECT
public:
    TFrmApoioViewCad(QWidget *owner, TDataSource *partners);

    TDBGrid *DBGrid1;
    // The chosen partner's code; 0 when none was chosen.
    int Escolhido = 0;

    void Escolhe();
};
