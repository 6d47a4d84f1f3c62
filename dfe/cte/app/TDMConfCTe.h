#pragma once
// The CT-e configuration of each company (confcte): folders, certificate
// serial number, state and environment of the web services.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>

class TDMConfCTe : public QObject
{
public:
    explicit TDMConfCTe(QObject *AOwner = nullptr);
    ~TDMConfCTe() override;

    TQuery QConfCTe;
    TUpdateSQL UpdConfCTe;
    TDataSource DsConfCTe;

    // Reopens the configuration of the company.
    void Abrir(int Empresa);

    void QConfCTeNewRecord(TDataSet *DataSet);
    void QConfCTeBeforePost(TDataSet *DataSet);
};
