#pragma once
// The register of routes, kept on the sales data module's dataset.

#include "registers/FormCadastroPlano.h"

class TFormRota : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormRota(QWidget *parent = nullptr);
};

extern TFormRota *FormRota;
