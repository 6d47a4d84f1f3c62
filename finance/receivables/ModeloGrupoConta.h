#pragma once
// The account groups (grupo_conta) under which the management accounts are
// gathered. Their keys come from seq_gc, which draws the odd numbers; the
// finance data module's own dataset draws the even ones from
// seq_grupo_conta, so the two never meet.

#include "core/ModeloBase.h"

class ModeloGrupoConta : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override;
};
