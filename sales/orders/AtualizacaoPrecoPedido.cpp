/*
 * Lists orders and their products for a price update, then reprices the chosen orders from the
 * customers' price books. MontaPedidosAtuPrecPed and MontaProdutosAtuPrecPed fill a caller's query
 * with the open orders under a filter and with the products in a set of orders.
 * AtualizaPrecosPedidos runs atualizaPedido for each order inside one transaction: it locks the
 * order, writes each item's new price and the order's new total, and logs every step through the
 * callback. Orders being edited by another user and items without a price are left as they are.
 */
#include "sales/orders/AtualizacaoPrecoPedido.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/PedidoCarregado.h"
#include "sales/orders/PrecoPedido.h"
#include "sales/orders/RotinasPedido.h"

#include <QStringList>
#include <QVariantList>

#include <utility>
#include <vector>

namespace {

// Integer arrays are bound as their text form.
QString listaInteiros(const QList<int> &codigos)
{
    // {3, 7} becomes "{3,7}" and an empty list "{}", which the statement casts to an integer
    // array.
    QStringList partes;
    for (int c : codigos)
        partes << QString::number(c);
    return QLatin1Char('{') + partes.join(QLatin1Char(',')) + QLatin1Char('}');
}

void ligaParametros(TQuery &q, const QString &sql, const QVariantList &valores)
{
    q.Close();
    q.SQL.SetText(sql);
    // Values are bound by position, so their order must follow the order of the statement's
    // parameters.
    for (int i = 0; i < valores.size(); ++i)
        q.Params[i].SetValue(valores.at(i));
}

// The description of an item's packaging: segment, brand and sub-segment. An
// item whose product lacks one of them is still listed and priced, so the
// names are joined from outer joins.
const char *const descricaoItem =
    "cast(coalesce(segdes,'')||' '||coalesce(marcasdes,'')||' '||coalesce(ssegdes,'') as varchar(254))";

} // namespace

namespace kv {

// An empty text means no filter; any other text that is not a whole number becomes -1 instead of
// being dropped, so "12a" still filters, by -1.
std::optional<qlonglong> CodigoFiltroAtuPrecPed(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok ? n : -1;
}

void MontaPedidosAtuPrecPed(TQuery &q, const FiltroAtuPrecPed &filtro)
{
    QString sql = QStringLiteral(
        "select pvcod,cli.parcod,cli.pardes,cast(pvdlanc as date) as pvdlanc, cast(pvdprog as date )as pvdprog,"
        "pvvt,tccod,tcdes,ppcod,ppdes,ven.parcod,ven.pardes,pvppcod,pvparcod "
        "from pv join par cli on pvcliparcod = cli.parcod and pvempparcod = :emp "
        "join par ven on pvparcod = ven.parcod "
        "join tc on tccod = pvtccod "
        "join pp on ppcod = pvppcod  and pvsta in ('AA','MP','FN') ");
    // The company comes first because ":emp" is the first parameter; each set filter then adds its
    // condition and value in the array's order, and the dates come last, keeping text and values
    // in step.
    QVariantList valores{CodigoEmpresa};
    const std::pair<const std::optional<qlonglong> *, const char *> condicoes[] = {
        {&filtro.cliente, "and pvcliparcod = :cli "}, {&filtro.plano, "and pvppcod     = :pp "},
        {&filtro.rca, "and pvparcod    = :rca "},      {&filtro.cobranca, "and pvtccod     = :tc "},
        {&filtro.operacao, "and pvopnfcod   = :opnf "}, {&filtro.carregamento, "and pvcarcod    = :car "}};
    for (const auto &[valor, condicao] : condicoes)
        if (valor->has_value()) {
            sql += QString::fromLatin1(condicao);
            valores << **valor;
        }
    // qualquerData skips the date range; otherwise the range applies to the scheduled date or the
    // entry date, inclusive at both ends and compared as dates.
    if (!filtro.qualquerData) {
        sql += filtro.porProgramacao ? QStringLiteral("and (cast(pvdprog as date) between :dti and :dtf)")
                                     : QStringLiteral("and (cast(pvdlanc as date) between :dti and :dtf)");
        valores << filtro.inicio << filtro.fim;
    }
    ligaParametros(q, sql, valores);
}

// One row per product and description over the given orders: valor sums the item values and
// qtde_pedidos counts the item rows, so rows of 30 and 50 give valor 80, a count of 2 and
// valor_medio 40. Each group has at least one row, so the divisor is never 0.
void MontaProdutosAtuPrecPed(TQuery &q, const QList<int> &pedidos)
{
    const QString sql =
        QStringLiteral("select pviprocod,prodes,valor,qtde_pedidos,valor/qtde_pedidos as valor_medio from ( "
                       "select distinct pviprocod,") +
        QString::fromLatin1(descricaoItem) +
        QStringLiteral(" as prodes, sum(pvivv) as valor,count(pvcod) as qtde_pedidos "
                       "from pv join tc on tccod = pvtccod join pp on ppcod = pvppcod and pvsta in ('AA','MP','FN') "
                       "join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod and pvempparcod = :emp "
                       "join pro on procod = pviprocod "
                       "left join seg on prosegcod=segcod "
                       "left join marcas on promarcascod=marcascod "
                       "left join uve on procod=uveestprocod and uveestempparcod = pvempparcod "
                       "and pviuvessegcod = uvessegcod "
                       "left join sseg on uvessegcod=ssegcod "
                       "where pvcod = any(cast(:pedidos as integer[])) group by 1,2 ) as t");
    ligaParametros(q, sql, {CodigoEmpresa, listaInteiros(pedidos)});
}

namespace {

struct ItemRepreco {
    int cliente = 0, plano = 0, rca = 0, cobranca = 0, produto = 0, embalagem = 0, linha = 0;
    QString canal, descricao;
    Decimal servido, valor;
};

// Each row carries the order's customer, channel, plan, representative and collection type beside
// the item's served quantity and value, in item sequence; an order with no items yields an empty
// list.
std::vector<ItemRepreco> itensDoPedido(int pedido)
{
    const auto q = AbreConsulta(
        QStringLiteral("select pvcliparcod, pvca, pvppcod, pvparcod, pvtccod, pviqtdeate, pvivvate, pviprocod, "
                       "pviuvessegcod, pviseq, ") +
            QString::fromLatin1(descricaoItem) +
            QStringLiteral(" as prodes from pv join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod "
                           "join pro on procod = pviprocod "
                           "left join seg on prosegcod = segcod "
                           "left join marcas on promarcascod = marcascod "
                           "left join uve on uveestprocod = procod and uveestempparcod = pvempparcod "
                           "and uvessegcod = pviuvessegcod "
                           "left join sseg on ssegcod = pviuvessegcod "
                           "where pvcod = :0 and pvempparcod = :1 order by pviseq, pviprocod, pviuvessegcod"),
        QVariantList{pedido, CodigoEmpresa});
    std::vector<ItemRepreco> itens;
    for (; !q->Eof(); q->Next()) {
        ItemRepreco i;
        i.cliente = q->FieldByName(QStringLiteral("pvcliparcod"))->AsInteger();
        i.canal = q->FieldByName(QStringLiteral("pvca"))->AsString().trimmed();
        i.plano = q->FieldByName(QStringLiteral("pvppcod"))->AsInteger();
        i.rca = q->FieldByName(QStringLiteral("pvparcod"))->AsInteger();
        i.cobranca = q->FieldByName(QStringLiteral("pvtccod"))->AsInteger();
        i.servido = q->FieldByName(QStringLiteral("pviqtdeate"))->AsDecimal();
        i.valor = q->FieldByName(QStringLiteral("pvivvate"))->AsDecimal();
        i.produto = q->FieldByName(QStringLiteral("pviprocod"))->AsInteger();
        i.embalagem = q->FieldByName(QStringLiteral("pviuvessegcod"))->AsInteger();
        i.linha = q->FieldByName(QStringLiteral("pviseq"))->AsInteger();
        i.descricao = q->FieldByName(QStringLiteral("prodes"))->AsString();
        itens.push_back(std::move(i));
    }
    return itens;
}

// Returns how many items were left as they were, for want of a price.
int atualizaPedido(int pedido, const std::function<void(const QString &)> &log)
{
    // The order is held from here to the commit, so an order screen saving
    // it meanwhile waits, and the total is made from the quantities written
    // by whoever came first. One invoiced or excluded since the selection is
    // not touched.
    if (!ExisteRegistro(QStringLiteral("select pvcod from pv where pvempparcod = :0 and pvcod = :1 "
                                       "and pvsta in ('AA','MP','FN') for update"),
                        QVariantList{CodigoEmpresa, pedido}))
        return 0;
    // One open at another clerk's screen is his: his save would write his
    // prices back over these. It is left out, and the log says who has it.
    const QString titular = TitularPedidoEmUso(CodigoEmpresa, pedido, CodigoUsuario);
    if (!titular.isEmpty()) {
        log(QStringLiteral("Pedido ") + QString::number(pedido)
            + QStringLiteral(" não atualizado: está sendo alterado pelo usuário ") + titular + QLatin1Char('.'));
        log(QString(76, QLatin1Char('-')));
        return 0;
    }
    log(QStringLiteral("Atualizando pedido: ") + QString::number(pedido));
    Decimal total;
    int semPreco = 0;
    // The customer, channel and plan are the order's: its book and column
    // are looked up once.
    int cliente = -1, plano = -1, livro = 0, coluna = 0;
    for (const ItemRepreco &item : itensDoPedido(pedido)) {
        log(QStringLiteral("produto: ") + QString::number(item.produto) + QStringLiteral(" - ") + item.descricao);
        if (item.cliente != cliente || item.plano != plano) {
            cliente = item.cliente;
            plano = item.plano;
            livro = RetornaValor(QStringLiteral("select f_livro_do_cliente(:0)"), cliente).toInt();
            coluna = ColunaPrecoPlano(cliente, plano);
        }
        // The new telemarketing orders are priced as telemarketing.
        const QString canal = item.canal == QLatin1String("TP") || item.canal == QLatin1String("TA")
                                  ? QStringLiteral("TL")
                                  : item.canal;
        // PrecoItemPedido returns no value when the book has no price for this packaging.
        const std::optional<Decimal> preco = PrecoItemPedido(canal, cliente, livro, true, item.rca, plano,
                                                             item.embalagem, item.produto, coluna, item.cobranca);
        if (!preco) {
            // No price in the book is not a price of 0: the item keeps its
            // value, and the order's total counts it as it is.
            log(QStringLiteral("sem preço no livro: item não reprecificado, mantido em ")
                + item.valor.format(u"#,##0.00"));
            // The kept value still enters the total: 2 served at 1.10 adds 2.20.
            total += item.servido.multiply(item.valor, Decimal::Scale, Rounding::HalfEven);
            ++semPreco;
            continue;
        }
        log(QStringLiteral("preço: ") + preco->format(u"#,##0.00"));
        // Only the served quantity counts. Each product is taken at full Decimal scale, half to
        // even, and the sum is rounded to 4 places once at the end: 3 × 2.125 = 6.375 plus 2.20
        // gives 8.5750.
        total += item.servido.multiply(*preco, Decimal::Scale, Rounding::HalfEven);
        const QVariant p = preco->toVariant();
        // The sale, served and sold values all take the new price, and the item is found by its
        // sequence in the order.
        ExecutaSQL(QStringLiteral("update pvi set pvivv = :0, pvivvate = :1, pvi_val_vendido = :2 "
                                  "where pvipvempparcod = :3 and pvipvcod = :4 and pviseq = :5"),
                   QVariantList{p, p, p, CodigoEmpresa, pedido, item.linha});
    }
    total = total.round(4, Rounding::HalfEven);
    log(QStringLiteral("preço final do pedido: ") + total.format(u"#,##0.00"));
    const QVariant t = total.toVariant();
    // All three total columns of the order take the same sum.
    ExecutaSQL(QStringLiteral("update pv set pvvt = :0, pvvtate = :1, pvvtatecar = :2 "
                              "where pvempparcod = :3 and pvcod = :4"),
               QVariantList{t, t, t, CodigoEmpresa, pedido});
    log(QString(76, QLatin1Char('-')));
    return semPreco;
}

} // namespace

// All orders share one transaction: the row locks taken in atualizaPedido last until the commit,
// and any exception undoes every order updated so far before it is rethrown. The result is the
// number of unpriced items across all orders.
int AtualizaPrecosPedidos(const QList<int> &pedidos, const std::function<void(const QString &)> &log)
{
    // The static's address is the token that names this routine as the transaction's owner in
    // TControleTransacao.
    static const char dono = 0;
    int semPreco = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        for (int pedido : pedidos)
            semPreco += atualizaPedido(pedido, log);
        TControleTransacao::ConfirmarTransacao(&dono);
        return semPreco;
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

} // namespace kv
