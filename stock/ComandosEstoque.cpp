/*
 * Helpers the stock routines share. Numeric fields are read as optional or as zero, and bound back
 * as NULL when empty. Thin calls to database functions lock a company's stock, lock chosen
 * products' stock rows, or recompute reservations.
 */
#include "stock/ComandosEstoque.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QStringList>

#include <algorithm>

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

void TravaEstoqueProdutos(int empresa, QList<int> produtos)
{
    // Sorting gives every caller the same lock order; duplicate codes stay in the list.
    std::sort(produtos.begin(), produtos.end());
    QStringList lista;
    for (const int p : produtos)
        lista << QString::number(p);
    // The codes travel as one comma-joined text ("3,7,12"), which the statement splits and casts
    // to an integer array.
    ExecutaSQL(QStringLiteral("select f_trava_estoque_produtos(:0, string_to_array(:1, ',')::integer[])"),
               QVariantList{empresa, lista.join(QLatin1Char(','))});
}

void TrataReserva(int empresa)
{
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0)"), empresa);
}

} // namespace kv
