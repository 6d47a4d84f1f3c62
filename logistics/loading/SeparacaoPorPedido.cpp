/*
 * Builds the order-separation listings and moves orders into and out of separation.
 * SqlPedidosSeparacao composes a page's query, and the marked codes then go to MapeiaPedidos ('AA'
 * to 'MP') or to DevolvePedidos ('MP' back to 'AA' or 'AB', with the loading cleared). Both send
 * each order through MudaStatusPedido inside one transaction that any exception rolls back
 * entirely. ListaPedidos formats codes as an in-list.
 */
#include "logistics/loading/SeparacaoPorPedido.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/StatusPedido.h"

#include <QStringList>
#include <QVariantList>

namespace kv {

namespace {

// The codes as an integer array literal, bound as one parameter.
QString arranjo(const QList<int> &pedidos)
{
    QStringList codigos;
    for (const int p : pedidos)
        codigos << QString::number(p);
    return QLatin1Char('{') + codigos.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

bool MapaPorPedidoAtivo(int empresa)
{
    // Only the exact text "S" turns it on; any other value reads as off.
    return RetornaValor(QStringLiteral("select confmappv from conf where confempparcod=:0"), empresa).toString()
           == QLatin1String("S");
}

QString SqlPedidosSeparacao(bool mapeados, bool qualquerData)
{
    // check is a one-space char column, so the marked-list routines can toggle it in the cache.
    QString sql = QStringLiteral(
        "select cast(' ' as char(1)) as check, pvcadhorario as pvdtlan, pvcod, round(pvvltotalate,2) as pvvltotalate, "
        "plpgdes, c.parcod as clicod, cast(coalesce(c.parfan,c.pardes) as varchar(120)) as clides, locdes, rotades, "
        "v.parcod as vencod, cast(coalesce(v.parfan,v.pardes) as varchar(120)) as vendes from pv "
        "join par c on c.parcod = pvcliparcod join cli on cli.cliparcod = c.parcod join loc on loccod = cliloccod "
        "join rota on rotacod = locrotacod join par v on v.parcod = pvrcaparcod join plpg on plpgcod = pvplpgcod ");
    // The approved situation is the order vocabulary's own text.
    const QString aprovado = QStringLiteral(" and pvsit = '") + StatusPedidoToStr(spAprovado) + QStringLiteral("' ");
    // Waiting orders are status AA, unblocked, approved and programmed no later than the server's
    // today. Only parameter 0 is used.
    if (!mapeados)
        return sql + QStringLiteral("where pvsta='AA' and pvbloq = 'N'") + aprovado
               + QStringLiteral("and cast(pvdtprog as date)<=cast(now() as date) and pvempparcod = :0 "
                                "order by pvcadhorario desc");
    sql += QStringLiteral("where pvsta='MP' and pvbloq = 'N'") + aprovado + QStringLiteral("and pvempparcod=:0 ");
    // Without qualquerData the launch date must fall between parameters 1 and 2. Both are cast to
    // date, so the whole last day counts.
    if (!qualquerData)
        sql += QStringLiteral("and cast(pvcadhorario as date) between cast(:1 as date) and cast(:2 as date) ");
    return sql + QStringLiteral("order by pvcadhorario desc");
}

QString ListaPedidos(const QList<int> &pedidos)
{
    // The leading 0 keeps the list valid when nothing is marked: no orders gives "0", and orders 5
    // and 7 give "0,5,7".
    QString lista = QStringLiteral("0");
    for (const int p : pedidos)
        lista += QLatin1Char(',') + QString::number(p);
    return lista;
}

QList<int> MapeiaPedidos(int empresa, const QList<int> &pedidos)
{
    // Each order through the one status change, from "AA" only and not
    // under another user's hold, all in one transaction; in the order they
    // were marked, as the print receives them.
    static const int dono = 0;
    QList<int> emOrdem;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        for (const int p : pedidos) {
            // A code that has already moved is not tried again when it is marked twice.
            if (emOrdem.contains(p))
                continue;
            MudancaStatusPedido m;
            m.empresa = empresa;
            m.pedido = p;
            m.statusCarregado = QStringLiteral("AA");
            m.status = QStringLiteral("MP");
            m.rotina = RotinaStatusPedido::Mapa;
            m.usuario = CodigoUsuario;
            // Only orders that the change reports as moved enter the result, in marking order.
            if (MudaStatusPedido(m).mudou)
                emOrdem << p;
        }
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
    return emOrdem;
}

void DevolvePedidos(int empresa, const QList<int> &pedidos, const void *dono)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        // Read once per call: conf_usa_bloq_pv 'S' sends the orders back as 'AB', and any other
        // value sends them to 'AA'.
        const QString status =
            RetornaValor(QStringLiteral("select conf_usa_bloq_pv from conf where confempparcod = :0"), empresa)
                        .toString()
                    == QLatin1String("S")
                ? QStringLiteral("AB")
                : QStringLiteral("AA");
        for (const int p : pedidos) {
            MudancaStatusPedido m;
            m.empresa = empresa;
            m.pedido = p;
            // Only from the separation the list showed: an order another
            // workstation invoiced, excluded, loaded or handed to the
            // station meanwhile keeps its status and its loading.
            m.statusCarregado = QStringLiteral("MP");
            m.status = status;
            m.rotina = RotinaStatusPedido::Separacao;
            m.usuario = CodigoUsuario;
            // The loading link is cleared only for orders whose status really changed, so an order
            // moved meanwhile keeps its pvcarcod.
            if (MudaStatusPedido(m).mudou)
                ExecutaSQL(QStringLiteral("update pv set pvcarcod = null where pvempparcod = :0 and pvcod = :1"),
                           QVariantList{empresa, p});
        }
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace kv
