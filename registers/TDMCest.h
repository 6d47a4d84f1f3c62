#pragma once
// The data module of the CEST register: the number is typed and is the
// key, so a new number already registered is refused before the save.

#include "registers/ModuloCadastroSimples.h"

class TDMCest : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMCest(QObject *dono);
    ~TDMCest() override;

    TQuery &QCest = Q;
    TUpdateSQL &USCest = US;
    TDataSource &DsCest = Ds;
};
