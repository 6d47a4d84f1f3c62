#include "core/NumeracaoCarregamento.h"

#include "core/SqlHelpers.h"

namespace kv {

int ProximoNumeroCarregamento(int empresa)
{
    // Keyed by company: loadings of other companies are numbered at the same
    // time without waiting.
    ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtext('car.carnum'), :0)"), empresa);
    return RetornaValor(QStringLiteral(" select max(carnum) from car where carempparcod = :0"), empresa).toInt() + 1;
}

} // namespace kv
