/*
 * Keeps the stock reservations of sales orders in step with their items. Lists keyed by product
 * and packaging segment remember, before an edit, the reserved units (served quantity times
 * multiplier), the item quantities and prices, and the available amounts. MemorizaReservaPedido
 * fills the reservation list that AtualizaReservaEstoquePedido later compares with the saved
 * lines, moving est.estqtderes by the difference through one relative update. Available amounts
 * are counted in units and turned back into packages by PacotesDasUnidades, truncating toward
 * zero. AtendimentoEstoque loads the free units of a set of products once and then serves lines or
 * baskets against them, so each later call for a product sees what earlier calls took.
 */
#include "sales/orders/ReservaEstoque.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/RotinasPedido.h"

#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <numeric>

namespace reservaestoque {

// One line of the item dataset, read without moving its cursor (moving would
// run the screen's scroll handlers).
struct Linha {
    const TDataSet *q;
    int registro;
    // Records are addressed by number, from 1 up to RecordCount, as paraCadaLinha passes them.
    QVariant valor(const char *campo) const { return q->ValueAt(registro, q->FieldByName(QString::fromLatin1(campo))); }
    int inteiro(const char *campo) const { return valor(campo).toInt(); }
    kv::Decimal decimal(const char *campo) const { return kv::ValorDecimal(valor(campo)); }
};

// Calls f once per record in dataset order, from record 1 through RecordCount; an empty dataset
// calls nothing.
template <class F> void paraCadaLinha(TDataSource *itens, F &&f)
{
    const TDataSet *q = itens->DataSet();
    for (int r = 1; r <= q->RecordCount(); ++r)
        f(Linha{q, r});
}

// Works for any list whose items have produto and segmento. Returns a pointer into lista.itens, or
// nullptr when no entry matches both; an insert into the vector can invalidate that pointer.
template <class Lista> auto *procura(Lista &lista, int produto, int segmento)
{
    const auto it = std::find_if(lista.itens.begin(), lista.itens.end(),
                                 [&](const auto &i) { return i.produto == produto && i.segmento == segmento; });
    return it == lista.itens.end() ? nullptr : &*it;
}

// Replaces the value of an existing pair, else inserts at the front, so each pair appears once and
// valorDe and somaProduto count it once.
void defineValor(TListaQuantidades &lista, int produto, int segmento, const kv::Decimal &valor)
{
    if (auto *item = procura(lista, produto, segmento))
        item->valor = valor;
    else
        lista.itens.insert(lista.itens.begin(), {produto, segmento, valor});
}

// A pair that is not in the list reads as 0.
kv::Decimal valorDe(const TListaQuantidades &lista, int produto, int segmento)
{
    const auto *item = procura(lista, produto, segmento);
    return item ? item->valor : kv::Decimal();
}

// Adds every segment of the product: packagings holding 12 and 6 units give 18.
kv::Decimal somaProduto(const TListaQuantidades &lista, int produto)
{
    kv::Decimal soma;
    for (const auto &i : lista.itens)
        if (i.produto == produto)
            soma += i.valor;
    return soma;
}

// A multiplier that is not positive would divide by zero; it counts as 1.
kv::Decimal multiplicadorValido(const kv::Decimal &m)
{
    // For example, 0 or -3 becomes 1, while 12 stays 12.
    return m > kv::Decimal() ? m : kv::Decimal(1);
}

// True when some line of the item dataset has both this product and this segment.
bool naLista(TDataSource *itens, int produto, int segmento)
{
    return itens->DataSet()
        ->Lookup(QStringLiteral("pviprocod;pviuvessegcod"), QVariantList{produto, segmento},
                 QStringLiteral("pviprocod"))
        .isValid();
}

// The one statement every reservation move goes through: relative, so that
// concurrent saves of other orders add up.
void moveReserva(const kv::Decimal &quantidade, int produto, int empresa)
{
    // A positive quantity reserves units and a negative one releases them; a missing estqtderes
    // counts as 0 before the addition.
    ExecutaSQL(QStringLiteral("update est set estqtderes = coalesce(estqtderes, 0) + cast(:0 as numeric)"
                              " where estprocod = :1 and estempparcod = :2"),
               QVariantList{quantidade.toVariant(), produto, empresa});
}

// Only positive remembered entries are released; zero entries move nothing.
void liberaTudo(const TListaReserva &reservas, int empresa)
{
    for (const auto &i : reservas.itens)
        if (i.valor > kv::Decimal())
            moveReserva(-i.valor, i.produto, empresa);
}

// Operation type "C", spaces ignored, is the accounting-stock operation, under which
// AtualizaReservaEstoquePedido moves no line differences.
bool contabil(const QString &tipoOperacao)
{
    return tipoOperacao.trimmed() == QLatin1String("C");
}

// An array of codes as the server reads it ("{1,2,3}").
QString arranjo(const std::vector<int> &codigos)
{
    // An empty vector yields "{}", an empty array; RecontaReservaPedido passes that when it has no
    // extra products.
    QStringList textos;
    for (const int c : codigos)
        textos << QString::number(c);
    return QLatin1Char('{') + textos.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Only the session company's setting "S" shows quantities with two decimals; any other value shows
// whole numbers.
bool quantidadeFracionada()
{
    return TextoConfiguracao("conf_usa_qtde_frac", CodigoEmpresa) == QLatin1String("S");
}

// Whether the packaging (segment) of the product is sold in fractions.
bool embalagemFracionada(int empresa, int produto, int segmento)
{
    // Any value other than "S" after trimming counts as not fractional.
    return RetornaValor(QStringLiteral("select uvepermitirvendafracionada from uve where uveestempparcod = :0 and "
                                       "uveestprocod = :1 and uvessegcod = :2"),
                        QVariantList{empresa, produto, segmento})
               .toString()
               .trimmed()
           == QLatin1String("S");
}

// Whether the product's units are sold in fractions: one of its packagings
// of one unit is.
const char *const sqlUnidadesFracionadas =
    "exists (select 1 from uve u where u.uveestempparcod = e.estempparcod and u.uveestprocod = e.estprocod"
    " and u.uvemult = 1 and u.uvepermitirvendafracionada = 'S')";

// The fragment refers to alias e, so it is wrapped in a select over est e and yields 'S' or 'N'.
bool unidadesFracionadas(int empresa, int produto)
{
    return RetornaValor(QStringLiteral("select case when ") + QString::fromLatin1(sqlUnidadesFracionadas)
                            + QStringLiteral(" then 'S' else 'N' end from est e where e.estempparcod = :0 and "
                                             "e.estprocod = :1"),
                        QVariantList{empresa, produto})
               .toString()
           == QLatin1String("S");
}

}  // namespace reservaestoque

// Clears the list first. It then records lines only when PedidoReservaEstoque says the operation
// type and status reserve, so a non-reserving order leaves it empty. Two lines with the same
// product and segment keep the later line's units.
void MemorizaReservaPedido(TListaReserva &lista, TDataSource *cabecalho, TDataSource *itens,
                           const QString &tipoOperacao)
{
    LiberaListaReserva(lista);
    if (!PedidoReservaEstoque(tipoOperacao, cabecalho->DataSet()->FieldByName(QStringLiteral("pvsta"))->AsString()))
        return;
    reservaestoque::paraCadaLinha(itens, [&](const reservaestoque::Linha &l) {
        AdicionaReserva(lista, l.inteiro("pviprocod"), l.inteiro("pviuvessegcod"), l.decimal("pviqtdeate"),
                        l.decimal("pviuvemult"));
    });
}

// Stores units, not packages: 3 boxes of 12 become 36, replacing any earlier value for the pair.
void AdicionaReserva(TListaReserva &lista, int produto, int segmento, const kv::Decimal &quantidade,
                     const kv::Decimal &multiplicador)
{
    reservaestoque::defineValor(lista, produto, segmento, quantidade * multiplicador);
}

kv::Decimal QtdeReservadaLista(const TListaReserva &lista, int produto, int segmento)
{
    return reservaestoque::valorDe(lista, produto, segmento);
}

kv::Decimal SomaReservadaProduto(const TListaReserva &lista, int produto)
{
    return reservaestoque::somaProduto(lista, produto);
}

void LiberaListaReserva(TListaReserva &lista)
{
    lista.itens.clear();
}

// Snapshots quantity and unit price per pair. A repeated pair keeps the values of the last line
// read.
void CarregaListaItensPedido(TListaItensPedido &lista, TDataSource *itens)
{
    LiberaListaItensPedido(lista);
    reservaestoque::paraCadaLinha(itens, [&](const reservaestoque::Linha &l) {
        const int produto = l.inteiro("pviprocod");
        const int segmento = l.inteiro("pviuvessegcod");
        if (auto *item = reservaestoque::procura(lista, produto, segmento)) {
            item->quantidade = l.decimal("pviqtde");
            item->valorUnitario = l.decimal("pvivv");
        } else {
            lista.itens.insert(lista.itens.begin(), {produto, segmento, l.decimal("pviqtde"), l.decimal("pvivv")});
        }
    });
}

// Inserts a pvix row for each remembered item whose pair no longer appears in the dataset. Each
// row holds company, order, product, segment, quantity, unit price, user and time. The order
// number is read from the dataset's current record.
void GravaListaItensPedido(const TListaItensPedido &lista, TDataSource *itens)
{
    TDataSet *q = itens->DataSet();
    q->DisableControls();
    // Re-enables the controls on every exit, including when an insert raises.
    struct Reabilita {
        TDataSet *q;
        ~Reabilita() { q->EnableControls(); }
    } reabilita{q};
    const int pedido = q->FieldByName(QStringLiteral("pvipvcod"))->AsInteger();
    // Read once, so every row of this call carries the same server time.
    const QDateTime quando = DataHoraServidor();
    for (const auto &i : lista.itens) {
        if (reservaestoque::naLista(itens, i.produto, i.segmento))
            continue;
        // The table's column order is the row's format: no column list.
        ExecutaSQL(QStringLiteral("insert into pvix values (:0,:1,:2,:3,:4,:5,:6,:7)"),
                   QVariantList{CodigoEmpresa, pedido, i.produto, i.segmento, i.quantidade.toVariant(),
                                i.valorUnitario.toVariant(), CodigoUsuario, quando});
    }
}

void LiberaListaItensPedido(TListaItensPedido &lista)
{
    lista.itens.clear();
}

// The first matching case wins; later cases do not run after it. Reservations move through the
// company in the header, except line differences, which use each line's own company.
void AtualizaReservaEstoquePedido(const TListaReserva &reservas, TDataSource *cabecalho, TDataSource *itens,
                                  const QString &tipoOperacaoInicial, const QString &tipoOperacaoAtual,
                                  const QString &statusInicial)
{
    const TDataSet *pv = cabecalho->DataSet();
    const int empresa = pv->FieldByName(QStringLiteral("pvempparcod"))->AsInteger();
    const QString statusAtual = pv->FieldByName(QStringLiteral("pvsta"))->AsString();

    // The operation was accounting-stock before and after, so reservations stay as they are.
    if (reservaestoque::contabil(tipoOperacaoInicial) && reservaestoque::contabil(tipoOperacaoAtual))
        return;
    // Moving into accounting stock releases everything remembered, whatever the lines now hold.
    if (!reservaestoque::contabil(tipoOperacaoInicial) && reservaestoque::contabil(tipoOperacaoAtual)) {
        reservaestoque::liberaTudo(reservas, empresa);
        return;
    }
    // Leaving a reserving status releases everything remembered.
    if (StatusReservaEstoque(statusInicial) && !StatusReservaEstoque(statusAtual)) {
        reservaestoque::liberaTudo(reservas, empresa);
        return;
    }
    // Each line's units minus the remembered units of its pair move the reservation. For example,
    // 24 remembered and now 3 boxes of 12 (36) reserves 12 more; a new line, with nothing
    // remembered, reserves all its units.
    if (StatusReservaEstoque(statusAtual)) {
        reservaestoque::paraCadaLinha(itens, [&](const reservaestoque::Linha &l) {
            const int produto = l.inteiro("pviprocod");
            const kv::Decimal diferenca = l.decimal("pviqtdeate") * l.decimal("pviuvemult")
                                          - QtdeReservadaLista(reservas, produto, l.inteiro("pviuvessegcod"));
            // A change of price alone leaves the quantities, and est, as they were.
            if (!diferenca.round(2, kv::Rounding::HalfEven).isZero())
                reservaestoque::moveReserva(diferenca, produto, l.inteiro("pvipvempparcod"));
        });
    }
    // Remembered pairs whose line was deleted release their units. This runs after the per-line
    // step whenever the initial operation was not accounting stock.
    if (!reservaestoque::contabil(tipoOperacaoInicial))
        for (const auto &i : reservas.itens)
            if (i.valor > kv::Decimal() && !reservaestoque::naLista(itens, i.produto, i.segmento))
                reservaestoque::moveReserva(-i.valor, i.produto, empresa);
}

// Asks the server's f_qtdedisp for the packaging in the session company, passing the trimmed
// operation codes.
kv::Decimal QtdeDisponivelProduto(const QString &tipoOperacao, const QString &tipoOperacaoCodigo, int produto,
                                  int segmento)
{
    return kv::ValorDecimal(RetornaValor(
        QStringLiteral("select f_qtdedisp(estprocod,uvessegcod,uveestempparcod,:0,:1) from est"
                       " join uve on estempparcod = uveestempparcod and estprocod=:2 and"
                       " estempparcod=:3 and estprocod=uveestprocod and uvessegcod=:4"),
        QVariantList{tipoOperacao.trimmed(), tipoOperacaoCodigo.trimmed(), produto, CodigoEmpresa, segmento}));
}

// Walks the order's stored lines sorted by product and segment. Each line's available units are
// registered before the next segment of the same product is computed. QtdeDisponivelItem subtracts
// those units, so earlier segments are served first.
void MontaListaDisponivel(const TListaReserva &reservas, TListaDisponivel &disponiveis, int pedido,
                          const QString &tipoOperacao, const QString &tipoOperacaoCodigo)
{
    LiberaListaDisponivel(disponiveis);
    const auto q = AbreConsulta(
        QStringLiteral("Select pviprocod,pviuvessegcod,pviuvemult,pviqtde,f_qtdedisp(uveestprocod,uvessegcod,"
                       "uveestempparcod,:0,:1) as  qtdedisp,pvsta from pv join pvi on pvcod = pvipvcod and "
                       "pvempparcod = pvipvempparcod join est on estprocod = pviprocod and estempparcod = "
                       "pvipvempparcod join uve on uveestprocod = estprocod and uveestempparcod = estempparcod and "
                       "uvessegcod = pviuvessegcod where pvipvcod =:2 and pvipvempparcod =:3 order by "
                       "pviprocod,pviuvessegcod"),
        QVariantList{tipoOperacao.trimmed(), tipoOperacaoCodigo.trimmed(), pedido, CodigoEmpresa});
    const kv::Decimal zero;
    for (; !q->Eof(); q->Next()) {
        const int produto = q->FieldByName(QStringLiteral("pviprocod"))->AsInteger();
        const int segmento = q->FieldByName(QStringLiteral("pviuvessegcod"))->AsInteger();
        const kv::Decimal mult = q->FieldByName(QStringLiteral("pviuvemult"))->AsDecimal();
        const kv::Decimal qtde = q->FieldByName(QStringLiteral("pviqtde"))->AsDecimal();
        // A negative server availability counts as none.
        kv::Decimal disponivel = std::max(zero, q->FieldByName(QStringLiteral("qtdedisp"))->AsDecimal());
        disponivel =
            std::max(zero, QtdeDisponivelItem(tipoOperacao, q->FieldByName(QStringLiteral("pvsta"))->AsString(),
                                              reservas, disponiveis, produto, segmento, mult, disponivel));
        // A line is never offered more packages than it ordered.
        disponivel = std::min(disponivel, qtde);
        RegistraDisponivel(disponiveis, produto, segmento, disponivel, qtde, mult);
    }
}

// Returns packages. Example: 2 boxes of 12 free is 24 units; 6 units already registered for
// another segment leave 18, giving 1 box if the packaging is not fractional. When the order
// reserves, its own reserved units of the product are added back as available to it.
kv::Decimal QtdeDisponivelItem(const QString &tipoOperacao, const QString &status, const TListaReserva &reservas,
                               const TListaDisponivel &disponiveis, int produto, int segmento,
                               const kv::Decimal &multiplicador, const kv::Decimal &disponivel)
{
    const kv::Decimal m = reservaestoque::multiplicadorValido(multiplicador);
    const kv::Decimal outrasEmbalagens = SomaDisponivelProduto(disponiveis, produto)
                                         - QtdeDisponivelLista(disponiveis, produto, segmento);
    // Counted in units and divided once, toward zero at the quantities' four
    // decimals: a line served this many packages reserves no more units than
    // there are (5 units free of a box of 12, read as 0.4166666667 boxes,
    // would reserve 5.0000000004).
    kv::Decimal unidades = disponivel * m - outrasEmbalagens;
    if (PedidoReservaEstoque(tipoOperacao, status))
        unidades += SomaReservadaProduto(reservas, produto);
    return kv::PacotesDaEmbalagem(CodigoEmpresa, produto, segmento, unidades, m);
}

// Stores units, capped at the ordered quantity: 5 packages available, 3 ordered and a multiplier
// of 6 store 18.
void RegistraDisponivel(TListaDisponivel &lista, int produto, int segmento, const kv::Decimal &disponivel,
                        const kv::Decimal &quantidade, const kv::Decimal &multiplicador)
{
    reservaestoque::defineValor(lista, produto, segmento, multiplicador * std::min(disponivel, quantidade));
}

// Only an existing entry is zeroed; an absent pair stays absent.
void ZeraDisponivel(TListaDisponivel &lista, int produto, int segmento)
{
    if (auto *item = reservaestoque::procura(lista, produto, segmento))
        item->valor = kv::Decimal();
}

kv::Decimal QtdeDisponivelLista(const TListaDisponivel &lista, int produto, int segmento)
{
    return reservaestoque::valorDe(lista, produto, segmento);
}

kv::Decimal SomaDisponivelProduto(const TListaDisponivel &lista, int produto)
{
    return reservaestoque::somaProduto(lista, produto);
}

void LiberaListaDisponivel(TListaDisponivel &lista)
{
    lista.itens.clear();
}

namespace kv {

// Distinct product codes of the order, non-null, in ascending order.
std::vector<int> ProdutosDoPedido(int empresa, int pedido)
{
    std::vector<int> produtos;
    const auto q = AbreConsulta(QStringLiteral("select distinct pviprocod from pvi where pvipvempparcod = :0 and "
                                               "pvipvcod = :1 and pviprocod is not null order by pviprocod"),
                                QVariantList{empresa, pedido});
    for (; !q->Eof(); q->Next())
        produtos.push_back(q->Fields()[0]->AsInteger());
    return produtos;
}

// Sorted union without duplicates: {3,1} and {1,2} give {1,2,3}.
std::vector<int> UneProdutos(std::vector<int> a, const std::vector<int> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

// An empty list makes no server call.
void TravaEstoqueProdutos(int empresa, const std::vector<int> &produtos)
{
    if (!produtos.empty())
        ExecutaSQL(QStringLiteral("select f_trava_estoque_produtos(:0, cast(:1 as integer[]))"),
                   QVariantList{empresa, reservaestoque::arranjo(produtos)});
}

// Zero or negative units give 0 packages. A packaging that does not sell fractions gets whole
// packages: 30 units of 12 give 2. A fractional packaging gets four decimals toward zero, in steps
// of whole units when the units must stay whole.
Decimal PacotesDasUnidades(const Decimal &unidades, const Decimal &multiplicador, bool fracionada,
                           bool unidadesInteiras)
{
    if (unidades <= Decimal())
        return Decimal();
    const Decimal m = reservaestoque::multiplicadorValido(multiplicador);
    if (!fracionada)
        return unidades.divide(m, 0, Rounding::TowardZero);
    if (unidadesInteiras && m == m.truncate(0)) {
        // k units make an exact part of a package at four decimals when
        // 10000 k is a multiple of the multiplier: k steps of m / gcd(m, 10000).
        const long long mult = m.toInt64();
        // For m 12: gcd(12, 10000) is 4, so the step is 3. Then 5 units become 3 units, giving
        // 0.25 packages; 30 units stay 30, giving 2.5.
        const long long passo = mult / std::gcd(mult, 10000LL);
        const long long k = unidades.toInt64(Rounding::TowardZero) / passo * passo;
        return Decimal(k).divide(m, 4, Rounding::TowardZero);
    }
    return unidades.divide(m, 4, Rounding::TowardZero);
}


// Units stay whole only when the packaging sells fractions and no one-unit packaging of the
// product does. A non-positive amount returns before either query.
Decimal PacotesDaEmbalagem(int empresa, int produto, int segmento, const Decimal &unidades,
                           const Decimal &multiplicador)
{
    if (unidades <= Decimal())
        return Decimal();
    const bool fracionada = reservaestoque::embalagemFracionada(empresa, produto, segmento);
    const bool inteiras = fracionada && !reservaestoque::unidadesFracionadas(empresa, produto);
    return PacotesDasUnidades(unidades, multiplicador, fracionada, inteiras);
}

// One query loads every listed product. Free units are stock less reserved, blocked, pending and
// divergent units, plus what this order's own stored lines already hold. A product with no est row
// is not loaded and has 0 free units. An empty list runs no query.
AtendimentoEstoque::AtendimentoEstoque(int empresa, const std::vector<int> &produtos, int pedido) : m_empresa(empresa)
{
    if (produtos.empty())
        return;
    // What the order's stored lines hold counts them as the reservation's
    // recount does (f_reserva_linhas): the served quantity of an order
    // whose status reserves, under an operation of other than the
    // accounting stock.
    const auto q = AbreConsulta(
        QStringLiteral(R"(select e.estprocod,
       coalesce(e.estqtde,0) - coalesce(e.estqtderes,0) - coalesce(e.estqtdebloq,0) - coalesce(e.estqtdepend,0)
         - coalesce(e.estqtdediverg,0)
         + coalesce((select sum(coalesce(i.pviqtdeate,0) * coalesce(i.pviuvemult,1))
                       from pvi i
                       join pv p on p.pvcod = i.pvipvcod and p.pvempparcod = i.pvipvempparcod
                       left join opnf o on o.opnfcod = p.pvopnfcod
                      where i.pvipvempparcod = e.estempparcod and i.pvipvcod = :0 and i.pviprocod = e.estprocod
                        and p.pvsta in ('AA', 'AB', 'MP', 'MT', 'FN')
                        and coalesce(trim(o.opnfsta), '') <> 'C'), 0),
       )") + QString::fromLatin1(reservaestoque::sqlUnidadesFracionadas)
            + QStringLiteral(R"(
  from est e
 where e.estempparcod = :1 and e.estprocod = any(cast(:2 as integer[])))"),
        QVariantList{pedido, empresa, reservaestoque::arranjo(produtos)});
    // Columns are read by position: product, free units, then the fractional-units flag.
    for (; !q->Eof(); q->Next()) {
        const int produto = q->Fields()[0]->AsInteger();
        m_livre[produto] = q->Fields()[1]->AsDecimal();
        m_unidadesFracionadas[produto] = q->Fields()[2]->AsBoolean();
    }
}

// The server answer is cached per pair, so repeated lines of a packaging query once.
bool AtendimentoEstoque::fracionada(int produto, int segmento) const
{
    const auto chave = std::make_pair(produto, segmento);
    auto it = m_embalagemFracionada.find(chave);
    if (it == m_embalagemFracionada.end())
        it = m_embalagemFracionada.emplace(chave, reservaestoque::embalagemFracionada(m_empresa, produto, segmento)).first;
    return it->second;
}

// Products the constructor loaded need no query; others are asked once and cached.
bool AtendimentoEstoque::unidadesInteiras(int produto) const
{
    auto it = m_unidadesFracionadas.find(produto);
    if (it == m_unidadesFracionadas.end())
        it = m_unidadesFracionadas.emplace(produto, reservaestoque::unidadesFracionadas(m_empresa, produto)).first;
    return !it->second;
}

// Products not loaded have 0 free units.
Decimal AtendimentoEstoque::Livre(int produto) const
{
    const auto it = m_livre.find(produto);
    return it == m_livre.end() ? Decimal() : it->second;
}

// The free units as packages of this packaging, rounded down as PacotesDasUnidades rounds them.
Decimal AtendimentoEstoque::Disponivel(int produto, int segmento, const Decimal &multiplicador) const
{
    return PacotesDasUnidades(Livre(produto), multiplicador, fracionada(produto, segmento), unidadesInteiras(produto));
}

// Rounds the requested packages to what the packaging can hold: 2.3 boxes of a non-fractional
// packaging give 2.
Decimal AtendimentoEstoque::Exata(int produto, int segmento, const Decimal &quantidade,
                                  const Decimal &multiplicador) const
{
    const Decimal m = reservaestoque::multiplicadorValido(multiplicador);
    return PacotesDasUnidades(quantidade * m, m, fracionada(produto, segmento), unidadesInteiras(produto));
}

// The free balance can go below zero, and a product not yet loaded starts from 0 before the
// subtraction.
void AtendimentoEstoque::Toma(int produto, const Decimal &unidades)
{
    m_livre[produto] -= unidades;
}

// Takes only the units beyond those already served; an already-served amount at or above the
// request returns the request and takes nothing. Example: multiplier 12, 5 asked, 2 served, 24
// free. The extra 36 units exceed 24, so it serves 2 + 2 = 4 and takes 24. With nothing free,
// trava keeps 2; otherwise it serves all 5.
Decimal AtendimentoEstoque::Atende(int produto, int segmento, const Decimal &pedida, const Decimal &multiplicador,
                                   const Decimal &servida, bool trava)
{
    const Decimal m = reservaestoque::multiplicadorValido(multiplicador);
    const Decimal q = Exata(produto, segmento, pedida, m);
    if (q <= servida)
        return q;
    Decimal atendida = q;
    if ((q - servida) * m > Livre(produto)) {
        const Decimal resto = Disponivel(produto, segmento, m);
        atendida = resto > Decimal() ? servida + resto : trava ? servida : q;
    }
    Toma(produto, (atendida - servida) * m);
    return atendida;
}

// With trava, each product caps the baskets at its free units divided by its units per basket,
// truncated. Example: 10 baskets needing 2 units each with 15 free serve 7. curto ends as the
// index of the last component that lowered the count, or -1. Without trava, every basket is served
// even beyond free stock.
Decimal AtendimentoEstoque::AtendeCesta(const Decimal &cestas, std::vector<Componente> &componentes, bool trava,
                                        int *curto)
{
    if (curto)
        *curto = -1;
    Decimal servidas = cestas;
    if (trava) {
        // The units of each product one basket takes: a product may be two
        // components of it.
        std::map<int, Decimal> porCesta;
        for (const Componente &c : componentes)
            porCesta[c.produto] += c.porCesta * reservaestoque::multiplicadorValido(c.multiplicador);
        for (size_t i = 0; i < componentes.size(); ++i) {
            const Decimal unidades = porCesta[componentes[i].produto];
            const Decimal livre = Livre(componentes[i].produto);
            if (unidades <= Decimal() || servidas * unidades <= livre)
                continue;
            servidas = livre > Decimal() ? livre.divide(unidades, 0, Rounding::TowardZero) : Decimal();
            if (curto)
                *curto = int(i);
        }
    }
    for (Componente &c : componentes) {
        const Decimal m = reservaestoque::multiplicadorValido(c.multiplicador);
        c.atendida = Exata(c.produto, c.segmento, servidas * c.porCesta, m);
        Toma(c.produto, c.atendida * m);
    }
    return servidas;
}

// Asks the server to recount the reservation of the listed products; an empty list skips the call.
void RecontaReservaProdutos(int empresa, const std::vector<int> &produtos)
{
    if (!produtos.empty())
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0, cast(:1 as integer[]))"),
                   QVariantList{empresa, reservaestoque::arranjo(produtos)});
}

// Recounts the order's stored products together with tambem; the union drops duplicates, and an
// empty tambem adds nothing.
void RecontaReservaPedido(int empresa, int pedido, const std::vector<int> &tambem)
{
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0, array(select pviprocod from pvi where pvipvempparcod = :1 "
                              "and pvipvcod = :2 and pviprocod is not null union select unnest(cast(:3 as "
                              "integer[])) order by 1))"),
               QVariantList{empresa, empresa, pedido, reservaestoque::arranjo(tambem)});
}

}  // namespace kv

// A grid without a data source or dataset is left alone, and a missing quantity field is skipped.
void FormatoQuantidadeGrade(TDBGrid *grade)
{
    TDataSet *q = grade->DataSource() ? grade->DataSource()->DataSet() : nullptr;
    if (!q)
        return;
    const QString formato = reservaestoque::quantidadeFracionada() ? QStringLiteral("#,##0.00")
                                                                   : QStringLiteral("#,##0");
    for (const char *campo : {"pviqtde", "pviqtdeate"})
        if (TField *f = q->FindField(QString::fromLatin1(campo)))
            f->SetDisplayFormat(formato);
}

void MostraQuantidade(kv::EditBase *edit, const kv::Decimal &valor)
{
    edit->SetText(TextoQuantidade(valor));
}

// Negative quantities show as 0; two decimals when the company uses fractional quantities, else
// whole numbers.
QString TextoQuantidade(const kv::Decimal &valor)
{
    const bool fracionada = reservaestoque::quantidadeFracionada();
    const kv::Decimal mostrado = valor < kv::Decimal() ? kv::Decimal() : valor;
    return mostrado.format(fracionada ? u"#,##0.00" : u"#0");
}
