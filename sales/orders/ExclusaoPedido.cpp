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

const int dono = 0;

// Statuses that are not real sales: an order in one of them is never the
// customer's last order.
const char *const sqlUltimoPedido =
    "select coalesce(max(pvcod),0) from pv where pvcliparcod = :0 and pvempparcod = :1 and pvcod <> :2 "
    "and coalesce(pvsta,'') not in ('NC','EX','AP','RJ','RE','EP')";

// The statuses an exclusion leaves alone: invoiced and excluded orders,
// and orders in separation or assembled unless the user may alter them.
QStringList statusQueNaoSeExcluem()
{
    QStringList status{QStringLiteral("FT"), QStringLiteral("EX")};
    if (!ModeloPrivAcaoUsuario::AlteraPedidoMapeado())
        status << QStringLiteral("MP");
    if (!ModeloPrivAcaoUsuario::AlteraPedidoMontado())
        status << QStringLiteral("MT");
    return status;
}

QString motivoRecusa(const kv::ResultadoMudancaStatus &r)
{
    const QString inicio = QStringLiteral("Exclusão Rejeitada. ");
    const QString porStatus = kv::RecusaExclusaoPedido(r.status, false, false);
    if (!porStatus.isEmpty())
        return inicio + porStatus;
    if (r.status == QLatin1String("EX"))
        return inicio + kv::PedidoJaExcluido();
    return inicio + QStringLiteral("Pedido está sendo manipulado pelo usuário :") + kv::NomeTitularPedido(r.titular)
           + QLatin1Char('!');
}

// The caller's list goes and comes back, so it shows the order excluded.
void atualizaLista(const TExclusao &dados)
{
    TDataSource *fonte = dados.Fonte;
    TDataSet *ds = fonte ? fonte->DataSet() : nullptr;
    if (!ds)
        return;
    ds->Close();
    if (ds->AfterScroll)
        ds->AfterScroll(ds);
    if (fonte->OnStateChange)
        fonte->OnStateChange(fonte);
    ds->Open();
}

}  // namespace exclusaopedido

QString ExcluiPedido(int pedido, int empresa, int motivo, const QString &motivoTexto, bool notaCancelada)
{
    QString recusa;
    TControleTransacao::IniciarTransacao(&exclusaopedido::dono);
    try {
        const int cliente = RetornaValor(QStringLiteral("select pvcliparcod from pv where pvcod = :0 and "
                                                        "pvempparcod = :1"),
                                         QVariantList{pedido, empresa})
                                .toInt();
        RetornaValor(QStringLiteral("select cliparcod from cli where cliparcod = :0 for update"), cliente);
        kv::MudancaStatusPedido m;
        m.empresa = empresa;
        m.pedido = pedido;
        m.status = QStringLiteral("EX");
        m.recusados = exclusaopedido::statusQueNaoSeExcluem();
        if (notaCancelada)
            m.recusados.removeAll(QStringLiteral("FT"));
        m.usuario = CodigoUsuario;
        const kv::ResultadoMudancaStatus r = kv::MudaStatusPedido(m);
        if (r.mudou) {
            ExecutaSQL(QStringLiteral("update pv set pvtmecod = :0, pvcbopcod = null, pvacao = :1, pvalthorario = :2, "
                                      "pvaltusuparcod = :3 where pvcod = :4 and pvempparcod = :5"),
                       QVariantList{motivo, QStringLiteral("EXCLUSAO DE PEDIDO - ") + motivoTexto, DataHoraServidor(),
                                    CodigoUsuario, pedido, empresa});
            const int ultimo = RetornaValor(QString::fromLatin1(exclusaopedido::sqlUltimoPedido),
                                            QVariantList{cliente, empresa, pedido})
                                   .toInt();
            ExecutaSQL(QStringLiteral("update cli set cliultpvcod = :0 where cliparcod=:1"),
                       QVariantList{ultimo, cliente});
            TServicoAutorizacaoDesconto::ExcluiAutorizacoesPedido(pedido);
        } else if (r.existe) {
            recusa = exclusaopedido::motivoRecusa(r);
        }
        TControleTransacao::ConfirmarTransacao(&exclusaopedido::dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&exclusaopedido::dono);
        throw;
    }
    return recusa;
}

namespace kv {

void RegistraExclusaoPedido()
{
    const RotinaExclusao rotina{
        [](const TExclusao &d) {
            const QString recusa = ExcluiPedido(d.Codigo, d.EmpresaDocumento, d.Motivo, d.Observacao);
            if (!recusa.isEmpty()) {
                Mensagem(recusa, 8);
                Abort();
            }
        },
        &exclusaopedido::atualizaLista};
    RegistraExclusao(QStringLiteral("formpv"), rotina);
    RegistraExclusao(QStringLiteral("formpvbalcao"), rotina);
}

} // namespace kv
