#pragma once
// The reasons for returning an invoice, kept on the finance data module's
// dataset.

#include "registers/FormCadastroPlano.h"

class TDBCheckBox;

class TFormTDVNF : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormTDVNF(QWidget *parent = nullptr);
    TDBEdit *DBEdit2;
    TDBCheckBox *DBCheckBox1;

    void DBEdit2KeyPress(TObject *Sender, QChar &Key);
};

extern TFormTDVNF *FormTDVNF;
