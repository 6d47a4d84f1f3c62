#pragma once
// The data module of the CBO occupations: the official code is typed and is
// the key, so a code already registered is refused before the save, and an
// occupation a job function uses is not deleted.

#include "registers/ModuloCadastroSimples.h"

class TDMCBO : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMCBO(QObject *dono);
    ~TDMCBO() override;

    TQuery &QCBO = Q;
    TUpdateSQL &USCBO = US;
    TDataSource &DsCBO = Ds;
};
