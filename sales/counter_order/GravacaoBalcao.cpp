#include "sales/counter_order/GravacaoBalcao.h"

#include "core/NumeracaoCarregamento.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"

#include <QVariantList>

namespace kv {

QString RecusaValoresPedidoBalcao(const std::vector<ItemAtendimento> &itens, const Decimal &desconto,
                                  const Decimal &valorTabela)
{
    for (const ItemAtendimento &i : itens) {
        const QString linha = QStringLiteral("Produto %1: ").arg(i.produto);
        if (i.quantidade <= Decimal())
            return linha + QStringLiteral("A quantidade deve ser maior que zero!");
        if (i.valorVenda < Decimal())
            return linha + QStringLiteral("Informe o valor ou o desconto do produto.");
    }
    if (desconto < Decimal() || (desconto > Decimal() && desconto >= valorTabela))
        return QStringLiteral("Só é possível conceder um desconto menor que o valor do pedido");
    return QString();
}

int CriaCarregamentoBalcao(int pedido, int empresa, const QString &canal, const QString &alvo)
{
    if (canal.trimmed() != QLatin1String("BL") || alvo.trimmed() != QLatin1String("AA") || pedido <= 0)
        return 0;
    static const int dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // The company's numbering lock first, then the order's row: the
        // loading screens take them in this order too.
        const int numero = ProximoNumeroCarregamento(empresa);
        const int atual = RetornaValor(QStringLiteral("select coalesce(pvcarcod,0) from pv where pvcod = :0 and "
                                                      "pvempparcod = :1 for update"),
                                       QVariantList{pedido, empresa})
                              .toInt();
        int carregamento = 0;
        if (atual <= 0) {
            carregamento = RetornaValor(QStringLiteral(R"(insert into car (carcadusuparcod, carcadhorario, caracao,
  carempparcod, carcod, carsta, cartmecod, cartf, carparcod, carveicod, carmotparcod, car_conf_cega_liberado,
  carobs, carnum)
values (:0, now(), 'CARREGAMENTO VIA PEDIDO BALCAO', :1, nextval('car_carcod_seq'), 'MT', null, 'F', null, null,
  null, 'N', 'Carregamento Balcão', :2)
returning carcod)"),
                                        QVariantList{FuncionarioUsuario(), empresa, numero})
                               .toInt();
            ExecutaSQL(QStringLiteral("update pv set pvcarcod=:0 where pvcod=:1 and pvempparcod=:2"),
                       QVariantList{carregamento, pedido, empresa});
        }
        TControleTransacao::ConfirmarTransacao(&dono);
        return carregamento;
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

QString EnviaParaSeparacao(int pedido, int empresa, const QString &alvo, bool editando)
{
    if (editando)
        return QStringLiteral("É necessário gravar os dados antes de imprimir.");
    if (pedido <= 0)
        return QStringLiteral("Busque um pedido!");
    const QVariantList gravado =
        RetornaValor(QStringLiteral("select pvsta, pvbloq from pv where pvcod = :0 and pvempparcod = :1"),
                     QVariantList{pedido, empresa})
            .toList();
    const QString status = gravado.value(0).toString().trimmed();
    const QString a = alvo.trimmed();
    if (a == QLatin1String("CX") || status == QLatin1String("CX"))
        return QStringLiteral("Pedido já está no caixa!");
    if (gravado.value(1).toString().trimmed() == QLatin1String("S"))
        return QStringLiteral("Pedido pendente de autorização de desconto!");
    for (const QString &s : {a, status})
        if (s == QLatin1String("AP") || s == QLatin1String("FT") || s == QLatin1String("AB"))
            return QString();
    // Decided by its row: an order invoiced, excluded, blocked or taken to
    // the cash desk in the meantime stays as the other workstation left it.
    ExecutaSQL(QStringLiteral(R"(update pv set pvaltusuparcod=:0,pvalthorario=now(),pvsta='MP'
where pvcod=:1 and pvempparcod=:2 and coalesce(pvsta,'') not in ('AP','FT','AB','CX','EX','MT')
  and coalesce(pvbloq,'N') <> 'S')"),
               QVariantList{FuncionarioUsuario(), pedido, empresa});
    return QString();
}

} // namespace kv
