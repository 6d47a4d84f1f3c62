#include "sales/orders/pv/ComandosPedido.h"

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "sales/orders/PedidoCarregado.h"

#include <QVariantList>

namespace kv {

QString ParametrosImpressaoPedido(int pedido, int usuario, int empresa)
{
    return QStringLiteral("P_PVCOD=%1&P_USU=%2&P_EMP=%3").arg(pedido).arg(usuario).arg(empresa);
}

QString ParametrosMapaPedido(int pedido)
{
    return QStringLiteral("P_PVCOD=%1").arg(pedido);
}

QString RecusaMapeamentoPedido(int pedido, const QString &bloqueio, const QString &status)
{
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
    AlteraPedidoCarregado(PedidoCarregado{empresa, pedido, statusCarregado, 0}, [&] {
        if (!ExisteRegistro(QStringLiteral("update pv set pvsta = 'MP' where pvcod = :0 and pvempparcod = :1 and "
                                           "coalesce(pvsta,'') not in ('MT','FT','EX','AP') and "
                                           "coalesce(pvbloq,'N') <> 'S' returning pvcod"),
                            QVariantList{pedido, empresa}))
            throw EPedidoIndisponivel(MensagemPedidoIndisponivel());
    });
}

} // namespace kv
