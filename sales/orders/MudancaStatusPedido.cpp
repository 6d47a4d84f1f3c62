/*
 * Changes an order's status in one transaction. The order row is read under a lock, the move from
 * the stored status to the new one is looked up in pvstamov under the routine's name, and the
 * first refusal that applies is chosen. Only when none applies is pvsta written, with the routine
 * named for the transaction, and the reservations of the order's products recounted. A refusal is
 * put into words by motivo, which hands several cases on to MotivoRecusaMudanca.
 */
#include "sales/orders/MudancaStatusPedido.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "sales/orders/PedidoCarregado.h"
#include "sales/orders/ReservaEstoque.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QVariantList>

namespace mudancastatuspedido {

// Only its address is used, as this file's owner token for TControleTransacao. The same address
// must reach the start, the commit and the rollback.
const int dono = 0;

// A move whose pvstamov row names no right needs none. The two named rights are checked for the
// current user, and any other name refuses the move.
bool temPrivilegio(const QString &privilegio)
{
    if (privilegio == QLatin1String("mapeado"))
        return ModeloPrivAcaoUsuario::AlteraPedidoMapeado();
    if (privilegio == QLatin1String("montado"))
        return ModeloPrivAcaoUsuario::AlteraPedidoMontado();
    return privilegio.isEmpty();
}

// Why the order, found as `r` says, is not moved by `m`: the words the
// order screens use for each refusal.
QString motivo(const kv::MudancaStatusPedido &m, const kv::ResultadoMudancaStatus &r)
{
    using kv::RecusaStatusPedido;
    const QString pedido = QString::number(m.pedido);
    switch (r.recusa) {
    case RecusaStatusPedido::Nenhuma:
        return QString();
    case RecusaStatusPedido::Inexistente:
        return kv::MensagemPedidoIndisponivel();
    case RecusaStatusPedido::EmUso:
        return kv::MensagemPedidoEmUso(kv::NomeTitularPedido(r.titular).trimmed());
    case RecusaStatusPedido::Carregamento:
        return QStringLiteral("Pedido %1 está no carregamento %2: retire-o do carregamento antes.")
            .arg(pedido)
            .arg(r.carregamento);
    case RecusaStatusPedido::Bloqueado:
        return QStringLiteral("Pedido pendente de autorização de desconto!");
    case RecusaStatusPedido::Privilegio:
        return QStringLiteral("Pedido %1 na situação %2: o usuário não tem permissão para alterá-lo.")
            .arg(pedido, r.status);
    case RecusaStatusPedido::Movimento:
        // A Movimento refusal for an order in FT, EX, EP or CX falls through to
        // MotivoRecusaMudanca, which gives the status and who set it. Any other status names the
        // move, e.g. "Pedido 12 na situação AP não passa a FT por esta rotina."
        if (r.status != QLatin1String("FT") && r.status != QLatin1String("EX") && r.status != QLatin1String("EP")
            && r.status != QLatin1String("CX"))
            return QStringLiteral("Pedido %1 na situação %2 não passa a %3 por esta rotina.")
                .arg(pedido, r.status, m.status.trimmed());
        break;
    case RecusaStatusPedido::Alterado:
        break;
    }
    // Reached for Alterado, and for Movimento in one of the four statuses above.
    return kv::MotivoRecusaMudanca(r, m.empresa, m.pedido, m.usuario);
}

}  // namespace mudancastatuspedido

namespace kv {

// Gravacao gives an empty string. The queries coalesce a null to '', so the save's moves are
// looked up and named under the empty routine name.
QString NomeRotinaStatus(RotinaStatusPedido rotina)
{
    switch (rotina) {
    case RotinaStatusPedido::Gravacao:
        return QString();
    case RotinaStatusPedido::Estorno:
        return QStringLiteral("estorno");
    case RotinaStatusPedido::Exclusao:
        return QStringLiteral("exclusao");
    case RotinaStatusPedido::ExclusaoBalcao:
        return QStringLiteral("exclusao_balcao");
    case RotinaStatusPedido::Abandono:
        return QStringLiteral("abandono");
    case RotinaStatusPedido::Mapa:
        return QStringLiteral("mapa");
    case RotinaStatusPedido::Separacao:
        return QStringLiteral("separacao");
    case RotinaStatusPedido::Carregamento:
        return QStringLiteral("carregamento");
    case RotinaStatusPedido::Finalizacao:
        return QStringLiteral("finalizacao");
    case RotinaStatusPedido::Caixa:
        return QStringLiteral("caixa");
    case RotinaStatusPedido::Desconto:
        return QStringLiteral("desconto");
    case RotinaStatusPedido::Faturamento:
        return QStringLiteral("faturamento");
    case RotinaStatusPedido::Cancelamento:
        return QStringLiteral("cancelamento");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

ResultadoMudancaStatus MudaStatusPedido(const MudancaStatusPedido &m)
{
    using namespace mudancastatuspedido;
    const QString novo = m.status.trimmed();
    const QString rotina = NomeRotinaStatus(m.rotina);
    ResultadoMudancaStatus r;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // The order's row is locked before anything of it is judged: of two
        // workstations changing it at once, the second waits for the first
        // and is then judged on what the first left.
        const QVariantList linha =
            RetornaValor(QStringLiteral("select coalesce(trim(pvsta),''), coalesce(pvcarcod,0), "
                                        "coalesce(trim(pvbloq),'N'), case when f_marca_livre(pvusuparcodalterando, "
                                        "pvempparcod, :0) then 0 else pvusuparcodalterando end, 1 from pv where "
                                        "pvempparcod = :1 and pvcod = :2 for update"),
                         QVariantList{m.usuario > 0 ? m.usuario : 0, m.empresa, m.pedido})
                .toList();
        // The constant 1 in the fifth column tells a found row from none: when no row comes back,
        // value(4) does not read as 1 and the order counts as missing.
        r.existe = linha.value(4).toInt() == 1;
        r.status = linha.value(0).toString();
        r.carregamento = linha.value(1).toInt();
        const bool bloqueado = linha.value(2).toString() == QLatin1String("S");
        // The holder column is already 0 when f_marca_livre finds the mark free for this user.
        // Without a user, titular stays 0 and no hold is judged.
        if (m.usuario > 0)
            r.titular = linha.value(3).toInt();
        // This is looked up even for a missing order. Its trailing 1 likewise tells whether
        // pvstamov has a row for this routine, from status and to status.
        const QVariantList movimento =
            RetornaValor(QStringLiteral("select pvstamovcarga, pvstamovbloq, coalesce(pvstamovpriv,''), 1 from "
                                        "pvstamov where pvstamovrotina = coalesce(cast(:0 as text), '') and pvstamovde = :1 and "
                                        "pvstamovpara = :2"),
                         QVariantList{rotina, r.status, novo})
                .toList();
        // The checks run in this order, and only the first that holds is reported. For example, an
        // order held by another user that is also on a loading the move may not take is refused as
        // EmUso.
        if (!r.existe)
            r.recusa = RecusaStatusPedido::Inexistente;
        else if (!m.statusCarregado.trimmed().isEmpty() && m.statusCarregado.trimmed() != r.status)
            r.recusa = RecusaStatusPedido::Alterado;
        else if (r.titular > 0)
            r.recusa = RecusaStatusPedido::EmUso;
        else if (movimento.value(3).toInt() != 1)
            r.recusa = RecusaStatusPedido::Movimento;
        else if (!temPrivilegio(movimento.value(2).toString()))
            r.recusa = RecusaStatusPedido::Privilegio;
        else if (movimento.value(0).toString() != QLatin1String("S") && r.carregamento > 0)
            r.recusa = RecusaStatusPedido::Carregamento;
        else if (movimento.value(1).toString() == QLatin1String("S") && bloqueado)
            r.recusa = RecusaStatusPedido::Bloqueado;

        if (r.recusa == RecusaStatusPedido::Nenhuma) {
            // The routine is named to the database for this statement only.
            ExecutaSQL(QStringLiteral("select set_config('kv.pvsta_rotina', coalesce(cast(:0 as text), ''), true)"),
                       rotina);
            // The in-use mark is taken only when a positive user asked for it; otherwise
            // pvusuparcodalterando is left as it is.
            const bool marca = m.tomaMarca && m.usuario > 0;
            ExecutaSQL(marca ? QStringLiteral("update pv set pvsta = :0, pvusuparcodalterando = :1 where "
                                              "pvempparcod = :2 and pvcod = :3")
                             : QStringLiteral("update pv set pvsta = :0 where pvempparcod = :1 and pvcod = :2"),
                       marca ? QVariantList{novo, m.usuario, m.empresa, m.pedido}
                             : QVariantList{novo, m.empresa, m.pedido});
            ExecutaSQL(QStringLiteral("select set_config('kv.pvsta_rotina', '', true)"));
            r.mudou = true;
            r.status = novo;
            // This runs inside the same transaction after the write, so the new status and the
            // recounted reservations commit or roll back together.
            RecontaReservaProdutos(m.empresa, ProdutosDoPedido(m.empresa, m.pedido));
        } else {
            r.motivo = motivo(m, r);
        }
        // A refusal is committed too, since it wrote nothing. When this call owns the transaction,
        // the commit also ends the row lock.
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
    return r;
}

// This serves both the holder of a mark and the author of a change; the callers trim the name.
QString NomeTitularPedido(int titular)
{
    return RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), titular).toString();
}

}  // namespace kv
