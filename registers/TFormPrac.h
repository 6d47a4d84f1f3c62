#pragma once
// The register of praças, the groups into which localities fall, kept on the sales data module's dataset.

#include "registers/FormCadastroPlano.h"

class TFormPrac : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormPrac(QWidget *parent = nullptr);
};

extern TFormPrac *FormPrac;
