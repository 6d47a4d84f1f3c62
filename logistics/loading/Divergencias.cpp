#include "logistics/loading/Divergencias.h"

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/MudancaStatusPedido.h"

#include <QStringList>

namespace kv {

QString MensagemLotesDivergentes(const QList<ItemLotes> &itens)
{
    const auto numero = [](const Decimal &d) { return d.format(u"#,##0.00"); };
    QString mensagem;
    for (const ItemLotes &i : itens) {
        if (i.qtde == i.lotes)
            continue;
        mensagem += QStringLiteral("\r\nProduto :") + i.descricao + QStringLiteral("\r\nQtde    :") + numero(i.qtde)
                    + QStringLiteral("\r\nLotes   :") + numero(i.lotes);
    }
    return mensagem;
}

QList<int> ConcluiDivergenciaCarregamento(int carregamento, int empresa, const QList<int> &produtos)
{
    if (!produtos.isEmpty()) {
        QStringList codigos;
        for (int p : produtos)
            codigos << QString::number(p);
        ExecutaSQL(QStringLiteral("update pv set pvvltotalatecar = (select coalesce(sum(f_arredonda(pvivlven * "
                                  "pviqtdeatecar, 2)),0) from pvi where pvipvcod = pvcod and pvipvempparcod = "
                                  "pvempparcod) where pvcarcod = :0 and pvempparcod = :1 and exists (select 1 from pvi "
                                  "where pvipvcod = pvcod and pvipvempparcod = pvempparcod and pviprocod = any(cast(:2 "
                                  "as integer[])))"),
                   QVariantList{carregamento, empresa, QLatin1Char('{') + codigos.join(QLatin1Char(',')) + QLatin1Char('}')});
    }
    auto q = AbreConsulta(QStringLiteral("select pvcod from pv where pvcarcod = :0 and pvempparcod = :1 and pvsta not in "
                                         "('AP','EX','FT','FN') and (select coalesce(sum(pviqtdeatecar),0) from pvi where "
                                         "pvipvcod = pvcod and pvipvempparcod = pvempparcod) <= 0 order by pvcod"),
                          QVariantList{carregamento, empresa});
    QList<int> pedidos;
    for (; !q->Eof(); q->Next())
        pedidos << q->FieldByName(QStringLiteral("pvcod"))->AsInteger();
    QList<int> retirados;
    for (int pedido : pedidos) {
        MudancaStatusPedido m;
        m.empresa = empresa;
        m.pedido = pedido;
        m.status = QStringLiteral("AP");
        m.recusados = QStringList{QStringLiteral("AP"), QStringLiteral("EX"), QStringLiteral("FT"), QStringLiteral("FN")};
        if (!MudaStatusPedido(m).mudou)
            continue;
        ExecutaSQL(QStringLiteral("update pv set pvcarcodorig = pvcarcod, pvcarcod = 0, pvobsmapa = coalesce(pvobsmapa, "
                                  "'') || :0 where pvcod = :1 and pvempparcod = :2"),
                   QVariantList{QStringLiteral("- Pedido removido automaticamente do carregamento pela rotina de "
                                               "lançamento de divergência."),
                                pedido, empresa});
        retirados << pedido;
    }
    return retirados;
}

} // namespace kv
