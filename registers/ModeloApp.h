#pragma once
// The applications of products (app), the per-company product row's
// estappcod.

#include "core/ModeloBase.h"

class ModeloApp : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override;
};
