#include "sales/orders/SeparacaoPedido.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"

namespace kv {

const char *const PedidoForaDeSeparacao =
    "O pedido não está mais em separação (MP): outro usuário o alterou. Nada foi gravado.";

void GravaSeparacaoPedido(TDataSet &itens, int pedido, int empresa, int usuario, const void *dono)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        if (itens.UpdatesPending())
            itens.ApplyUpdates();
        TQuery q;
        q.SetDatabase(vuzov);
        q.SQL.SetText(QStringLiteral(
            R"(update pv set pvusuparcod=:0, pvhorarioacao=:1, pvsta='MT', pvvtatecar = ( select sum(pvivvate * pviqtdeatecar) from pvi where pvipvcod = pvcod and pvipvempparcod = pvempparcod ) where pvcod = :2 and pvempparcod = :3 and pvsta = 'MP')"));
        q.Params[0].SetAsInteger(usuario);
        q.Params[1].SetValue(DataHoraServidor());
        q.Params[2].SetAsInteger(pedido);
        q.Params[3].SetAsInteger(empresa);
        q.ExecSQL();
        if (q.RowsAffected() != 1)
            throw Exception(QString::fromUtf8(PedidoForaDeSeparacao));
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    if (itens.UpdatesPending())
        itens.CommitUpdates();
}

} // namespace kv
