#pragma once
// The product tax benefits (beneficios): the benefit code that invoices
// carry for an item under a tax benefit.

#include "core/ModeloBase.h"

class ModeloBenf : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override;
};
