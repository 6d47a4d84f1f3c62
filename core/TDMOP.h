#pragma once
// A production order held for writing by other forms (the stock conversion,
// the basket production): the order and its items, each with cached
// updates. The writer opens QOP with order 0, inserts the order (status
// 'AA', the server time and the current user, which a writer may
// overwrite), inserts the items into QOPI, posts the order, which refuses
// an order without items before any number is drawn and draws the number of
// a new order, and applies both caches itself with the items' opiopcod set
// to that number.
//
// Also the statuses and the action texts of an order, and the steps of the
// order's creation and post that the production-order form shares.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>
#include <QString>

namespace kv {

// opsta: open, its separation map printed, produced, deleted.
extern const char *const StatusOPAberta;     // "AA"
extern const char *const StatusOPImpressa;   // "SP"
extern const char *const StatusOPProduzida;  // "PD"
extern const char *const StatusOPExcluida;   // "EX"

// opacao: the last action that wrote the order.
extern const char *const AcaoOPInsercao;
extern const char *const AcaoOPAlteracao;
extern const char *const AcaoOPExclusao;
extern const char *const AcaoOPEntradaProducao;  // with its trailing blank
extern const char *const AcaoOPEstorno;
// A stock conversion, recorded as a produced order: no production entry
// reverses it.
extern const char *const AcaoOPConversao;

// The refusal of an order posted without items.
extern const char *const OrdemProducaoSemItens;

// A new order's fields: number 0, the current company, status 'AA', the
// server time and the current user, no action.
void IniciaOrdemProducao(TDataSet *op);
// The post of an order: refuses (raises OrdemProducaoSemItens) while `itens`
// has no row, before anything else; then, while inserting, draws the number
// from op_opcod_seq and sets the insertion action.
void NumeraOrdemProducao(TDataSet *op, TDataSet *itens);

// An order in this status may still be altered, deleted, printed as open
// or entered: 'AA' or 'SP'.
bool OrdemProducaoAberta(const QString &status);
// The stored status of the company's order; with `travar`, its row stays
// locked until the transaction ends.
QString StatusOrdemProducao(int ordem, int empresa, bool travar = false);
// A condition over the row of `op` in a statement: the order has runs
// entered or lost by a production entry that no reversal took back.
extern const char *const CondicaoOPComEntrada;
// The stored order has such runs.
bool OrdemProducaoComEntrada(int ordem);

} // namespace kv

class TDMOP : public QObject
{
public:
    explicit TDMOP(QObject *dono = nullptr);
    ~TDMOP() override;

    // "select * from op where opcod=:0 and opempparcod=:1".
    TQuery QOP;
    TUpdateSQL UsOP;
    TDataSource DsOP;
    // "select * from opi where opiopcod=:0", following QOP.
    TQuery QOPI;
    TUpdateSQL UsOPI;
    TDataSource DsOPI;

    // Clears the module's name, so that several instances live at once.
    void DataModuleCreate();
    void QOPNewRecord(TDataSet *DataSet);
    void QOPBeforePost(TDataSet *DataSet);
    void QOPAfterScroll(TDataSet *DataSet);
};
