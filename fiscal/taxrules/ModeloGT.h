#pragma once
// The tax groups (gt): the tax parameters that invoicing, orders, goods
// entry and the fiscal files apply to a product line.

#include "core/ModeloBase.h"

class ModeloGT : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override;
    void NovoRegistro(TDataSet *dataSet) override;
};
