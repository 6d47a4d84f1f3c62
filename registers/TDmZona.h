#pragma once
// The data module of the freight zones. Every post and deletion is written
// at once; a zone a supplier is in stays.

#include "registers/ModuloCadastroSimples.h"

class TDmZona : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDmZona(QObject *dono);
    ~TDmZona() override;

    TQuery &QZona = Q;
    TUpdateSQL &USZona = US;
    TDataSource &DsZona = Ds;
};
