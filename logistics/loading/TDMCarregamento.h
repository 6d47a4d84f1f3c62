#pragma once
// One loading row of table car with its totals, for the screens that mark
// orders into a loading: each owns an instance, moves an order's value,
// weight, volume and deliveries in or out as the user marks or unmarks it,
// and saves the row inside its own transaction.

#include "logistics/loading/Carregamento.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QDateTime>
#include <QObject>

#include <functional>

class TDMCarregamento : public QObject
{
public:
    explicit TDMCarregamento(QObject *dono = nullptr);
    ~TDMCarregamento() override;

    TQuery QCar;
    TUpdateSQL UsCar;
    TDataSource DsCar;

    // The workstation's clock, which stamps the row (tests fix it).
    std::function<QDateTime()> RelogioEstacao = [] { return QDateTime::currentDateTime(); };

    // One order in or out of the totals: Qtde +/- 1 and the four amounts
    // (the volume and the deliveries as whole numbers). Removing what was
    // never added leaves negative totals.
    void IncluirTotais(const kv::Decimal &valor, const kv::Decimal &peso, const kv::Decimal &volume,
                       const kv::Decimal &entregas);
    void RemoverTotais(const kv::Decimal &valor, const kv::Decimal &peso, const kv::Decimal &volume,
                       const kv::Decimal &entregas);
    const kv::TotaisCarregamento &Totais() const { return m_totais; }

    // Writes the posted row inside the owner's transaction; a new loading
    // takes its number there, under the company's numbering lock. Returns
    // the loading's number. The owner commits, commits the cached updates
    // and reopens the row to show the number.
    int AplicaCarregamento();

    void DataModuleCreate();
    void QCarNewRecord(TDataSet *DataSet);
    void QCarBeforePost(TDataSet *DataSet);
    void QCarAfterDelete(TDataSet *DataSet);
    void QCarCalcFields(TDataSet *DataSet);

private:
    void leTotais();
    void mostraTotais();

    kv::TotaisCarregamento m_totais;
};
