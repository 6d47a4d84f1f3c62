/*
 * Builds the print hand-over strings and guards the mapping of an order. RecusaMapeamentoPedido
 * screens what the screen shows, then MarcaPedidoMapeado runs the change to "MP" inside
 * AlteraPedidoCarregado with the loaded status and the session user, and turns a refused change
 * into an exception.
 */
#include "sales/orders/pv/ComandosPedido.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/PedidoCarregado.h"

#include <QStringList>

#include <QVariantList>

namespace kv {

QString ParametrosImpressaoPedido(int pedido, int usuario, int empresa)
{
    // For order 15, user 3 and company 1 this gives "P_PVCOD=15&P_USU=3&P_EMP=1".
    return QStringLiteral("P_PVCOD=%1&P_USU=%2&P_EMP=%3").arg(pedido).arg(usuario).arg(empresa);
}

QString ParametrosMapaPedido(int pedido)
{
    return QStringLiteral("P_PVCOD=%1").arg(pedido);
}

QString RecusaMapeamentoPedido(int pedido, const QString &bloqueio, const QString &status)
{
    // The first matching reason wins, so order 0 with a blocked flag still answers "Selecione pelo
    // menos um pedido"; both flags are trimmed, so "S " blocks.
    if (pedido <= 0)
        return QStringLiteral("Selecione pelo menos um pedido");
    if (bloqueio.trimmed() == QLatin1String("S"))
        return QStringLiteral("Pedido pendente de autorização de desconto!");
    if (status.trimmed() == QLatin1String("AP"))
        return QStringLiteral("Pedido com status PENDENTE, por favor mudar o status para APROVADO primeiro.");
    return QString();
}

void MarcaPedidoMapeado(int pedido, int empresa, const QString &statusCarregado)
{
    AlteraPedidoCarregado(PedidoCarregado{empresa, pedido, statusCarregado, CodigoUsuario}, [&] {
        MudancaStatusPedido m;
        m.empresa = empresa;
        m.pedido = pedido;
        m.statusCarregado = statusCarregado;
        m.status = QStringLiteral("MP");
        m.rotina = RotinaStatusPedido::Mapa;
        m.usuario = CodigoUsuario;
        const ResultadoMudancaStatus r = MudaStatusPedido(m);
        // A refused change raises with the status change's own reason, so the caller can show why.
        if (!r.mudou)
            throw EPedidoIndisponivel(r.motivo);
    });
}

} // namespace kv
