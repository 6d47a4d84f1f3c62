#pragma once
// The cost centres (centro_custo): a tree whose level is computed on every
// save (0 for a root, the parent's level + 1 otherwise), codes unique over
// the table, and no deletion of a centre that has children or that postings
// use.

#include "core/ModeloBase.h"

class ModeloCentroCusto : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override;
    // Refuses a code another centre holds (its message among the model's
    // messages, then the silent abort), then computes the level.
    void AntesDeGravar(TDataSet *dataSet) override;
    // False, with the reason among the model's messages, while something
    // uses the centre or it is the parent of another.
    bool PodeExcluir();

    // Taken by the save inside its transaction before the code is checked:
    // two workstations saving one code at once check one after the other.
    static void TravaCodigo(const QString &codigo);
};
