#pragma once
// The data module of the country register. A country a state belongs to
// stays.

#include "registers/ModuloCadastroSimples.h"

class TDMPais : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMPais(QObject *dono);
    ~TDMPais() override;

    TQuery &QPais = Q;
    TUpdateSQL &USPais = US;
    TDataSource &DsPais = Ds;
};
