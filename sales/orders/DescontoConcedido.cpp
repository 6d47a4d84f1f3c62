/*
 * Finds the one-time discount grant in descontopv that fits an order, and marks a grant as used.
 */
#include "sales/orders/DescontoConcedido.h"

#include "core/SqlHelpers.h"

#include <QVariantList>

namespace kv {

DescontoConcedido DescontoConcedidoPedido(int cliente, int rca, int plano, int empresa, int pedido)
{
    // A zero or null customer, representative or plan column matches any order. A null or 'D'
    // status is a free grant; a grant in any other status matches only when it is the pvdescpvcod
    // of the stored order.
    const QVariantList linha =
        RetornaValor(QStringLiteral(R"(select descpvcod, descpvperc from descontopv where
  (coalesce(descpvcliparcod,0) = 0 or descpvcliparcod = :0) and
  (coalesce(descpvrcaparcod,0) = 0 or descpvrcaparcod = :1) and
  (coalesce(descpvplpgcod,0) = 0 or descpvplpgcod = :2) and
  (coalesce(descpvsta,'D') = 'D' or
   descpvcod = (select pvdescpvcod from pv where pvempparcod = :3 and pvcod = :4))
order by descpvcod limit 1)"),
                     QVariantList{cliente, rca, plano, empresa, pedido})
            .toList();
    DescontoConcedido d;
    // With no row the list is empty and value() gives invalid variants, so the code is 0, meaning
    // no grant fits.
    d.codigo = linha.value(0).toInt();
    Decimal::fromVariant(linha.value(1), &d.percentual);
    return d;
}

void MarcaDescontoUtilizado(int codigo)
{
    ExecutaSQL(QStringLiteral("update descontopv set descpvsta = 'U' where descpvcod = :0 "), codigo);
}

} // namespace kv
