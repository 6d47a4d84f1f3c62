#pragma once
// The NF-e data modules' view of the configuration row: folders, certificate
// serial number, state, logo, the keep-XML flag and the installation folder.
// Lives in core so the fiscal-document data modules, which sit below the
// shell, can be handed one.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>

class TDMConfig : public QObject
{
public:
    explicit TDMConfig(QObject *parent = nullptr);
    ~TDMConfig() override;

    TQuery QConf;
    TUpdateSQL UsConf;
    TDataSource DsConf;

    // Reopens QConf on the company's row.
    void AbreConfiguracao(int empresa);
};
