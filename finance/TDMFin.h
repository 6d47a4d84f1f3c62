#pragma once
// The finance data module: for now the invoice-return-reason and
// exclusion-reason datasets, which the registers' plain forms edit. Created
// once at program start and kept to the end; while it lives it offers its
// data sources to those forms by name ("DsTDVNF", "DSTmex").

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/ModuloCadastrosPlanos.h"

class TDMFin : public kv::ModuloCadastrosPlanos
{
public:
    explicit TDMFin(QObject *parent = nullptr);
    ~TDMFin() override;

    TQuery QueryTDVNF;
    TUpdateSQL UsTDVNF;
    TDataSource DsTDVNF;

    TQuery QTmex;
    TUpdateSQL UsTmex;
    TDataSource DSTmex;
};

extern TDMFin *DMFin;
