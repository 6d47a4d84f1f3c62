/*
 * Closes an order's separation in one transaction. The pending loaded quantities of the item
 * dataset are applied first, then the status moves from MP to MT through the shared status change,
 * and then the order row gets the user, the server time and its recomputed loaded value. The
 * dataset's updates are marked written only after the commit, so a rollback leaves them pending
 * for another try.
 */
#include "sales/orders/SeparacaoPedido.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/PedidoCarregado.h"

#include <QStringList>
#include <QVariantList>

namespace kv {

const char *const PedidoForaDeSeparacao =
    "O pedido não está mais em separação (MP): outro usuário o alterou. Nada foi gravado.";

void GravaSeparacaoPedido(TDataSet &itens, int pedido, int empresa, int usuario, const void *dono)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        if (itens.UpdatesPending())
            itens.ApplyUpdates();
        // The status moves by the one status change, from "MP" only and
        // not under another user's hold; the rest of the row follows.
        MudancaStatusPedido m;
        m.empresa = empresa;
        m.pedido = pedido;
        m.statusCarregado = QStringLiteral("MP");
        m.status = QStringLiteral("MT");
        m.rotina = RotinaStatusPedido::Separacao;
        m.usuario = usuario;
        const ResultadoMudancaStatus r = MudaStatusPedido(m);
        // An in-use refusal passes on the change's own reason, which names the holder; any other
        // refusal reads as the order having left MP.
        if (!r.mudou)
            throw Exception(r.recusa == RecusaStatusPedido::EmUso ? r.motivo
                                                                  : QString::fromUtf8(PedidoForaDeSeparacao));
        // Runs after ApplyUpdates, so the sum over pvi already sees the quantities just loaded.
        ExecutaSQL(QStringLiteral("update pv set pvusuparcod = :0, pvhorarioacao = :1, pvvtatecar = (select "
                                  "sum(pvivvate * pviqtdeatecar) from pvi where pvipvcod = pvcod and pvipvempparcod = "
                                  "pvempparcod) where pvcod = :2 and pvempparcod = :3"),
                   QVariantList{usuario, DataHoraServidor(), pedido, empresa});
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    // Sits outside the try, so it is reached only once the transaction is confirmed.
    if (itens.UpdatesPending())
        itens.CommitUpdates();
}

} // namespace kv
