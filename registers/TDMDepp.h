#pragma once
// The data module of the department register: one department at a time,
// written at once on each post and deletion. A department with sections
// stays; products do not hold it.

#include "registers/ModuloCadastroSimples.h"

class TDMDepp : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMDepp(QObject *dono);
    ~TDMDepp() override;

    TQuery &QDepp = Q;
    TUpdateSQL &UsDepp = US;
    TDataSource &DsDepp = Ds;
};
