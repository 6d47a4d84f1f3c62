#pragma once
// The fleet-service registers: the service types, and the services launched
// for them. A company has at most one launched ("LA") service of a type at
// a time; the realisation of a service is not done by these registers.

#include "core/ModeloBase.h"

class ModeloTipoServico : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override;
};

// The gate services an occurrence chooses from.
class ModeloServicoPortaria : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override;
};

class ModeloServico : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override;
    // Refuses (the refusal among the model's messages, silent abort) a
    // second launched service of the type in the company, the service being
    // saved left out; otherwise stamps the launching user and the status
    // note. Takes a lock keyed by company and type: inside the save's
    // transaction, two workstations launching one type check one after the
    // other.
    void AntesDeGravar(TDataSet *dataSet) override;
    bool PodeExcluir() { return true; }

    static const QString RecusaServicoAberto;
};
