/*
 * Holds the counter order's checks and post-commit steps that need no window: the value check
 * before the save, the loading of an approved counter sale, and the hand-over to separation. Each
 * of the last two runs in its own transaction. Each locks the order's pv row with for update and
 * asks RecusaPedidoCarregado whether the order is still as the save left it before writing
 * anything. The counter screen calls them in this order after its commit, and tries separation
 * only when the loading step did not fail.
 */
#include "sales/counter_order/GravacaoBalcao.h"

#include "core/NumeracaoCarregamento.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/PedidoCarregado.h"

#include <QVariantList>

namespace kv {

QString RecusaValoresPedidoBalcao(const std::vector<ItemAtendimento> &itens, const Decimal &desconto,
                                  const Decimal &valorTabela)
{
    for (const ItemAtendimento &i : itens) {
        const QString linha = QStringLiteral("Produto %1: ").arg(i.produto);
        // Lines are checked in order and the first bad one ends the check, so only its product is
        // named; a zero quantity is refused as well as a negative one.
        if (i.quantidade <= Decimal())
            return linha + QStringLiteral("A quantidade deve ser maior que zero!");
        if (i.valorVenda < Decimal())
            return linha + QStringLiteral("Informe o valor ou o desconto do produto.");
    }
    // A zero discount passes whatever the table value; a positive one must stay below it: 10 on a
    // table value of 100 passes, 100 on 100 is refused, and any discount on a zero table value is
    // refused.
    if (desconto < Decimal() || (desconto > Decimal() && desconto >= valorTabela))
        return QStringLiteral("Só é possível conceder um desconto menor que o valor do pedido");
    return QString();
}

int CriaCarregamentoBalcao(int pedido, int empresa, const QString &canal, const QString &alvo,
                           const QString &gravado)
{
    // Anything but a counter order ('BL') saved as 'AA' with a code returns 0 before a transaction
    // starts; both codes are trimmed first.
    if (canal.trimmed() != QLatin1String("BL") || alvo.trimmed() != QLatin1String("AA") || pedido <= 0)
        return 0;
    // Its address is the token passed to start, confirm and undo the transaction.
    static const int dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // The company's numbering lock first, then the order's row: the
        // loading screens take them in this order too.
        const int numero = ProximoNumeroCarregamento(empresa);
        // Read after the numbering call and locked with for update until the commit; coalesce
        // turns an order without a loading into 0.
        const int atual = RetornaValor(QStringLiteral("select coalesce(pvcarcod,0) from pv where pvcod = :0 and "
                                                      "pvempparcod = :1 for update"),
                                       QVariantList{pedido, empresa})
                              .toInt();
        // Still as its save left it: an order another clerk has open
        // meanwhile is his to change, one excluded or invoiced since takes
        // no loading.
        const QString recusa = RecusaPedidoCarregado(
            PedidoCarregado{empresa, pedido, gravado.isEmpty() ? alvo : gravado, CodigoUsuario});
        // A refusal is thrown so the catch below undoes the transaction; the status checked is
        // gravado, or alvo when gravado is empty.
        if (!recusa.isEmpty())
            throw EPedidoIndisponivel(recusa);
        int carregamento = 0;
        // An order that already has a loading keeps it, and 0 is returned.
        if (atual <= 0) {
            // The loading number comes from the numbering call above; the code comes from
            // car_carcod_seq and is handed back by returning.
            carregamento = RetornaValor(QStringLiteral(R"(insert into car (carcadusuparcod, carcadhorario, caracao,
  carempparcod, carcod, carsta, cartmecod, cartf, carparcod, carveicod, carmotparcod, car_conf_cega_liberado,
  carobs, carnum)
values (:0, now(), 'CARREGAMENTO VIA PEDIDO BALCAO', :1, nextval('car_carcod_seq'), 'MT', null, 'F', null, null,
  null, 'N', 'Carregamento Balcão', :2)
returning carcod)"),
                                        QVariantList{FuncionarioUsuario(), empresa, numero})
                               .toInt();
            // Written in the same transaction as the insert, so the loading and the order's link
            // to it are confirmed or undone together.
            ExecutaSQL(QStringLiteral("update pv set pvcarcod=:0 where pvcod=:1 and pvempparcod=:2"),
                       QVariantList{carregamento, pedido, empresa});
        }
        TControleTransacao::ConfirmarTransacao(&dono);
        return carregamento;
    } catch (...) {
        // Any exception, a refusal included, undoes both writes and is rethrown to the caller.
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

QString EnviaParaSeparacao(int pedido, int empresa, const QString &gravado, bool editando)
{
    // Checked before any read: an order still in edit has changes that are not stored.
    if (editando)
        return QStringLiteral("É necessário gravar os dados antes de imprimir.");
    if (pedido <= 0)
        return QStringLiteral("Busque um pedido!");
    const QString salvo = gravado.trimmed();
    QString informacao;
    // Every early return inside only sets informacao; the function returns it once
    // GravaNaTransacao is done.
    GravaNaTransacao([&] {
        // Under the order's lock: what another workstation did to it since
        // the save is seen, and nothing is done over it.
        const QVariantList atual =
            RetornaValor(QStringLiteral("select coalesce(trim(pvsta),''), coalesce(trim(pvbloq),'N') from pv where "
                                        "pvcod = :0 and pvempparcod = :1 for update"),
                         QVariantList{pedido, empresa})
                .toList();
        const QString status = atual.value(0).toString();
        // The stored status is compared too, so an order moved to 'CX' after the save is also
        // caught.
        if (salvo == QLatin1String("CX") || status == QLatin1String("CX")) {
            informacao = QStringLiteral("Pedido já está no caixa!");
            return;
        }
        if (atual.value(1).toString() == QLatin1String("S")) {
            informacao = QStringLiteral("Pedido pendente de autorização de desconto!");
            return;
        }
        // A quote, an invoiced order and one saved blocked for separation
        // stay where the save left them.
        if (salvo == QLatin1String("AP") || salvo == QLatin1String("FT") || salvo == QLatin1String("AB"))
            return;
        // Neither moved since the save nor opened by another clerk.
        informacao = RecusaPedidoCarregado(PedidoCarregado{empresa, pedido, salvo, CodigoUsuario});
        if (!informacao.isEmpty())
            return;
        MudancaStatusPedido m;
        m.empresa = empresa;
        m.pedido = pedido;
        // statusCarregado is the status this change expects to find stored, the one the save left.
        m.statusCarregado = salvo;
        m.status = QStringLiteral("MP");
        m.rotina = RotinaStatusPedido::Mapa;
        m.usuario = CodigoUsuario;
        const ResultadoMudancaStatus r = MudaStatusPedido(m);
        // Refused: MudaStatusPedido's reason becomes the result, and no alteration stamp is
        // written.
        if (!r.mudou) {
            informacao = r.motivo;
            return;
        }
        // Stamped only after the move to 'MP' took place, inside the same GravaNaTransacao call.
        ExecutaSQL(QStringLiteral("update pv set pvaltusuparcod=:0,pvalthorario=now() where pvcod=:1 and "
                                  "pvempparcod=:2"),
                   QVariantList{FuncionarioUsuario(), pedido, empresa});
    });
    return informacao;
}

} // namespace kv
