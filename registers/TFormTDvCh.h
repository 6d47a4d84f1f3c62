#pragma once
// The reasons for which a bank returns a customer cheque, kept on the
// finance data module's dataset; the returned-cheque screen offers them.

#include "registers/FormCadastroPlano.h"

class TFormTDvCh : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormTDvCh(QWidget *parent = nullptr);
    TDBEdit *DBEdit2, *DBEdit3, *DBEdit4;
};

extern TFormTDvCh *FormTDvCh;
