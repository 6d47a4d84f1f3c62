#pragma once
// The data module of the brand register. Two brands never share one
// description (compared exactly); a brand a product holds stays.

#include "registers/ModuloCadastroSimples.h"

class TDMMarcas : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMMarcas(QObject *dono);
    ~TDMMarcas() override;

    TQuery &QMarcas = Q;
    TUpdateSQL &USMarcas = US;
    TDataSource &DsMarcas = Ds;
};
