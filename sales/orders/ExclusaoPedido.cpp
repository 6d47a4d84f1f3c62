/*
 * Excludes a retail order. `exclui` runs in its own transaction: it locks the customer's row,
 * moves the order to "EX" through `MudaStatusPedido`, and on success stamps the order with the
 * reason and user, recomputes the customer's last order and drops the order's discount
 * authorisations. When the move is refused, it words the refusal instead. `ExcluiPedido` chooses
 * between the exclusion and cancellation routines. `ExcluiPedidoBalcao` wraps the same exclusion
 * in an outer transaction that also locks the order's loading, and excludes that loading when no
 * other live order is on it. `RegistraExclusaoPedido` binds both to their forms' exclusion.
 */
#include "sales/orders/ExclusaoPedido.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TFormExc.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/TServicoAutorizacaoDesconto.h"
#include "sales/orders/pv/CicloPedido.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QStringList>
#include <QVariantList>

namespace exclusaopedido {

// Only the address of this constant matters: it is the owner key handed to `TControleTransacao`,
// and distinct objects give distinct keys.
const int dono = 0;
// The counter order's exclusion owns its transaction apart: the order's
// exclusion then runs inside it.
const int donoBalcao = 0;

// Statuses that are not real sales: an order in one of them is never the
// customer's last order.
const char *const sqlUltimoPedido =
    "select coalesce(max(pvcod),0) from pv where pvcliparcod = :0 and pvempparcod = :1 and pvcod <> :2 "
    "and coalesce(pvsta,'') not in ('NC','EX','AP','RJ','RE','EP')";

// The exclusion's refusal in the order screens' words: another user's hold
// first, then the status the table of moves refused, else the writer's own.
QString motivoRecusa(const kv::ResultadoMudancaStatus &r, bool balcao)
{
    using kv::RecusaStatusPedido;
    const QString inicio = QStringLiteral("Exclusão Rejeitada. ");
    // Another user's hold is reported whatever status the order is in, before any status wording
    // is tried.
    if (r.recusa == RecusaStatusPedido::EmUso)
        return inicio + QStringLiteral("Pedido está sendo manipulado pelo usuário :")
               + kv::NomeTitularPedido(r.titular) + QLatin1Char('!');
    if (r.recusa == RecusaStatusPedido::Movimento || r.recusa == RecusaStatusPedido::Privilegio) {
        // The counter routine takes the counter screen's wording; both helpers may return empty,
        // and then the already-excluded text or the writer's own reason is used.
        const QString porStatus = balcao ? kv::RecusaPedidoBalcao(r.status, false, QStringLiteral("exclusão"))
                                         : kv::RecusaExclusaoPedido(r.status, false, false);
        if (!porStatus.isEmpty())
            return inicio + porStatus;
        if (r.status == QLatin1String("EX"))
            return inicio + kv::PedidoJaExcluido();
    }
    return inicio + r.motivo;
}

// The caller's list goes and comes back, so it shows the order excluded.
void atualizaLista(const TExclusao &dados)
{
    // With no source or no dataset behind it, nothing is refreshed.
    TDataSource *fonte = dados.Fonte;
    TDataSet *ds = fonte ? fonte->DataSet() : nullptr;
    if (!ds)
        return;
    // The handlers are called while the set is closed, so controls bound to it update before it
    // reopens with the order gone.
    ds->Close();
    if (ds->AfterScroll)
        ds->AfterScroll(ds);
    if (fonte->OnStateChange)
        fonte->OnStateChange(fonte);
    ds->Open();
}

}  // namespace exclusaopedido

namespace exclusaopedido {

QString exclui(int pedido, int empresa, int motivo, const QString &motivoTexto, kv::RotinaStatusPedido rotina)
{
    QString recusa;
    TControleTransacao::IniciarTransacao(&exclusaopedido::dono);
    try {
        // The customer is read before the status changes, because it is needed afterwards to
        // recompute the customer's last order.
        const int cliente = RetornaValor(QStringLiteral("select pvcliparcod from pv where pvcod = :0 and "
                                                        "pvempparcod = :1"),
                                         QVariantList{pedido, empresa})
                                .toInt();
        // `for update` serialises concurrent exclusions of the same customer's orders, so two of
        // them cannot each compute the last order without the other.
        RetornaValor(QStringLiteral("select cliparcod from cli where cliparcod = :0 for update"), cliente);
        kv::MudancaStatusPedido m;
        m.empresa = empresa;
        m.pedido = pedido;
        m.status = QStringLiteral("EX");
        m.rotina = rotina;
        m.usuario = CodigoUsuario;
        const kv::ResultadoMudancaStatus r = kv::MudaStatusPedido(m);
        if (r.mudou) {
            ExecutaSQL(QStringLiteral("update pv set pvtmecod = :0, pvcbopcod = null, pvacao = :1, pvalthorario = :2, "
                                      "pvaltusuparcod = :3 where pvcod = :4 and pvempparcod = :5"),
                       QVariantList{motivo, QStringLiteral("EXCLUSAO DE PEDIDO - ") + motivoTexto, DataHoraServidor(),
                                    CodigoUsuario, pedido, empresa});
            // Example: the customer has orders 10 ("FT") and 12 ("AP"), and 15 is excluded; 12 is
            // skipped by status, so `cliultpvcod` becomes 10. With no other real sale it becomes
            // 0.
            const int ultimo = RetornaValor(QString::fromLatin1(exclusaopedido::sqlUltimoPedido),
                                            QVariantList{cliente, empresa, pedido})
                                   .toInt();
            ExecutaSQL(QStringLiteral("update cli set cliultpvcod = :0 where cliparcod=:1"),
                       QVariantList{ultimo, cliente});
            TServicoAutorizacaoDesconto::ExcluiAutorizacoesPedido(pedido);
        } else if (r.existe) {
            recusa = motivoRecusa(r, rotina == kv::RotinaStatusPedido::ExclusaoBalcao);
        }
        // A refusal is committed too: nothing was written, and the commit only closes this owner's
        // transaction.
        TControleTransacao::ConfirmarTransacao(&exclusaopedido::dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&exclusaopedido::dono);
        throw;
    }
    return recusa;
}

} // namespace exclusaopedido

QString ExcluiPedido(int pedido, int empresa, int motivo, const QString &motivoTexto, bool notaCancelada)
{
    // `notaCancelada` only selects the routine the status change is checked against.
    return exclusaopedido::exclui(pedido, empresa, motivo, motivoTexto,
                                  notaCancelada ? kv::RotinaStatusPedido::Cancelamento
                                                : kv::RotinaStatusPedido::Exclusao);
}

QString ExcluiPedidoBalcao(int pedido, int empresa, int motivo, const QString &motivoTexto)
{
    // This outer transaction holds the loading lock and the loading update; the inner exclusion's
    // commit happens inside it.
    TControleTransacao::IniciarTransacao(&exclusaopedido::donoBalcao);
    try {
        const auto carregamentoDoPedido = [&] {
            return RetornaValor(QStringLiteral("select coalesce(pvcarcod,0) from pv where pvcod = :0 and "
                                               "pvempparcod = :1"),
                                QVariantList{pedido, empresa})
                .toInt();
        };
        const auto travaCarregamento = [&](int carregamento) {
            if (carregamento > 0)
                ExecutaSQL(QStringLiteral("select carcod from car where carcod = :0 and carempparcod = :1 for update"),
                           QVariantList{carregamento, empresa});
        };
        // The loading is locked before the order, so whoever also takes the loading first waits
        // here rather than on the order.
        int carregamento = carregamentoDoPedido();
        travaCarregamento(carregamento);
        QString recusa =
            exclusaopedido::exclui(pedido, empresa, motivo, motivoTexto, kv::RotinaStatusPedido::ExclusaoBalcao);
        if (recusa.isEmpty()) {
            // Read again under the order's lock: a loading linked meanwhile
            // is the one to look at.
            const int agora = carregamentoDoPedido();
            if (agora != carregamento) {
                carregamento = agora;
                travaCarregamento(carregamento);
            }
            // Counts the other orders still on the loading that are not excluded.
            const bool usado =
                carregamento > 0
                && RetornaValor(QStringLiteral("select count(*) from pv where pvcarcod = :0 and pvempparcod = :1 and "
                                               "pvcod <> :2 and coalesce(pvsta,'') <> 'EX'"),
                                QVariantList{carregamento, empresa, pedido})
                           .toInt()
                       > 0;
            // Example: loading 7 holds order 20 ("EX") and order 21, which is being excluded; the
            // count is 0, so loading 7 goes to "EX" with the same reason code.
            if (carregamento > 0 && !usado)
                ExecutaSQL(QStringLiteral("update car set carsta='EX',cartmecod=:0,caraltusuparcod=:1,"
                                          "caralthorario=now(),caracao='EXCLUSÃO' where carcod=:2 and "
                                          "carempparcod=:3"),
                           QVariantList{motivo, FuncionarioUsuario(), carregamento, empresa});
        }
        TControleTransacao::ConfirmarTransacao(&exclusaopedido::donoBalcao);
        return recusa;
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&exclusaopedido::donoBalcao);
        throw;
    }
}

namespace kv {

void RegistraExclusaoPedido()
{
    // Adapts a four-argument exclusion to the registry: the action, plus the list refresh that
    // follows it.
    const auto rotina = [](QString (*exclui)(int, int, int, const QString &)) {
        return RotinaExclusao{[exclui](const TExclusao &d) {
                                  const QString recusa = exclui(d.Codigo, d.EmpresaDocumento, d.Motivo, d.Observacao);
                                  if (!recusa.isEmpty()) {
                                      // The refusal text is shown and `Abort` is called, so a
                                      // refused exclusion does not carry on as a successful one.
                                      Mensagem(recusa, 8);
                                      Abort();
                                  }
                              },
                              &exclusaopedido::atualizaLista};
    };
    RegistraExclusao(QStringLiteral("formpv"),
                     rotina([](int p, int e, int m, const QString &t) { return ExcluiPedido(p, e, m, t); }));
    RegistraExclusao(QStringLiteral("formpvbalcao"), rotina(&ExcluiPedidoBalcao));
}

} // namespace kv
