#pragma once
// The datasets of one import proposal: its header (`pi`), its items (`pii`)
// and its general expenses (`piod`), each a query with cached updates and an
// update object. The module gives new rows their defaults, keeps the items
// and expenses on the current proposal, knows whether its supplier is
// abroad, and on posting the header writes the expense total and the
// missing freight into every item, sets the status and the FOB rate with
// PTAX, and draws the code of a new proposal.

#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QDateTime>
#include <QObject>

#include <functional>

class TDMPropImportacao : public QObject
{
public:
    explicit TDMPropImportacao(QObject *dono = nullptr);
    ~TDMPropImportacao() override;

    TQuery QPI;
    TUpdateSQL UsPI;
    TDataSource DsPI;
    TQuery QPII;
    TUpdateSQL UsPII;
    TDataSource DsPII;
    TQuery QPIOD;
    TUpdateSQL UsPIOD;
    TDataSource DsPIOD;

    // The supplier of the proposal shown lives outside Brazil (its country
    // is not 1058): insurance and the Siscomex fee apply.
    bool FornecedorEstrangeiro = false;

    // The clock of a new proposal's creation time: the server's, in the
    // session's zone.
    std::function<QDateTime()> Agora = [] { return DataHoraServidor(); };
    // The screen shows the proposal's code after each scroll.
    std::function<void()> MostraCodigo;

    // Whether the supplier's country is other than Brazil; false without
    // a supplier.
    static bool Estrangeiro(int fornecedor);

    void QPIAfterScroll(TDataSet *DataSet);
    void QPINewRecord(TDataSet *DataSet);
    void QPIBeforePost(TDataSet *DataSet);
    void QPIINewRecord(TDataSet *DataSet);
    void QPIICalcFields(TDataSet *DataSet);
    void QPIODNewRecord(TDataSet *DataSet);
    void QPIODCalcFields(TDataSet *DataSet);
};

namespace kv {

// Two decimals, a half to the even cent: the proposal's one rounding.
Decimal ArredondaProposta(const Decimal &valor);

} // namespace kv
