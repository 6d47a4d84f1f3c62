/*
 * Stores the four naming values as given; every other protocol field keeps its declared default.
 */
#include "dfe/core/TProcDFe.h"

TProcDFe::TProcDFe(const QString &Versao, const QString &AtributoNamespace, const QString &ElementoProcessado,
                   const QString &ElementoDocumento)
    : m_versao(Versao)
    , m_atributoNamespace(AtributoNamespace)
    , m_elementoProcessado(ElementoProcessado)
    , m_elementoDocumento(ElementoDocumento)
{
}
