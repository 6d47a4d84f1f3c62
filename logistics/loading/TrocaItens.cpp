/*
 * Keeps the stock arithmetic of an item exchange and writes the exchange. While substitutes are
 * being entered, PendenciasTroca holds the units each one takes, and FiguraEstoque turns the stock
 * read by LeEstoqueSubstituto, less those units, into whole packages. GravaTrocaItens then writes
 * everything in one transaction. It locks the loading's row first, then the orders' rows, then the
 * stock rows, and checks each against what the screen loaded. Only after that does it write the
 * history rows and the items, recount the reservation and recompute the orders' value served.
 */
#include "logistics/loading/TrocaItens.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/PedidoCarregado.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"

#include <QStringList>
#include <QVariantList>

#include <set>

namespace kv {

void PendenciasTroca::Registra(const ChaveSubstituicao &chave, const Decimal &unidades)
{
    // The assignment replaces rather than adds, so entering the same substitution again does not
    // count its units twice.
    m_unidades[chave] = unidades;
}

Decimal PendenciasTroca::Unidades(const ChaveSubstituicao &chave) const
{
    const auto i = m_unidades.find(chave);
    // A substitution never registered yields a default Decimal.
    return i == m_unidades.end() ? Decimal() : i->second;
}

Decimal PendenciasTroca::UnidadesDoProduto(int produto) const
{
    // The sum crosses orders and packagings, since only the substitute product is compared.
    // Entries of product 7 taking 12 and 6 units give 18.
    Decimal total;
    for (const auto &[chave, unidades] : m_unidades)
        if (chave.substituto.produto == produto)
            total += unidades;
    return total;
}

int FiguraEstoque(const Decimal &disponivel, const Decimal &multiplicador, const Decimal &pendentesDoProduto,
                  const Decimal &daPropriaEntrada)
{
    // Units first, packages last: the pending substitutions may be in other
    // packagings of the product.
    const Decimal divisor = multiplicador.sign() > 0 ? multiplicador : Decimal(1);
    // With 100 units available, 30 pending, 12 of this entry and a multiplier of 12, the units are
    // 82 and the result is 6 packages (6.83 truncated).
    const Decimal unidades = disponivel - pendentesDoProduto + daPropriaEntrada;
    // A shortfall, or exactly nothing left, yields 0 packages instead of a negative count.
    if (unidades.sign() <= 0)
        return 0;
    return unidades.divide(divisor, 0, Rounding::TowardZero).toInt();
}

EstoqueSubstituto LeEstoqueSubstituto(int empresa, int produto, int embalagem)
{
    const auto q = AbreConsulta(QStringLiteral("Select uvemult,uveun,") + ExpressaoEstoqueDisponivelUnidades()
                                    + QStringLiteral("from uve join est on uveestempparcod = :0 and uveestprocod = :1 "
                                                     "and uvessegcod = :2 and uveestempparcod = estempparcod and "
                                                     "estprocod = uveestprocod"),
                                QVariantList{empresa, produto, embalagem});
    EstoqueSubstituto e;
    // Without a stock row, existe stays false with a multiplier of 1, so the figure computes on a
    // default availability.
    if (q->IsEmpty())
        return e;
    e.existe = true;
    e.multiplicador = ValorDecimal(q->Fields()[0]->Value());
    e.unidade = q->Fields()[1]->AsString();
    e.disponivel = ValorDecimal(q->Fields()[2]->Value());
    return e;
}

QString QuantidadeMaiorQueDisponivel()
{
    return QStringLiteral("Essa quantidade é maior que a quantidade disponivel.");
}

namespace {

// Locks the stock rows of the substitute products and refuses the whole save
// when one of them no longer holds the units asked.
void reservaConferida(int empresa, const std::vector<SubstitutoTroca> &substitutos)
{
    // Units are summed per product across all packagings and orders, and quantities not above zero
    // are skipped. For one product, 3 packages of 12 and 2 of 6 ask for 48 units.
    std::map<int, Decimal> porProduto;
    for (const SubstitutoTroca &s : substitutos)
        if (s.quantidade > 0)
            porProduto[s.chave.substituto.produto] += Decimal(s.quantidade) * s.multiplicador;
    for (const auto &[produto, unidades] : porProduto) {
        // The map walks products in ascending code, so the stock rows are locked in that order.
        const auto q = AbreConsulta(QStringLiteral("select ") + ExpressaoEstoqueDisponivelUnidades()
                                        + QStringLiteral("from est where estprocod = :0 and estempparcod = :1 for update"),
                                    QVariantList{produto, empresa});
        // A missing stock row counts as a shortfall. The throw lands in GravaTrocaItens, which
        // rolls back everything written so far.
        if (q->IsEmpty() || ValorDecimal(q->Fields()[0]->Value()) < unidades)
            throw Exception(QuantidadeMaiorQueDisponivel());
    }
}

// The order's history gets its one 'TROCADO' row, in the status it is in.
void registraTroca(int empresa, int usuario, int pedido)
{
    // The order's row is locked before its history is read. Its tc and pp codes and its own status
    // feed the history row.
    const QVariantList pv = RetornaValor(QStringLiteral("select pvtccod, pvppcod, pvsta from pv where pvcod = :0 and "
                                                        "pvempparcod = :1 for update"),
                                         QVariantList{pedido, empresa})
                                .toList();
    // GravaTrocaItens calls this once per substitute, so this check keeps one 'TROCADO' row per
    // order however many substitutes it has.
    if (ExisteRegistro(QStringLiteral("select 1 from pvs where pvspvempparcod = :0 and pvspvcod = :1 and pvsobs = "
                                      "'TROCADO'"),
                       QVariantList{empresa, pedido}))
        return;
    // The status comes from the newest history row. When the order has no history, it falls back
    // to the order's own status.
    QString status = RetornaValor(QStringLiteral("select pvspvsta from pvs where pvspvempparcod = :0 and pvspvcod = :1 "
                                                 "order by pvsdhi desc limit 1"),
                                  QVariantList{empresa, pedido})
                         .toString()
                         .trimmed();
    if (status.isEmpty())
        status = pv.value(2).toString().trimmed();
    // The same status is passed as before and after, so the exchange leaves the order's status
    // unchanged.
    RegistraStatusPedido(empresa, pedido, status, status, QStringLiteral("TROCADO"), usuario, pv.value(0).toInt(),
                         pv.value(1).toInt());
}

void gravaItem(int empresa, const SubstitutoTroca &s, const std::set<ItemPedidoTroca> &itensCarregamento)
{
    const ItemPedidoTroca &novo = s.chave.substituto;
    // The lookup matches order, product and packaging exactly. The same product in another
    // packaging gets a new line.
    if (itensCarregamento.count(novo)) {
        // One line grows, the order's first of that product and packaging:
        // an order may hold two.
        kv::ExecutaComValores(QStringLiteral("update pvi set pviqtde = coalesce(pviqtde,0) + :0, pviqtdeate = coalesce(pviqtdeate,0) "
                               "+ :1, pviqtdeatecar = coalesce(pviqtdeatecar,0) + :2, pviqtdest = coalesce(pviqtdest,0) "
                               "+ :3 where pvipvempparcod = :4 and pvipvcod = :5 and pviseq = (select min(pviseq) from pvi "
                               "where pvipvempparcod = :6 and pvipvcod = :7 and pviprocod = :8 and pviuvessegcod = :9)"),
                QVariantList{s.quantidade, s.quantidade, s.quantidade, s.quantidade, empresa, novo.pedido, empresa,
                             novo.pedido, novo.produto, novo.embalagem});
        return;
    }
    // The columns are named: the new item copies the replaced one's prices,
    // costs and commissions and keeps its ordered quantity in pviqtdest.
    const qint64 linhas = kv::ExecutaComValores(
        QStringLiteral(
            "insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviuveun, pviuvemult, pviqtde, "
            "pviqtdeate, pviqtdeatecar, pvivv, pvivvate, pvivcre, pvivcfi, pvivcme, pvivcmf, pvivccb, pviavperccom, "
            "pviavvcom, pviestperccom, pviestvcom, pviforperccom, pviforvcom, pvicrceperccom, pvicrcepercdesc, "
            "pvicrcepercded, pvivtab, pvi_qtde_bon, pvi_val_vendido, pvi_cesta_id, pvicrtcperccom, pvicrtcpercdesc, "
            "pvicrtcpercded, pviqtdeatecar_backup, pviprocodst, pviuvessegcodst, pviqtdest) "
            "select pvipvempparcod, pvipvcod, :0, :1, :2, :3, :4, :5, :6, pvivv, pvivvate, pvivcre, pvivcfi, pvivcme, "
            "pvivcmf, pvivccb, pviavperccom, pviavvcom, pviestperccom, pviestvcom, pviforperccom, pviforvcom, "
            "pvicrceperccom, pvicrcepercdesc, pvicrcepercded, pvivtab, pvi_qtde_bon, pvi_val_vendido, pvi_cesta_id, "
            "pvicrtcperccom, pvicrtcpercdesc, pvicrtcpercded, pviqtdeatecar_backup, pviprocod, pviuvessegcod, pviqtde "
            "from pvi where pvipvempparcod = :7 and pvipvcod = :8 and pviprocod = :9 and pviuvessegcod = :10 limit 1"),
        QVariantList{novo.produto, novo.embalagem, s.unidade.left(10),
                     s.multiplicador.toString(0, Rounding::TowardZero), s.quantidade, s.quantidade, s.quantidade,
                     empresa, novo.pedido, s.chave.produtoSubstituido, s.chave.embalagemSubstituida});
    // The new line copies from one row of the replaced item (limit 1). No row copied means that
    // item was deleted since the screen loaded, and the throw undoes the whole save.
    if (linhas != 1)
        throw Exception(QStringLiteral("O item substituído do pedido %1 não existe mais.").arg(novo.pedido));
}

} // namespace

void GravaTrocaItens(int empresa, int usuario, const CarregamentoTroca &carregado,
                     const std::vector<SubstitutoTroca> &substitutos,
                     const std::set<ItemPedidoTroca> &itensCarregamento, const QList<int> &produtosCarregamento,
                     const void *dono)
{
    const int carregamento = carregado.codigo;
    // Any throw inside the try rolls back the transaction owned by `dono` and is rethrown to the
    // screen.
    TControleTransacao::IniciarTransacao(dono);
    try {
        // The loading's row first, as the loading screens take it, and read
        // under its lock: one invoiced or taken out of separation at another
        // workstation since the screen loaded it is no longer exchanged.
        const QVariantList car =
            RetornaValor(QStringLiteral("select coalesce(trim(carsta),''), 1, exists (select 1 from cars where "
                                        "carscarcod = carcod and carscarempparcod = carempparcod and carscarsta = "
                                        "'FT') from car where carcod = :0 and carempparcod = :1 for update"),
                         QVariantList{carregamento, empresa})
                .toList();
        // The constant 1 tells a found row from none: without a row there is nothing at index 1
        // and it reads 0. The status is compared trimmed on both sides. An 'FT' row in cars
        // refuses the loading whatever its status, and an empty status is shown as "-".
        if (car.value(1).toInt() != 1 || car.value(0).toString() != carregado.status.trimmed()
            || car.value(2).toBool())
            throw Exception(QStringLiteral("O carregamento %1 não está mais disponível para troca de itens. "
                                           "Situação atual: %2.")
                                .arg(carregamento)
                                .arg(car.value(0).toString().isEmpty() ? QStringLiteral("-")
                                                                        : car.value(0).toString()));
        // The orders' rows before the stock's, in code order, as every save
        // and status change of an order takes them: no two of them wait for
        // each other in a circle. Each must still be as the screen loaded
        // it, and not open at another user's screen.
        std::set<int> pedidos;
        // The set removes duplicate orders and sorts them, which gives the ascending lock order.
        for (const SubstitutoTroca &s : substitutos)
            pedidos.insert(s.chave.substituto.pedido);
        for (const int p : pedidos) {
            // An order absent from the loaded map is checked against an empty status.
            const auto loaded = carregado.statusPedidos.find(p);
            const QString recusa = RecusaPedidoCarregado(PedidoCarregado{
                empresa, p, loaded == carregado.statusPedidos.end() ? QString() : loaded->second, usuario});
            if (!recusa.isEmpty())
                throw EPedidoIndisponivel(QStringLiteral("Pedido %1: ").arg(p) + recusa);
        }
        // Stock is checked only after every order is locked and accepted, and before anything is
        // written.
        reservaConferida(empresa, substitutos);
        std::vector<int> reservados;
        for (const SubstitutoTroca &s : substitutos) {
            registraTroca(empresa, usuario, s.chave.substituto.pedido);
            gravaItem(empresa, s, itensCarregamento);
            // The products collected here are only those of the substitutes. The replaced
            // products' reservation is not recounted.
            reservados.push_back(s.chave.substituto.produto);
        }
        // The substitutes' reservation at its recount, as every order save
        // leaves it: an order whose operation moves the accounting stock
        // only reserves nothing, whatever it was given.
        RecontaReservaProdutos(empresa, UneProdutos(reservados, {}));
        // The codes become a PostgreSQL array literal such as {3,8,15}. An empty list gives {},
        // which matches no item, so no order is updated.
        QStringList produtos;
        for (const int p : produtosCarregamento)
            produtos << QString::number(p);
        // The value served in the loading is recomputed over all of the order's items, not only
        // the exchanged ones, as price times loaded quantity.
        kv::ExecutaComValores(QStringLiteral("update pv set pvvtatecar = (select sum(pvivvate * pviqtdeatecar) from pvi where "
                               "pvipvcod = pvcod and pvipvempparcod = pvempparcod) where pvempparcod = :0 and pvcarcod "
                               "= :1 and exists (select 1 from pvi where pvipvcod = pvcod and pvipvempparcod = "
                               "pvempparcod and pviprocod = any(cast(:2 as integer[])))"),
                QVariantList{empresa, carregamento, QLatin1Char('{') + produtos.join(QLatin1Char(',')) + QLatin1Char('}')});
        // The commit comes only after the last write, so a throw at any step leaves nothing of the
        // exchange.
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace kv
