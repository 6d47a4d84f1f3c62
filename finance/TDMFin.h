#pragma once
// The finance data module: one single-row dataset per small financial
// register (write-off, bonus, collection and cash-movement types, cash
// registers, cheque and invoice return reasons, exclusion reasons,
// portfolios, account groups, management accounts, cost centres), each
// with its key, defaults, checks and the toolbar and code panel of the
// form that drives it; the lookups of the finance screens take their
// column captions and widths from these datasets' fields. Besides, the
// read-only management-balance lines and apportionment rows, and one
// title, its instalments and one cash movement. Created once at program
// start and kept to the end; while it lives it offers the data sources the
// plain register forms edit by name ("DsTDVNF", "DSTmex", "DsTCxMv", "DsTB",
// "DsTBon").

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/ModuloCadastrosPlanos.h"

class TDMFin : public kv::ModuloCadastrosPlanos
{
public:
    explicit TDMFin(QObject *parent = nullptr);
    ~TDMFin() override;

    TQuery QueryTBon;
    TUpdateSQL UsTBon;
    TDataSource DsTBon;

    TQuery QueryTB;
    TUpdateSQL UsTB;
    TDataSource DsTB;

    TQuery QueryTC;
    TUpdateSQL USTC;
    TDataSource DsTC;

    TQuery QueryTCxMv;
    TUpdateSQL UsTCxMv;
    TDataSource DsTCxMv;

    TQuery QueryCx;
    TUpdateSQL UsCx;
    TDataSource DsCx;

    TQuery QueryTDvCh;
    TUpdateSQL UsTDvCh;
    TDataSource DsTDvCh;

    TQuery QueryCart;
    TUpdateSQL USCart;
    TDataSource DSCart;

    TQuery QueryGrupo_Conta;
    TUpdateSQL USGrupo_Conta;
    TDataSource DsGrupo_Conta;

    TQuery QueryConta;
    TUpdateSQL USConta;
    TDataSource DsConta;

    TQuery QueryCentro_Custo;
    TUpdateSQL UsCentro_Custo;
    TDataSource DsCentro_Custo;

    TQuery QueryTDVNF;
    TUpdateSQL UsTDVNF;
    TDataSource DsTDVNF;

    TQuery QTmex;
    TUpdateSQL USTmex;
    TDataSource DSTmex;

    // Read-only: lookups of the management-balance lines; never posted.
    TQuery QueryContaBalGerenc;
    TDataSource DsContaBalGerenc;
    // Read-only: the apportionment rows of one title, with the cost centre's
    // description and the share's value left to the form that shows them.
    TQuery QueryRateio;
    TDataSource DSRateio;

    // One title (code, company), its instalments that were not replaced,
    // and one cash movement (code, company); their callers save them.
    TQuery QueryCPR;
    TUpdateSQL UsCPR;
    TDataSource DsCPR;
    TQuery QueryCPRPg;
    TUpdateSQL UsCPRPg;
    TDataSource DsCPRPg;
    TQuery QueryCxMv;
    TUpdateSQL UsCxMv;
    TDataSource DsCxMv;

private:
    void defineRegistros();
    void defineTitulos();
};

extern TDMFin *DMFin;
