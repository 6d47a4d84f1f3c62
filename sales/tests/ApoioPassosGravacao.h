#pragma once
// The order form's part of its save, as its screen runs it inside the
// save's transaction (aplicaGravacao): each line's served and loaded
// quantities and total, and the header's status, situation and totals.
// For the save's tests and benchmarks, which run the save without the
// screen.

#include "core/SqlHelpers.h"
#include "sales/orders/pv/GravacaoPedido.h"

#include <QVariantList>

namespace kv::test {

inline PassosGravacao PassosGravacaoTela()
{
    PassosGravacao passos;
    passos.aplica = [](const GravacaoPedido &gravacao) {
        for (const ItemAtendimento &i : gravacao.itens)
            ExecutaSQL(QStringLiteral("update pvi set pviqtdeate = cast(:0 as numeric), pviqtdeatecar = cast(:1 "
                                      "as numeric), pvivltotal = cast(:2 as numeric) where pvipvempparcod = :3 "
                                      "and pvipvcod = :4 and pviseq = :5"),
                       QVariantList{i.atendida.toVariant(), i.carregada.toVariant(), i.valorTotal.toVariant(),
                                    gravacao.empresa, gravacao.pedido, i.sequencia});
        ExecutaSQL(QStringLiteral("update pv set pvsta = :0, pvsit = :1, pvvltotal = cast(:2 as numeric), "
                                  "pvvltotalate = cast(:3 as numeric), pvvltotalatecar = cast(:4 as numeric) "
                                  "where pvempparcod = :5 and pvcod = :6"),
                   QVariantList{gravacao.status, gravacao.situacao, gravacao.totais.pedido.toVariant(),
                                gravacao.totais.atendido.toVariant(), gravacao.totais.carregado.toVariant(),
                                gravacao.empresa, gravacao.pedido});
    };
    return passos;
}

} // namespace kv::test
