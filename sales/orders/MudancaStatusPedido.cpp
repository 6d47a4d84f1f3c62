#include "sales/orders/MudancaStatusPedido.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/StatusPedido.h"

#include <QVariantList>

namespace mudancastatuspedido {

const int dono = 0;

// A list of status codes as the server reads a text array.
QString arranjoStatus(const QStringList &status)
{
    QStringList textos;
    for (const QString &s : status)
        textos << QLatin1Char('"') + s.trimmed() + QLatin1Char('"');
    return QLatin1Char('{') + textos.join(QLatin1Char(',')) + QLatin1Char('}');
}

}  // namespace mudancastatuspedido

namespace kv {

ResultadoMudancaStatus MudaStatusPedido(const MudancaStatusPedido &m)
{
    using namespace mudancastatuspedido;
    // The order's row is checked and written by this one statement: of two
    // workstations changing it at once, the second waits for the first and
    // is then judged on what the first left.
    const bool marca = m.tomaMarca && m.usuario > 0;
    QString sql = QStringLiteral("update pv set pvsta = :0%1 where pvempparcod = :%2 and pvcod = :%3 and not "
                                 "(coalesce(trim(pvsta),'') = any(cast(:%4 as text[])))")
                      .arg(marca ? QStringLiteral(", pvusuparcodalterando = :1") : QString())
                      .arg(marca ? 2 : 1)
                      .arg(marca ? 3 : 2)
                      .arg(marca ? 4 : 3);
    QVariantList parametros{m.status.trimmed()};
    if (marca)
        parametros << m.usuario;
    parametros << m.empresa << m.pedido << arranjoStatus(m.recusados);
    if (!m.exigidos.isEmpty()) {
        sql += QStringLiteral(" and coalesce(trim(pvsta),'') = any(cast(:%1 as text[]))").arg(parametros.size());
        parametros << arranjoStatus(m.exigidos);
    }
    if (m.recusaBloqueado)
        sql += QStringLiteral(" and coalesce(trim(pvbloq),'N') <> 'S'");
    if (m.usuario > 0) {
        sql += QStringLiteral(" and f_marca_livre(pvusuparcodalterando, pvempparcod, :%1)").arg(parametros.size());
        parametros << m.usuario;
    }
    sql += QStringLiteral(" returning pvcod");

    ResultadoMudancaStatus r;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        r.mudou = ExisteRegistro(sql, parametros);
        if (r.mudou) {
            RecontaReservaProdutos(m.empresa, ProdutosDoPedido(m.empresa, m.pedido));
        } else {
            const QVariantList atual =
                RetornaValor(QStringLiteral("select coalesce(trim(pvsta),''), case when f_usuario_em_sessao("
                                            "pvusuparcodalterando, pvempparcod) then pvusuparcodalterando else 0 end, "
                                            "1 from pv where pvempparcod = :0 and pvcod = :1"),
                             QVariantList{m.empresa, m.pedido})
                    .toList();
            r.existe = atual.value(2).toInt() == 1;
            r.status = atual.value(0).toString();
            r.titular = atual.value(1).toInt();
        }
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
    return r;
}

QString NomeTitularPedido(int titular)
{
    return RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), titular).toString();
}

}  // namespace kv
