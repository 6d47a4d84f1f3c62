/*
 * Keeps a production item's three quantities; the raw-material need is derived from the equivalent
 * and planned quantities alone.
 */
#include "stock/TPoliticaProducao.h"

TPoliticaProducao::TPoliticaProducao(const kv::Decimal &qtdeProdutoAcabado, const kv::Decimal &qtdePlanejada,
                                     const kv::Decimal &qtdeEquivalente)
    : m_qtdeProdutoAcabado(qtdeProdutoAcabado), m_qtdePlanejada(qtdePlanejada), m_qtdeEquivalente(qtdeEquivalente)
{
}

kv::Decimal TPoliticaProducao::QuantidadeNecessaria() const
{
    return m_qtdeEquivalente.multiply(m_qtdePlanejada, 4, kv::Rounding::HalfEven);
}
