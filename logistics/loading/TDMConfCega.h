#pragma once
// The data module of the counting screen: one blind check (`confcega`) and
// its counted rows (`cci`, with the product's description and the
// packaging's description and barcode), both cached. The check's type and
// insertion mode are read from the company's configuration when the module
// is created; an open screen keeps them.

#include "logistics/loading/ConfCega.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>

class TDMConfCega : public QObject
{
    Q_OBJECT
public:
    explicit TDMConfCega(QObject *parent = nullptr);
    ~TDMConfCega() override;

    TQuery QConfCega;
    TUpdateSQL UsConfCega;
    TQuery QCCI;
    TUpdateSQL UsCCI;
    TDataSource DsConfCega;
    TDataSource DsCCI;
    kv::ConfiguracaoConfCega Configuracao;

    void DataModuleCreate();
    void QConfCegaNewRecord(TDataSet *DataSet);
    void QConfCegaBeforePost(TDataSet *DataSet);
    // Reloads the counted rows of the check now current.
    void QConfCegaAfterScroll(TDataSet *DataSet);
    void QCCINewRecord(TDataSet *DataSet);
};
