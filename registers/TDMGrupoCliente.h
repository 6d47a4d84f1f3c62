#pragma once
// The data module of the customer groups. Neither text is required here; a
// group a customer belongs to stays.

#include "registers/ModuloCadastroSimples.h"

class TDMGrupoCliente : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMGrupoCliente(QObject *dono);
    ~TDMGrupoCliente() override;

    TQuery &QGrupoCliente = Q;
    TUpdateSQL &USGrupoCliente = US;
    TDataSource &DsGrupoCliente = Ds;
};
