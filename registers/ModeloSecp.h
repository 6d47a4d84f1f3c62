#pragma once
// The sections of products (secp), each under one department.

#include "core/ModeloBase.h"

class ModeloSecp : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override;
    // False, with the reason among the model's messages, while a category
    // uses the section.
    bool PodeExcluir();
};
