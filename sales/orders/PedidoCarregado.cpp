#include "sales/orders/PedidoCarregado.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "sales/orders/MudancaStatusPedido.h"

#include <QVariantList>

namespace pedidocarregado {

const int dono = 0;

// Statuses from which no write outside the save reopens an order, whatever
// the screen loaded.
bool statusFechado(const QString &status)
{
    return status == QLatin1String("FT") || status == QLatin1String("EX") || status == QLatin1String("EP")
           || status == QLatin1String("CX");
}

// "Situação atual: FT", and who put it there when the history of that
// status or the order's last change names someone other than the writer.
QString situacaoAtual(const kv::PedidoCarregado &p, const QString &status)
{
    const QVariantList autor = RetornaValor(QStringLiteral(R"(select coalesce(h.pvsparcod, 0),
  coalesce(to_char(h.pvsdhi, 'DD/MM/YYYY HH24:MI'), ''), coalesce(pvaltusuparcod, 0),
  coalesce(to_char(pvalthorario, 'DD/MM/YYYY HH24:MI'), '')
from pv
left join lateral (select pvsparcod, pvsdhi from pvs
                    where pvspvempparcod = pvempparcod and pvspvcod = pvcod and pvspvsta = pvsta
                    order by pvsdhi desc limit 1) h on true
where pvempparcod = :0 and pvcod = :1)"),
                                            QVariantList{p.empresa, p.pedido})
                                   .toList();
    int quem = autor.value(0).toInt();
    QString quando = autor.value(1).toString();
    if (quem <= 0) {
        // The last change names the one who made it; the writer's own
        // earlier change says nothing of who moved the order.
        quem = autor.value(2).toInt();
        quando = autor.value(3).toString();
        if (quem == p.usuario || quem == CodigoUsuario)
            quem = 0;
    }
    QString texto = QStringLiteral("Situação atual: ") + (status.isEmpty() ? QStringLiteral("-") : status);
    if (quem > 0) {
        texto += QStringLiteral(", alterada por ") + kv::NomeTitularPedido(quem).trimmed();
        if (!quando.isEmpty())
            texto += QStringLiteral(" em ") + quando;
    }
    return texto + QLatin1Char('.');
}

} // namespace pedidocarregado

namespace kv {

QString MensagemPedidoIndisponivel()
{
    return QStringLiteral("Este pedido não está mais disponível para alteração.");
}

QString MensagemPedidoEmUso(const QString &titular)
{
    return QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo usuário :") + titular
           + QLatin1Char('!');
}

QString RecusaPedidoCarregado(const PedidoCarregado &p, const QString &textoIndisponivel)
{
    // The row is locked before its status is looked at: a workstation
    // invoicing or excluding the order meanwhile either finished (and is
    // seen) or waits for this transaction.
    const QVariantList linha =
        RetornaValor(QStringLiteral("select coalesce(trim(pvsta),''), 1 from pv where pvempparcod = :0 and pvcod = :1 "
                                    "for update"),
                     QVariantList{p.empresa, p.pedido})
            .toList();
    const QString indisponivel = textoIndisponivel.isEmpty() ? MensagemPedidoIndisponivel() : textoIndisponivel;
    if (linha.value(1).toInt() != 1)
        return indisponivel;
    const QString status = linha.value(0).toString();
    if (status != p.status.trimmed() || pedidocarregado::statusFechado(status))
        return indisponivel + QStringLiteral("\r\n") + pedidocarregado::situacaoAtual(p, status);
    if (p.usuario > 0) {
        const QString titular = TitularPedidoEmUso(p.empresa, p.pedido, p.usuario);
        if (!titular.isEmpty())
            return MensagemPedidoEmUso(titular);
    }
    return QString();
}

QString MotivoRecusaMudanca(const ResultadoMudancaStatus &r, int empresa, int pedido, int usuario)
{
    if (r.titular > 0 && r.titular != usuario)
        return MensagemPedidoEmUso(NomeTitularPedido(r.titular).trimmed());
    if (!r.existe)
        return MensagemPedidoIndisponivel();
    return MensagemPedidoIndisponivel() + QStringLiteral("\r\n")
           + pedidocarregado::situacaoAtual(PedidoCarregado{empresa, pedido, QString(), usuario}, r.status);
}

void AlteraPedidoCarregado(const PedidoCarregado &p, const std::function<void()> &escreve)
{
    TControleTransacao::IniciarTransacao(&pedidocarregado::dono);
    try {
        const QString recusa = RecusaPedidoCarregado(p);
        if (!recusa.isEmpty())
            throw EPedidoIndisponivel(recusa);
        escreve();
        TControleTransacao::ConfirmarTransacao(&pedidocarregado::dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&pedidocarregado::dono);
        throw;
    }
}

QString TitularPedidoEmUso(int empresa, int pedido, int usuario)
{
    const int titular = RetornaValor(QStringLiteral("select pvusuparcodalterando from pv where pvempparcod = :0 and "
                                                    "pvcod = :1 and not f_marca_livre(pvusuparcodalterando, "
                                                    "pvempparcod, :2)"),
                                     QVariantList{empresa, pedido, usuario})
                            .toInt();
    return titular > 0 ? NomeTitularPedido(titular).trimmed() : QString();
}

} // namespace kv
