#pragma once
// The categories of products (cat), each under one section.

#include "core/ModeloBase.h"

class ModeloCat : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override;
    // False, with the reason among the model's messages, while a subcategory
    // or a supplier's category row uses the category.
    bool PodeExcluir();
};
