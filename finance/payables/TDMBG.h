#pragma once
// The management balance's data module: read-only queries of the day
// ("today" is the server's date inside the statements). Sales by
// representative in the current company; cash and bank balances since each
// register's last closing with the statement of one register; receivables
// and payables due today by collection type with their documents; overdue
// receivables by collection type, their documents and their age buckets;
// stock. Created once at program start and kept to the end.

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include "platform/ui/Graphics.h"

#include <QObject>

class TDMBG : public QObject
{
public:
    explicit TDMBG(QObject *parent = nullptr);
    ~TDMBG() override;

    // :0 the company. One row per representative with orders or invoices
    // today: served, invoiced, cost, bonus, cancelled, returned and cut.
    TQuery QueryVen;
    TDataSource DSVen;
    TQuery QueryCaixa;
    TDataSource DSCaixa;
    // :0 the register; acumulado is the closing balance plus the values up
    // to the row, in the order of the movements.
    TQuery QueryExtrato;
    TDataSource DSExtrato;
    // :0 the document type, compared with like.
    TQuery QueryCR;
    TDataSource DSCR;
    // :0 the document type.
    TQuery QueryCR_Det;
    TDataSource DSCR_Det;
    TQuery QueryCP;
    TDataSource DSCP;
    TQuery QueryCP_Det;
    TDataSource DSCP_Det;
    TQuery QueryInad;
    TDataSource DSInad;
    TQuery QueryInad_Det;
    TDataSource DSInad_Det;
    TQuery QueryInad_Grafico;
    TDataSource DSInad_Grafico;
    // Stock for sale at cost, by department and by supplier (a product of
    // several suppliers counts for each).
    TQuery QueryEst_Dep;
    TDataSource DSEst_Dep;
    TQuery QueryEst_Forn;
    TDataSource DSEst_Forn;

    // The overdue detail's colour by days late: up to 30 red, up to 60
    // green, beyond orange.
    static TColor CorAtraso(const kv::Decimal &atraso);
    // Balances, values and totals below zero (to the cent) in red.
    static TColor CorSaldo(const kv::Decimal &valor);

    // Closes and reopens the query with its parameter, if any.
    static void Reabre(TQuery &query, const QVariant &parametro = QVariant());
};

extern TDMBG *DMBG;
