#pragma once
// The register of credit-protection bodies, kept on the sales data module's
// dataset.

#include "registers/FormCadastroPlano.h"

class TFormPCred : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormPCred(QWidget *parent = nullptr);
    TRadioGroup *RGOrgao;
};

extern TFormPCred *FormPCred;
