/*
 * Performs the actions on a stored basket order that fall outside its save, working through
 * single-value reads and statements on `pv`. `statusGravado` reads the stored status, and the
 * alteration and deletion checks decide from it. Mapping instead checks the status the screen
 * showed and leaves the comparison with the stored status to AlteraPedidoCarregado and
 * MudaStatusPedido. Mapping builds the report address before any write, so a missing report
 * configuration aborts with nothing changed, and it opens the browser only once the change has
 * returned. The three Sql functions only return statement text for the information tabs.
 */
#include "sales/baskets/AcoesPedidoCesta.h"

#include "core/RotinasDesktop.h"
#include "core/RotinasDominio.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "core/Sessao.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/PedidoCarregado.h"

#include <QUrlQuery>
#include <QVariantList>

namespace kv {

namespace acoescesta {

// The stored status is trimmed so that padding in the column cannot break the two-letter
// comparisons the callers make against it.
QString statusGravado(int pedido, int empresa)
{
    return RetornaValor(QStringLiteral("select pvsta from pv where pvcod=:0 and pvempparcod=:1"),
                        QVariantList{pedido, empresa})
        .toString()
        .trimmed();
}

// The clerk holding the mark is named by looking up `par.pardes` for that user code.
QString mensagemEmUso(int outro)
{
    return QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo usuário :")
           + RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), outro).toString()
           + QStringLiteral("!");
}

} // namespace acoescesta

using acoescesta::mensagemEmUso;
using acoescesta::statusGravado;

void AlteraPedidoCesta(int pedido, int empresa, int usuario)
{
    const QString status = statusGravado(pedido, empresa);
    // Any other stored status, including an empty one, is refused before the in-use mark is read
    // or written.
    if (status != QLatin1String("AP") && status != QLatin1String("AA"))
        throw Exception(QStringLiteral("Pedido não pode ser alterado!"));
    // UsuarioAlterando gives the code of the user holding the mark; a positive code other than the
    // caller's means someone else is altering the order.
    const int outro = UsuarioAlterando(QStringLiteral("pedido"), pedido);
    if (outro > 0 && outro != usuario)
        throw Exception(mensagemEmUso(outro));
    // If the caller already holds the mark, nothing is written, so repeating the call for the same
    // user is harmless.
    if (outro == usuario)
        return;
    // The mark is set only where none is: a user who marked it between the
    // read above and here wins, and is named.
    if (!MarcaRegistroEmUso(true, QStringLiteral("pedido"), pedido, usuario)) {
        // The mark attempt failed, so the holder is read again to name the one who won the race.
        // If nobody holds it by now, the generic refusal is raised.
        const int dono = UsuarioAlterando(QStringLiteral("pedido"), pedido);
        if (dono > 0 && dono != usuario)
            throw Exception(mensagemEmUso(dono));
        throw Exception(QStringLiteral("Pedido não pode ser alterado!"));
    }
}

// The order's key pair is the only thing selected, which is all the deletion dialog needs to
// locate the row.
void AbreChavePedidoCesta(TQuery &q, int pedido, int empresa)
{
    // Closing first lets a query already open on another order be pointed at this one; the
    // parameters bind by position, pedido to 0 and empresa to 1.
    q.Close();
    q.SetDatabase(vuzov);
    q.SQL.SetText(QStringLiteral("select pvcod, pvempparcod from pv where pvcod = :0 and pvempparcod = :1"));
    q.Params[0].SetAsInteger(pedido);
    q.Params[1].SetAsInteger(empresa);
    q.Open();
}

QString RecusaExclusaoPedidoCesta(int pedido, int empresa)
{
    // Only "FT" refuses. Every other stored status, including an empty one, gives an empty string,
    // which means the deletion may go ahead.
    if (statusGravado(pedido, empresa) == QLatin1String("FT"))
        return QStringLiteral("Não é permitido excluir pedido já faturado.");
    return QString();
}

// Example: server "srv", port "8080", database "base" and loading 12 give
// "srv:8080/wc_jr/gerar_relatorio?db=base&formato=pdf&relatorio=wc_mapa_sep_pv_balcao&P_CAR=12".
// No scheme is added to the server.
QString EnderecoMapaSeparacaoCesta(int empresa, int carregamento)
{
    const QVariantList conf =
        RetornaValor(QStringLiteral("select coalesce(trim(conf_jasper_ip),''), coalesce(trim(conf_jasper_porta),''), "
                                    "coalesce(trim(conf_jasper_banco),'') from conf where confempparcod = :0"),
                     empresa)
            .toList();
    // QList::value returns an empty QVariant past the end, so a company without a `conf` row
    // yields three empty strings and reaches the error below.
    const QString servidor = conf.value(0).toString(), porta = conf.value(1).toString(),
                  banco = conf.value(2).toString();
    if (servidor.isEmpty() || porta.isEmpty() || banco.isEmpty())
        throw Exception(QStringLiteral("O serviço de relatórios não está configurado para esta empresa (servidor, "
                                       "porta e banco dos relatórios na configuração)."));
    QUrlQuery chaves;
    chaves.addQueryItem(QStringLiteral("db"), banco);
    chaves.addQueryItem(QStringLiteral("formato"), QStringLiteral("pdf"));
    chaves.addQueryItem(QStringLiteral("relatorio"), QStringLiteral("wc_mapa_sep_pv_balcao"));
    chaves.addQueryItem(QStringLiteral("P_CAR"), QString::number(carregamento));
    // FullyEncoded percent-encodes the query values, so a database name with spaces or symbols
    // still forms a valid query string.
    return servidor + QLatin1Char(':') + porta + QStringLiteral("/wc_jr/gerar_relatorio?")
           + chaves.toString(QUrl::FullyEncoded);
}

void MapeiaPedidoCesta(int pedido, int empresa, const QString &statusLido, int usuario)
{
    // Only an approved order, or one already in separation, goes (again)
    // to separation: a quote, an order handed to the station, refused,
    // rejected, held, assembled, invoiced or excluded does not.
    const QString status = statusLido.trimmed();
    // The check is on the status the screen read, trimmed. Whether the stored status still matches
    // is decided inside AlteraPedidoCarregado.
    if (status != QLatin1String("AA") && status != QLatin1String("MP"))
        throw Exception(QStringLiteral("Pedido não pode ser mapeado!"));
    // The coalesce turns an order with no loading into 0, which becomes "P_CAR=0" in the address.
    const int carregamento =
        RetornaValor(QStringLiteral("select coalesce(pvcarcod, 0) from pv where pvcod=:0 and pvempparcod=:1"),
                     QVariantList{pedido, empresa})
            .toInt();
    // The address first: a missing configuration writes nothing.
    const QString endereco = EnderecoMapaSeparacaoCesta(empresa, carregamento);
    // Only EPedidoIndisponivel is reworded as a mapping refusal; every other exception leaves this
    // function unchanged.
    try {
        // Still as the screen showed it and not held by another clerk; the
        // status through the one status change, which recounts what the
        // order reserves.
        AlteraPedidoCarregado(PedidoCarregado{empresa, pedido, status, usuario}, [&] {
            MudancaStatusPedido m;
            m.empresa = empresa;
            m.pedido = pedido;
            m.statusCarregado = status;
            m.status = QStringLiteral("MP");
            m.rotina = RotinaStatusPedido::Mapa;
            m.usuario = usuario;
            const ResultadoMudancaStatus r = MudaStatusPedido(m);
            // Throwing inside the callback is how a refused status change leaves
            // AlteraPedidoCarregado; the catch below prefixes its reason.
            if (!r.mudou)
                throw EPedidoIndisponivel(r.motivo);
            // The acting user and the time are stamped only after the status really changed to
            // "MP".
            ExecutaSQL(QStringLiteral("update pv set pvusuparcod=:0, pvhorarioacao=now() where pvempparcod=:1 and "
                                      "pvcod=:2"),
                       QVariantList{usuario, empresa, pedido});
        });
    } catch (const EPedidoIndisponivel &e) {
        throw Exception(QStringLiteral("Pedido não pode ser mapeado!\r\n") + e.message());
    }
    // This is reached only when the whole change returned without an exception, so a refused
    // mapping never opens the report.
    AbreURL(endereco, QStringLiteral("H"));
}

QString SqlDebitoCreditoVendedor()
{
    // The positions are company, seller and kind (":0", ":1", ":2"), the order the header lists.
    return QStringLiteral("select f_calc_debcred(:0,:1,:2)");
}

QString SqlHistoricoComprasCesta()
{
    // The aliases `nfdemi` and `nfvc` are the column names the result exposes, not the table's.
    // Within a date, the highest invoice number comes first.
    return QStringLiteral(R"(select  nfempparcod,parcod,pardes,nfdtemi as nfdemi, nfnum, nfserie, nfvl as nfvc, nfsta,
  nfopnfcod, opnfdes, opnftopnfcod
from nf join opnf on opnfcod = nfopnfcod
        join par on parcod = nfparcod
where nfparcod = :0
order by nfdtemi desc, nfnum desc)");
}

QString SqlItensNotaCesta()
{
    // The nullif turns a zero quantity into a null unit value instead of a division error. For
    // example, nfivl 30 with nfiqtde 4 gives v_un 7.5.
    return QStringLiteral(R"(select procod,prodes, nfiuveun as nfipuveun, nfiqtde, (nfivl/nullif(nfiqtde,0)) as v_un, nfivl as nfivt
from nfi join pro on procod = nfiprocod
where nfinfparcod=:0 and nfinfnum=:1 and nfinfserie=:2 and nfinfempparcod=:3)");
}

} // namespace kv
