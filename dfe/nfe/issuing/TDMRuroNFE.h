#pragma once
// The service-invoice NF-e data module: an NF-e component and a DANFE
// component that the service-invoice NF-e service configures for the
// session's company whenever it asks, from the configuration data module it
// hands in and from the program's INI file. Unlike the counter module it
// raises on an unknown code; the settings made before the failing step stay
// made and the later steps do not run.

#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"

#include <QObject>
#include <QString>

class TDMConfig;

class TDMRuroNFE : public QObject
{
public:
    // The configuration data module belongs to the service.
    explicit TDMRuroNFE(TDMConfig *Configuracao);
    ~TDMRuroNFE() override;

    TRURoNFe RURoNFe1;
    TRURoNFeDANFeRL RURoNFeDANFeRL1;

    // Where the component finds the official schemas: the program's folder
    // + "Schemas" unless set otherwise.
    QString PastaSchemas;

    void ConfiguraComponente();

private:
    TDMConfig *m_configuracao;
};
