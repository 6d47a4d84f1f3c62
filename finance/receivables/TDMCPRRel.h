#pragma once
// The report data module of receivables and payables, created at the
// program's start and living to its end: the queries that the report
// screens of both sides fill and run. Their design statements end with
// placeholder filters (a two-year range and partner 0, or "limit 0"); each
// report screen replaces the statement before opening it.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QObject>

class TDMCPRRel : public QObject
{
public:
    explicit TDMCPRRel(QObject *dono);
    ~TDMCPRRel() override;

    // Receivables with their amount due, days overdue and the amount with
    // interest up to the payment date.
    TQuery QueryDocQui;
    TDataSource dsDocQui;
    // Open payables with their bank and the amount with interest today.
    TQuery QueyDocAb;
    TDataSource dsDocAb;
    TQuery QRes;
    TDataSource DsRes;
    TQuery QueryHist;
    TDataSource DSHist;
};

extern TDMCPRRel *DMCPRRel;
