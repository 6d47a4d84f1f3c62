#include "sales/orders/EstornoPedido.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/PedidoCarregado.h"

#include <QStringList>
#include <QVariantList>

namespace kv {

// Order codes repeat across companies (each company numbers its retail
// orders), so every statement keys the order by its company as well.
QString SQLBuscaEstornoPedido(int empresa)
{
    return QStringLiteral(
               "select pvcod as Código, pardes as Cliente, pvvt as Valor from pv join par on pvcliparcod = parcod "
               "where pvempparcod = %1 and (pardes like :0) and (pvsta not in ('FT','AP','NC','EX')) and not exists "
               "(select 1 from pvs where pvspvempparcod = pvempparcod and pvspvcod = pvcod and pvspvsta='FT') "
               "order by pardes")
        .arg(empresa);
}

QString SQLPedidoEstorno(int empresa)
{
    return QStringLiteral("select pvcod ,pardes , pvsta ,pvvt,pvempparcod  from par join pv  on pvcliparcod = parcod "
                          "and pvcod =:0 and pvempparcod = %1")
        .arg(empresa);
}

QString EstornaPedido(int empresa, int pedido, const QString &statusCarregado, const void *dono)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        // Invoicing, exclusion and another user's change take the same row:
        // whichever comes second sees the other's result.
        MudancaStatusPedido m;
        m.empresa = empresa;
        m.pedido = pedido;
        // Only the order as the screen showed it: one the cash desk, the
        // station or a loading took meanwhile is theirs, and so is one on
        // a loading or at the station when it was shown.
        m.statusCarregado = statusCarregado;
        m.status = QStringLiteral("AP");
        m.rotina = RotinaStatusPedido::Estorno;
        m.usuario = CodigoUsuario;
        const ResultadoMudancaStatus r = MudaStatusPedido(m);
        QString recusa;
        if (r.mudou)
            ExecutaSQL(QStringLiteral("delete from pvs where pvspvempparcod =:0 and pvspvcod =:1 and (pvspvsta not in "
                                      "('AP','NC','FT')) and ((select pvsta from pv where pvcod=pvspvcod and "
                                      "pvempparcod=pvspvempparcod)<>'FT')"),
                       QVariantList{empresa, pedido});
        else
            recusa = QStringLiteral("O pedido não foi estornado: ")
                     + (r.status == QLatin1String("FT")   ? QStringLiteral("ele foi faturado.")
                        : r.status == QLatin1String("EX") ? QStringLiteral("ele foi excluído.")
                        : !r.existe ? QStringLiteral("ele não existe mais.")
                        : r.recusa == RecusaStatusPedido::EmUso
                            ? QStringLiteral("ele está sendo alterado pelo usuário :") + NomeTitularPedido(r.titular)
                                  + QLatin1Char('!')
                            : r.motivo);
        TControleTransacao::ConfirmarTransacao(dono);
        return recusa;
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace kv
