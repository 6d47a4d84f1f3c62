/*
 * Builds the SQL and bound parameters for the three levels of the orders-for-loading query:
 * routes, the localities of one route, and the orders of one locality. Each level takes the shared
 * FROM text from origem() and a WHERE clause from condicoes(). condicoes() adds the master key
 * first when there is one, then the company, then the screen's filter fragments from fragmentos().
 * totais() wraps that per-order select in a grouping select for the two summary levels, and
 * SqlPedidosCarregamento adds a product filter and the chosen sort.
 */
#include "logistics/loading/ConsultaPedidosCarregamento.h"

#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "logistics/loading/MontagemSql.h"

#include <iterator>

namespace consultapvcar {

using Condicoes = kv::MontagemSql;

// One row per order: its customer, locality and route, the collection type,
// payment term and operation, and the weight and number of its own items.
// Orders without an item of a known product and packaging are left out, as
// the item join always did.
const QString &origem()
{
    // Built once and shared by every statement. Each item's weight is the packaging's uvepesob
    // times the quantity the item attends (pviqtdeate). The packaging is matched on product,
    // packaging code and the order's company.
    static const QString texto = QStringLiteral(
        " from pv join par on pvcliparcod = parcod join tc on pvtccod = tccod join pp on pvppcod = ppcod "
        "join cli on cliparcod = parcod join loc on loccod = cliloccod join rota on rotacod = locrotacod "
        "join opnf on opnfcod = pvopnfcod "
        "join lateral (select sum(uvepesob*pviqtdeate) as peso, count(procod) as qtde_itens from pvi "
        "join pro on procod = pviprocod join uve on uveestprocod = procod and uvessegcod = pviuvessegcod and "
        "uveestempparcod = pvipvempparcod where pvipvcod = pvcod and pvipvempparcod = pvempparcod) itens "
        "on itens.qtde_itens > 0 ");
    // The reference stays valid for the program's lifetime, since it points at the function-local
    // static.
    return texto;
}

// The filter fragments after the company, in the order the screen always
// built them; the route only where asked.
void fragmentos(Condicoes &c, const kv::FiltroPedidosCarregamento &f, bool comRota)
{
    // The index follows the screen's operation choice. Entry 0 is empty, so "Todas" adds no
    // condition.
    static const char *const operacoes[] = {"", " and opnfsta in ('GC','C') ", " and opnfsta in ('GC','G') ",
                                            " and opnfsta in ('G','C') ", " and opnfsta in ('G') ",
                                            " and opnfsta in ('GC') ", " and opnfsta in ('C') "};
    static const char *const status[] = {"", "AA", "AP", "AC", "EX", "FN", "FT", "RE", "RJ"};
    // Zero or out-of-range indices add no condition; for example, operacoes 7 is ignored like 0.
    if (f.operacoes > 0 && f.operacoes < int(std::size(operacoes)))
        c.texto += QLatin1String(operacoes[f.operacoes]);
    c.codigo(QStringLiteral(" and parcod = ? "), f.cliente);
    // For example, status 3 appends " and pvsta in ('AC') ".
    if (f.status > 0 && f.status < int(std::size(status)))
        c.texto += QStringLiteral(" and pvsta in ('") + QLatin1String(status[f.status]) + QStringLiteral("') ");
    if (!f.qualquerData) {
        // The parenthesis opened here closes only in the next fragment, so both calls must stay
        // together and in this order. The launch date is compared from midnight of `de` to
        // 23:59:59 of `ate`.
        c.com(QStringLiteral(" and (Cast(pvdlanc as date) between cast(? as timestamp)"),
              f.de.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        c.com(QStringLiteral(" and cast(? as timestamp)) "), f.ate.toString(QStringLiteral("yyyy-MM-dd 23:59:59")));
    }
    c.codigo(QStringLiteral(" and pvcarcod = ? "), f.carregamento);
    c.codigo(QStringLiteral(" and opnfcod = ? "), f.operacao);
    c.faixaValor(QStringLiteral("pvvt"), f.tipoValor, f.valor1, f.valor2);
    c.codigo(QStringLiteral(" and pvparcod = ? "), f.rca);
    c.codigo(QStringLiteral(" and pvrcaaltparcod = ? "), f.rcaAlternativo);
    // The trimmed nickname is escaped for LIKE and wrapped in '%' so it matches anywhere; a blank
    // nickname adds nothing.
    if (!f.apelido.trimmed().isEmpty())
        c.com(QStringLiteral(" and pv_apelido like ? "), QStringLiteral("%") + EscapaLike(f.apelido.trimmed())
                                                            + QStringLiteral("%"));
    // Any value other than 1 or 2 leaves packaging status unfiltered.
    if (f.embalagens == 1)
        c.texto += QStringLiteral(" and pv_sta_emb = 'O' ");
    else if (f.embalagens == 2)
        c.texto += QStringLiteral(" and pv_sta_emb = 'C' ");
    // The route and locality statements pass true here; the order list passes false.
    if (comRota)
        c.codigo(QStringLiteral(" and rotacod = ? "), f.rota);
}

// The WHERE clause: the master row's key first (parameter 0, bound by the
// caller on each move) when there is one, then the company and the filter.
Condicoes condicoes(const QString &chave, int empresa, const kv::FiltroPedidosCarregamento &f, bool comRota)
{
    Condicoes c;
    c.texto = QStringLiteral(" where ");
    // The key is added first so that it is parameter 0. The 0 given with it is only the initial
    // value, which the caller rebinds on each move of the master row.
    if (!chave.isEmpty())
        c.com(chave + QStringLiteral(" = ? and "), 0);
    c.com(QStringLiteral("pvempparcod = ? "), empresa);
    fragmentos(c, f, comRota);
    return c;
}

// The inner select yields one row per order with its served value, weight and item count. The
// outer select groups those rows by code and description, so qtde_pedidos counts orders, and
// qtde_clientes counts distinct customers among them. Rows are ordered by code.
kv::SqlComParametros totais(const QString &codigo, const QString &descricao, const Condicoes &c)
{
    return {QStringLiteral("select sum(valor) as valor,") + codigo + QLatin1Char(',') + descricao
                + QStringLiteral(",sum(peso) as peso,cast(count(pvcod) as integer) as qtde_pedidos,"
                                 "cast(count(distinct cliparcod) as integer) as qtde_clientes,"
                                 "cast(sum(qtde_itens) as integer) as qtde_itens from (select pvcod,cliparcod,")
                + codigo + QLatin1Char(',') + descricao
                + QStringLiteral(",pvvtate as valor,itens.peso,itens.qtde_itens") + origem() + c.texto
                + QStringLiteral(") pedidos group by ") + codigo + QLatin1Char(',') + descricao
                + QStringLiteral(" order by ") + codigo,
            c.parametros};
}

} // namespace consultapvcar

namespace kv {

SqlComParametros SqlRotasCarregamento(int empresa, const FiltroPedidosCarregamento &filtro)
{
    using namespace consultapvcar;
    // The route level has no master row, so no key and no parameter 0.
    return totais(QStringLiteral("rotacod"), QStringLiteral("rotades"), condicoes(QString(), empresa, filtro, true));
}

SqlComParametros SqlLocalidadesCarregamento(int empresa, const FiltroPedidosCarregamento &filtro)
{
    using namespace consultapvcar;
    // Localities are keyed by their route (locrotacod).
    return totais(QStringLiteral("loccod"), QStringLiteral("locdes"),
                  condicoes(QStringLiteral("locrotacod"), empresa, filtro, true));
}

SqlComParametros SqlPedidosCarregamento(int empresa, const FiltroPedidosCarregamento &filtro)
{
    using namespace consultapvcar;
    // Orders are keyed by the customer's locality. The route filter is left out at this level.
    Condicoes c = condicoes(QStringLiteral("cliloccod"), empresa, filtro, false);
    // Only digits are kept, at most 18. A product with no digits adds no filter.
    const QString produto = SoDigitos(filtro.produto).left(18);
    if (!produto.isEmpty()) {
        // The subquery's parenthesis stays open until the closing text a few lines down, so the
        // optional packaging condition falls inside the same EXISTS.
        c.com(QStringLiteral(" and exists (select 1 from pvi p where p.pvipvcod = pvcod and p.pvipvempparcod = "
                             "pvempparcod and p.pviprocod = ?"),
              produto.toLongLong());
        c.codigo(QStringLiteral(" and p.pviuvessegcod = ?"), filtro.embalagem);
        c.texto += QStringLiteral(") ");
    }
    // Launch time, programmed date and loading stand for the emission,
    // departure and loading choices; "Parceiro" sorts by the seller.
    static const char *const colunas[] = {"pvdlanc", "pvcadhorario", "pvdtprog", "pvparcod", "pvcarcod"};
    // An out-of-range sort choice falls back to the launch time (pvdlanc).
    const int escolha = filtro.ordenacao >= 0 && filtro.ordenacao < int(std::size(colunas)) ? filtro.ordenacao : 0;
    // The trailing pvcod breaks ties, so orders with equal sort values still come back in a fixed
    // order.
    c.texto += QStringLiteral(" order by ") + QLatin1String(colunas[escolha])
               + (filtro.crescente ? QString() : QStringLiteral(" desc")) + QStringLiteral(", pvcod");
    // The seller's name comes from a scalar subquery on par by pvparcod.
    return {QStringLiteral(
                "select pvempparcod,pvsta,pvcod,parcod,pardes,pv_apelido,pvvt,pvvtate,tcdes,pvdlanc,pvdprog,pvcarcod,"
                "pvopnfcod,pvvtatecar,ppcod,ppdes,pvretornofv,parcnpjcpf,parierg,opnfdes,parfan,"
                "cast((select v.pardes from par v where v.parcod = pvparcod) as varchar(254)) as Vendedor,"
                "pvvtate as valor,itens.peso as peso,cast(itens.qtde_itens as integer) as qtde_itens")
                + origem() + c.texto,
            c.parametros};
}

} // namespace kv
