#pragma once
// The quantity rule of production. An item of a production order is planned
// in runs of its product's composition; one run consumes the equivalent
// quantity of each raw material and yields the composition's finished
// units. The raw material an item needs is therefore the equivalent
// quantity times the planned runs, whatever a run yields.

#include "platform/db/Decimal.h"

class TPoliticaProducao
{
public:
    TPoliticaProducao(const kv::Decimal &qtdeProdutoAcabado, const kv::Decimal &qtdePlanejada,
                      const kv::Decimal &qtdeEquivalente);

    // Equivalent quantity x planned runs, a quantity of four decimals.
    kv::Decimal QuantidadeNecessaria() const;

    const kv::Decimal &QtdeProdutoAcabado() const { return m_qtdeProdutoAcabado; }
    const kv::Decimal &QtdePlanejada() const { return m_qtdePlanejada; }
    const kv::Decimal &QtdeEquivalente() const { return m_qtdeEquivalente; }

private:
    kv::Decimal m_qtdeProdutoAcabado;
    kv::Decimal m_qtdePlanejada;
    kv::Decimal m_qtdeEquivalente;
};
