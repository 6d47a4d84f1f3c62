#pragma once
// The register model of the company's fiscal printers (maq_ecf).

#include "core/ModeloBase.h"

class ModeloMaqECF : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override;
};
