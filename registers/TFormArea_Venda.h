#pragma once
// The register of sales areas, kept on the sales data module's dataset.

#include "registers/FormCadastroPlano.h"

class TFormArea_Venda : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormArea_Venda(QWidget *parent = nullptr);
};

extern TFormArea_Venda *FormArea_Venda;
