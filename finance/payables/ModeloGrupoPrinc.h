#pragma once
// The main groups (grupo_princ), the top level of the chart of management
// accounts: account groups point to one through gc_gp_id, and a main group
// that an account group still uses stays.

#include "core/ModeloBase.h"

class ModeloGrupoPrinc : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override;
    // False, with the refusal in the message list, while an account group
    // points to the current main group.
    bool PodeExcluir();
};
