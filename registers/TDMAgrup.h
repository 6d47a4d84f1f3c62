#pragma once
// The data module of the grouping register. A grouping a per-company
// product row holds stays.

#include "registers/ModuloCadastroSimples.h"

class TDMAgrup : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMAgrup(QObject *dono);
    ~TDMAgrup() override;

    TQuery &QAgrup = Q;
    TUpdateSQL &USAgrup = US;
    TDataSource &DsAgrup = Ds;
};
