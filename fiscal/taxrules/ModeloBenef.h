#pragma once
// The tax benefits of companies and customers (benef): the reductions the
// price screen applies to the ICMS of entries and sales.

#include "core/ModeloBase.h"

class ModeloBenef : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override;
};
