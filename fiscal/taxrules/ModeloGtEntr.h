#pragma once
// The entry tax groups (gtentr): the ICMS and ICMS-ST parameters, CFOP and
// CST expected on a supplier's invoices.

#include "core/ModeloBase.h"

class ModeloGtEntr : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override;
    // A new group is not exempt.
    void NovoRegistro(TDataSet *dataSet) override;
};
