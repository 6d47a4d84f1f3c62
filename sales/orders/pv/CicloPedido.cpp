/*
 * Runs an order's edit cycle for the entry screen: it finds the user's order still being typed and
 * words the question to recover it, abandons it, tells why a stored order may not be changed or
 * excluded, takes the in-use mark for a change and sets the order back to approved. Refusals are
 * texts, empty when the step is allowed, for the screen to show. AbandonaPedidoDigitado is the one
 * step under its own transaction, keyed by the address of the file-local owner. Most statements
 * scope the order by the session's CodigoEmpresa, while the typing lookup and the abandon take the
 * company as an argument.
 */
#include "sales/orders/pv/CicloPedido.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Decimal.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/TServicoAutorizacaoDesconto.h"
#include "sales/orders/pv/GravacaoPedido.h"

#include <QVariantList>

namespace ciclopedido {

const int dono = 0;

QString recusa(const QString &status, bool alteraMapeado, bool alteraMontado, bool exclusao)
{
    // The code is trimmed so padded pvsta still matches; an 'SP' order being excluded with
    // alteraMapeado false passes this check, while a change of it is refused.
    const QString s = status.trimmed();
    // Separating orders count as mapped for a change only.
    if ((s == QLatin1String("MP") || (!exclusao && s == QLatin1String("SP"))) && !alteraMapeado)
        return exclusao ? QStringLiteral("Pedido já foi Separado. Solicite ao supervisor a exclusão do pedido.")
                        : QStringLiteral("Pedido já foi Separado. Solicite ao supervisor a alteração do pedido.");
    // One text serves change and exclusion alike when a loaded order is refused.
    if (s == QLatin1String("MT") && !alteraMontado)
        return QStringLiteral("Pedido já foi Carregado. Solicite ao supervisor a exclusão do pedido.");
    // An invoiced order is refused whatever the flags.
    if (s == QLatin1String("FT"))
        return QStringLiteral("Pedido já foi Faturado.");
    return QString();
}

} // namespace ciclopedido

namespace kv {

PedidoDigitado PedidoEmDigitacaoDoUsuario(int empresa, int usuario, bool balcao)
{
    // The last condition matches only counter ('BL') orders when balcao is set and only other
    // channels when not; the join on par drops an order whose customer has no par row, and the
    // newest match wins.
    const QVariantList linha =
        RetornaValor(QStringLiteral(R"(select pvcod, pvempparcod from pv
join par on parcod = pvcliparcod
where pvempparcod = :0 and pvsit = 'DIGITANDO' and pvcadusuparcod = :1
  and coalesce(pvsta,'') not in ('EX','FT') and pvcliparcod > 0
  and (coalesce(pvcanal,'') = 'BL') = (cast(:2 as integer) = 1)
order by pvcod desc limit 1)"),
                     QVariantList{empresa, usuario, balcao ? 1 : 0})
            .toList();
    // With no such order both codes read 0.
    return {linha.value(0).toInt(), linha.value(1).toInt()};
}

QString PerguntaRecuperacaoPedido(int pedido, int empresa)
{
    const QVariantList d = RetornaValor(QStringLiteral(R"(select pvvltotal,
  cli.pardes||' (Cód: '||cli.parcod||')', emp.pardes||' (Cód: '||emp.parcod||')'
from pv
left join par cli on cli.parcod = pvcliparcod
left join par emp on emp.parcod = pvempparcod
where pvcod = :0 and pvempparcod = :1)"),
                                        QVariantList{pedido, empresa})
                               .toList();
    Decimal total;
    Decimal::fromVariant(d.value(0), &total);
    // The lines read: the order number, the company and the customer each as "name (Cód: code)",
    // the total after "R$" as #,##0.00, then the question.
    return QStringLiteral("Pedido ") + QString::number(pedido) + QStringLiteral("\r\nEmpresa ")
           + d.value(2).toString() + QStringLiteral("\r\nCliente ") + d.value(1).toString() + QStringLiteral("\r\nR$")
           + total.format(u"#,##0.00") + QStringLiteral("\r\nesta em digitação, deseja recuperar?");
}

void AbandonaPedidoDigitado(int pedido, int empresa)
{
    TControleTransacao::IniciarTransacao(&ciclopedido::dono);
    try {
        // A stored order (one its save has written: its last change names
        // someone) was being changed: the change is given up as "Desistir"
        // gives it up, and the order stays as its last save left it, on its
        // loading or in separation.
        const int alterado = RetornaValor(QStringLiteral("select coalesce(pvaltusuparcod,0) from pv where pvcod = :0 "
                                                         "and pvempparcod = :1 for update"),
                                          QVariantList{pedido, empresa})
                                 .toInt();
        // Only a row still in the typing situation is set back to approved, so a situation changed
        // meanwhile is not overwritten.
        if (alterado > 0) {
            ExecutaSQL(QStringLiteral("update pv set pvsit = :0 where pvcod = :1 and pvempparcod = :2 and pvsit = :3"),
                       QVariantList{StatusPedidoToStr(spAprovado), pedido, empresa, StatusPedidoToStr(spDigitando)});
            // The release runs inside the same transaction before it is confirmed, so both take
            // effect together.
            LiberaPedidoDoUsuario(pedido, CodigoUsuario);
            TControleTransacao::ConfirmarTransacao(&ciclopedido::dono);
            return;
        }
        // The discount requests of a never-stored order are removed first; if the move below is
        // refused, the undo brings them back.
        TServicoAutorizacaoDesconto::ExcluiAutorizacoesPedido(pedido);
        // The order's reservation goes with its status; the rest of the
        // company's stock is not this abandon's business. An order invoiced
        // or excluded meanwhile, or taken up by another user, is not this
        // abandon's to move: the table of moves says which it may exclude.
        MudancaStatusPedido m;
        m.empresa = empresa;
        m.pedido = pedido;
        m.status = QStringLiteral("EX");
        m.rotina = RotinaStatusPedido::Abandono;
        m.usuario = CodigoUsuario;
        // When no move happens, the whole abandon, removed requests included, is undone and no
        // error is raised.
        if (!MudaStatusPedido(m).mudou) {
            TControleTransacao::DesfazerTransacao(&ciclopedido::dono);
            return;
        }
        TControleTransacao::ConfirmarTransacao(&ciclopedido::dono);
    } catch (...) {
        // Any failure undoes the transaction and rethrows to the screen.
        TControleTransacao::DesfazerTransacao(&ciclopedido::dono);
        throw;
    }
}

QString RecusaAlteracaoPedido(const QString &status, bool alteraMapeado, bool alteraMontado)
{
    return ciclopedido::recusa(status, alteraMapeado, alteraMontado, false);
}

QString RecusaExclusaoPedido(const QString &status, bool alteraMapeado, bool alteraMontado)
{
    return ciclopedido::recusa(status, alteraMapeado, alteraMontado, true);
}

QString RecusaPedidoBalcao(const QString &status, bool alteraMapeado, const QString &acao)
{
    const QString s = status.trimmed();
    // The action goes into the sentence: acao "exclusão" gives "Pedido já foi Separado. Solicite
    // ao supervisor a exclusão do pedido."
    const QString pedir = QStringLiteral(". Solicite ao supervisor a ") + acao + QStringLiteral(" do pedido.");
    if (s == QLatin1String("MP") && !alteraMapeado)
        return QStringLiteral("Pedido já foi Separado") + pedir;
    // Orders in 'CX' or 'EP' are refused whatever the flags.
    if (s == QLatin1String("CX") || s == QLatin1String("EP"))
        return QStringLiteral("Pedido já foi pro Caixa") + pedir;
    if (s == QLatin1String("FT"))
        return QStringLiteral("Pedido já foi Faturado") + pedir;
    // An excluded order gets the shared text of PedidoJaExcluido, with no request to a supervisor.
    if (s == QLatin1String("EX"))
        return PedidoJaExcluido();
    return QString();
}

QString PedidoJaExcluido()
{
    return QStringLiteral("Pedido já foi excluído.");
}

QString StatusGravadoPedido(int pedido)
{
    // Empty when the order is not found under the session's company.
    return RetornaValor(QStringLiteral("select pvsta from pv where pvcod=:0 and pvempparcod=:1"),
                        QVariantList{pedido, CodigoEmpresa})
        .toString()
        .trimmed();
}

QString RecusaPedidoReferenciado(int pedido)
{
    // Only an order not excluded that points at this one through pvrefpvcod blocks it; the first
    // one found is named.
    const int referencia =
        RetornaValor(QStringLiteral("select pvcod from pv where pvsta <> 'EX' and pvrefpvcod = :0 and "
                                    "pvempparcod = :1 limit 1"),
                     QVariantList{pedido, CodigoEmpresa})
            .toInt();
    if (referencia <= 0)
        return QString();
    return QStringLiteral("Este pedido esta referenciado ao pedido: ") + QString::number(referencia)
           + QStringLiteral("\r\nÉ necessário primeiro excluir o pedido referenciado.");
}

QString TomaPedidoParaAlteracao(int pedido, int usuario, bool situacaoDigitando)
{
    // The mark is taken by one conditional statement: of two users asking at
    // once, the second finds it taken.
    int titular = 0;
    // On refusal the holder's name from par goes into the message and the situation is left as it
    // is.
    if (!MarcaPedidoEmUso(CodigoEmpresa, pedido, usuario, true, &titular))
        return QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo usuário :")
               + RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), titular).toString()
               + QStringLiteral("!");
    // The situation moves to typing only when asked; without it the order keeps its situation
    // while marked in use.
    if (situacaoDigitando)
        ExecutaSQL(QStringLiteral("update pv set pvsit = :0 where pvcod = :1 and pvempparcod = :2"),
                   QVariantList{StatusPedidoToStr(spDigitando), pedido, CodigoEmpresa});
    return QString();
}

void DesisteAlteracaoPedido(int pedido, int plano, int cobranca)
{
    // The plan and collection check runs first; if it raises, the order is not marked approved.
    ValidaCobrancaPlano(cobranca, plano);
    MarcaPedidoAprovado(pedido);
}

void MarcaPedidoAprovado(int pedido)
{
    // Unconditional: any situation becomes approved, unlike the abandon, which moves only an order
    // still in typing.
    ExecutaSQL(QStringLiteral("update pv set pvsit = :0 where pvcod = :1 and pvempparcod = :2"),
               QVariantList{StatusPedidoToStr(spAprovado), pedido, CodigoEmpresa});
}

} // namespace kv
