#pragma once
// The data module of the one-time discount grants (`descontopv`): one grant
// at a time with cached updates. A grant gives a percentage to a customer,
// a representative and/or a payment plan (0 or empty: any); it is available
// ("D") until an order that applied it is saved ("U"), and a used grant is
// neither changed nor deleted.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>

class TDMDescPV : public QObject
{
    Q_OBJECT
public:
    explicit TDMDescPV(QObject *dono);
    ~TDMDescPV() override;

    TQuery QDescPV;
    TUpdateSQL UsDescPV;
    TDataSource DsDescPV;

    // Posts and writes the grant. The grant's status is read again under a
    // lock inside the write's transaction, so a grant an order has just
    // used is refused even when this screen still shows it available. On
    // failure the grant stays pending as typed.
    void Gravar();

    void QDescPVNewRecord(TDataSet *DataSet);
    void QDescPVBeforePost(TDataSet *DataSet);
    void QDescPVBeforeEdit(TDataSet *DataSet);
    void QDescPVBeforeDelete(TDataSet *DataSet);
    void QDescPVAfterDelete(TDataSet *DataSet);

private:
    void aplica(int codigoAntigo, const QString &recusa);

    int m_excluido = 0;
};
