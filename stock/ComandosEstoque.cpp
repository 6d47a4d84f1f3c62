#include "stock/ComandosEstoque.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

namespace kv {

std::optional<Decimal> DecimalOuNada(const TField *campo)
{
    if (campo->IsNull())
        return std::nullopt;
    return campo->AsDecimal();
}

QVariant VarianteOuNulo(const std::optional<Decimal> &valor)
{
    return valor ? valor->toVariant() : QVariant();
}

Decimal DecimalOuZero(const TField *campo)
{
    return campo->IsNull() ? Decimal() : campo->AsDecimal();
}

void TravaEstoqueEmpresa(int empresa)
{
    ExecutaSQL(QStringLiteral("select f_trava_estoque_empresa(:0)"), empresa);
}

void TrataReserva(int empresa)
{
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0)"), empresa);
}

} // namespace kv
