#pragma once
// The bank-slip configurations (boleto): one per bank agreement, keyed by
// seq_boleto and named by their description.

#include "core/ModeloBase.h"

class ModeloBoleto : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override;
};
