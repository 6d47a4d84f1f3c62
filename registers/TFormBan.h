#pragma once
// The register of banks, kept on the sales data module's dataset; the code is
// the bank's official number, typed.

#include "registers/FormCadastroPlano.h"

class TFormBan : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormBan(QWidget *parent = nullptr);
    // The typed bank code.
    TDBEdit *DBEdit2;
};

extern TFormBan *FormBan;
