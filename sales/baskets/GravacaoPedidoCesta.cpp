/*
 * Loads and saves basket orders: the pv header, one pvicb row per basket line, and one pvi row per
 * component that a line expands into. GravaPedidoCesta runs the save in one transaction. It
 * refuses impossible values and locks the customer row, then checks an alteration against the
 * status loaded. Next it locks and checks the production order, checks credit and discount, and
 * expands every line through ItensPedidoCesta. The stock rows of all products involved are locked
 * in product order before the total is checked and stock is served by atendeCestasGPC. Only then
 * are the header, basket rows and component rows written, the status changed and the reservations
 * recounted. CarregaPedidoCesta reads a stored order back into the same PedidoCestaGravacao the
 * save takes, keeping its status as statusCarregado for that later comparison.
 */
#include "sales/baskets/GravacaoPedidoCesta.h"

#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TDMOP.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/PedidoCarregado.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"

#include <QDateTime>
#include <QMap>
#include <QPair>
#include <QVariantList>

#include <vector>

namespace kv {

namespace {

// Turns a Decimal into the QVariant bound as a statement parameter.
QVariant dvGPC(const Decimal &d)
{
    return d.toVariant();
}

using ComponenteGPC = ComponentePedidoCesta;

// Reads a register basket's composition (cbi), one component per row, ordered by description. Each
// component is priced through f_preco with the customer's price book, the order's rca, customer,
// plan and billing type. A component with no stock row for the company, or no 'P' packaging, is
// dropped by the inner joins. With no f_preco row, its price columns come back null. The order's
// quantities and totals are left for the caller to fill.
QList<ComponenteGPC> componentesCadastroGPC(const PedidoCestaGravacao &p, const LinhaCestaPedido &l, int livro)
{
    auto q = AbreConsulta(
        QStringLiteral(R"(select cbiitemprocod, uvecod, uvedes, uveun, uvemult, cbiqtde, fprvltab, fprvlven, estcustocompra, estcustoreal,
 prodes, fprpercdesc
 from cbi join pro on procod=cbiitemprocod join est on estprocod=cbiitemprocod
 join uve on uveprocod=cbiitemprocod and uvetipo='P'
 left join f_preco(cast(:0 as integer),cast(:1 as integer),cast(:2 as integer),cast(:3 as integer),cast(:4 as integer))
   on fprprocod=cbiitemprocod and fprembcod=uvecod
 where estempparcod=:5 and cbicbprocod=:6 order by prodes)"),
        QVariantList{livro, p.rca, p.cliente, p.plano, p.cobranca, CodigoEmpresa, l.produto});
    QList<ComponenteGPC> lista;
    for (q->First(); !q->Eof(); q->Next()) {
        ComponenteGPC c;
        c.produto = q->Fields()[0]->AsInteger();
        c.embalagem = q->Fields()[1]->AsInteger();
        c.embalagemDes = q->Fields()[2]->AsString();
        c.unidade = q->Fields()[3]->AsString();
        c.mult = q->Fields()[4]->AsDecimal();
        c.qtdePorCesta = q->Fields()[5]->AsDecimal();
        c.vltab = q->Fields()[6]->AsDecimal();
        // The book's sale price is kept twice: vlven may later be replaced by the spread of the
        // line's value, while vlvenLivro keeps the book's.
        c.vlven = c.vlvenLivro = q->Fields()[7]->AsDecimal();
        c.custoCompra = q->Fields()[8]->AsDecimal();
        c.custoReal = q->Fields()[9]->AsDecimal();
        c.descricao = q->Fields()[10]->AsString();
        c.percDescLivro = q->Fields()[11]->AsDecimal();
        lista << c;
    }
    return lista;
}

// Reads what a production order used for this basket line (opimp), one component per row, ordered
// by description. The quantity per basket and the values are the production order's own, not a
// price book's. Parameters bind as :0 basket, :1 company, :2 production order.
QList<ComponenteGPC> componentesProducaoGPC(const PedidoCestaGravacao &p, const LinhaCestaPedido &l)
{
    auto q = AbreConsulta(
        QStringLiteral(R"(select procod, uvecod, uvedes, uveun, uvemult, opimpqtde, opimpvl, opimpvlven, estcustocompra, estcustoreal,
 prodes, opimppercdesc
 from op join opi on opiopcod = opcod
 join opimp on opimpopiopcod = opcod and opiprocod = opimpopiprocod
 join pro on opimpprocod = procod
 join est on opimpprocod = estprocod and opempparcod = estempparcod
 join uve on opimpprocod = uveprocod and uvetipo = 'P'
 where opimpopiprocod = :0 and estempparcod = :1 and opcod = :2 order by prodes)"),
        QVariantList{l.produto, CodigoEmpresa, p.producao});
    QList<ComponenteGPC> lista;
    for (q->First(); !q->Eof(); q->Next()) {
        ComponenteGPC c;
        c.produto = q->Fields()[0]->AsInteger();
        c.embalagem = q->Fields()[1]->AsInteger();
        c.embalagemDes = q->Fields()[2]->AsString();
        c.unidade = q->Fields()[3]->AsString();
        c.mult = q->Fields()[4]->AsDecimal();
        c.qtdePorCesta = q->Fields()[5]->AsDecimal();
        c.vltab = q->Fields()[6]->AsDecimal();
        c.vlven = c.vlvenLivro = q->Fields()[7]->AsDecimal();
        c.custoCompra = q->Fields()[8]->AsDecimal();
        c.custoReal = q->Fields()[9]->AsDecimal();
        c.descricao = q->Fields()[10]->AsString();
        c.percDescLivro = q->Fields()[11]->AsDecimal();
        lista << c;
    }
    return lista;
}

// A product that is not a basket is its own single component, at its own
// costs (already of the packaging).
ComponenteGPC componenteProprioGPC(const LinhaCestaPedido &l)
{
    // The line's packaging and prices are taken over unchanged.
    ComponenteGPC c;
    c.produto = l.produto;
    c.embalagem = l.embalagem;
    c.embalagemDes = l.embalagemDes;
    c.unidade = l.unidade;
    c.mult = l.mult;
    // One unit per basket unit, so the ordered quantity is the line's own.
    c.qtdePorCesta = Decimal(1);
    c.vltab = l.vltab;
    c.vlven = l.vlven;
    // Line costs are per packaging and components carry unit costs; gravaItensGPC multiplies them
    // back by mult. Example: custoCompra 24 with mult 12 gives 2, written later as 2 × 12 = 24. A
    // multiplier of zero or less leaves the cost as it is.
    c.custoCompra = l.mult > Decimal() ? l.custoCompra / l.mult : l.custoCompra;
    c.custoReal = l.mult > Decimal() ? l.custoReal / l.mult : l.custoReal;
    c.qtdePedido = l.qtde;
    // The component's total is the whole line's value, as ValorLinhaCesta computes it.
    c.vltotal = ValorLinhaCesta(l);
    return c;
}

// Values the window-less save refuses whatever the screen let through.
void recusaValoresImpossiveisGPC(const PedidoCestaGravacao &p)
{
    // Checked before any transaction or lock is taken; the first failing rule throws.
    if (p.cestas.isEmpty())
        throw ERecusaPedidoCesta(QStringLiteral("Um Pedido deve ter ao menos um Item lançado."));
    for (const LinhaCestaPedido &l : p.cestas) {
        if (l.produto <= 0 || l.embalagem <= 0)
            throw ERecusaPedidoCesta(QStringLiteral("Informe o produto."));
        // Zero and negative quantities are refused alike.
        if (l.qtde <= Decimal())
            throw ERecusaPedidoCesta(QStringLiteral("A quantidade deve ser maior que zero!"));
        // Only negative prices are refused: a zero tabled or sale price passes.
        if (l.vlven < Decimal() || l.vltab < Decimal())
            throw ERecusaPedidoCesta(QStringLiteral("Este produto está sem valor para venda. Escolha outro produto."));
    }
    // Negative discount, percentage or total is refused. So is any positive discount on an order
    // whose total is zero or less.
    if (p.vldesc < Decimal() || p.percDesc < Decimal() || p.vltotal < Decimal()
        || (p.vldesc > Decimal() && p.vltotal <= Decimal()))
        throw ERecusaPedidoCesta(QStringLiteral("Só é possível conceder um desconto menor que o valor do pedido"),
                                 QStringLiteral("pvvldesc"));
    // A percentage of exactly 100 is refused too, so the highest accepted percentage is just below
    // 100.
    if (p.percDesc >= Decimal(100))
        throw ERecusaPedidoCesta(QStringLiteral("Só é possível conceder um desconto menor que 100%"),
                                 QStringLiteral("pvvldesc"));
    // Zero freight and insurance are accepted; only negative ones are refused.
    if (p.frete < Decimal() || p.seguro < Decimal())
        throw ERecusaPedidoCesta(QStringLiteral("Valor inválido."));
}

// The checks of the header, under the customer's and the order's locks.
void checaCabecalhoGPC(const PedidoCestaGravacao &p, const Decimal &creditoProprio)
{
    if (p.cobranca <= 0)
        throw ERecusaPedidoCesta(QStringLiteral("Field 'Cobrança' must have a value"), QStringLiteral("pvtccod"));
    if (p.cestas.isEmpty())
        throw ERecusaPedidoCesta(QStringLiteral("Um Pedido deve ter ao menos um Item lançado."));
    const QString tipo =
        RetornaValor(QStringLiteral("select opnfsta from opnf where opnfcod=:0"), p.operacao).toString().trimmed();
    const QString tctdoc =
        RetornaValor(QStringLiteral("select tctdoc from tc where tccod=:0"), p.cobranca).toString().trimmed();
    // Credit is checked only when three things hold: the operation type and the new status reserve
    // stock, the plan has a positive average term, and the billing type's document is not DH.
    // Example: 1000 available plus 300 already stored for this order in a reserving status gives a
    // limit of 1300, so a new total of 1200 passes.
    if (PedidoReservaEstoque(tipo, p.status) && PrazoMedioPlanoPagamento(p.plano) > 0
        && tctdoc != QLatin1String("DH")) {
        // The order's own stored value is counted by the server while its
        // stored status holds credit: it is given back to the order.
        const Decimal limite = LimiteDisponivel(p.cliente, 0) + creditoProprio;
        if (p.vltotal > limite)
            throw ERecusaPedidoCesta(
                QStringLiteral("Valor ultrapassa o limite de crédito disponível do cliente ou o cliente não possui "
                               "nenhum limite disponível.\r\nValor:  ")
                    + p.vltotal.format(u"#,##0.00") + QStringLiteral("\r\nLimite: ") + limite.format(u"#,##0.00")
                    + QStringLiteral("\r\n"),
                QStringLiteral("pvvltotal"));
    }
    // The company's maximum discount percentage comes from conf. A percentage equal to the maximum
    // is still accepted.
    const Decimal maximo = ValorDecimal(
        RetornaValor(QStringLiteral("select confpercdescpv from conf where confempparcod = :0"), CodigoEmpresa));
    if (p.percDesc > maximo)
        throw ERecusaPedidoCesta(QStringLiteral("Esse desconto não é permitido devido ao percentual máximo de desconto "
                                                "no pedido configurado na tela de parâmentros."));
}

// The production order sold is held and must still be produced: its entry
// may have been cancelled since the import. Another live order made from it
// refuses the save, and so does a basket that is not one of its lines.
void travaOrdemProducaoGPC(const PedidoCestaGravacao &p)
{
    // An order not made from a production order locks and checks nothing here.
    if (p.producao <= 0)
        return;
    // The production order's row is locked with for update, so two saves selling the same
    // production order run one after the other.
    auto op = AbreConsulta(QStringLiteral("select opsta from op where opcod = :0 and opempparcod = :1 for update"),
                           QVariantList{p.producao, CodigoEmpresa});
    if (op->Eof())
        throw ERecusaPedidoCesta(
            QStringLiteral("A ordem de produção %1 não foi encontrada.").arg(p.producao));
    if (op->Fields()[0]->AsString().trimmed() != QLatin1String(StatusOPProduzida))
        throw ERecusaPedidoCesta(QStringLiteral("A ordem de produção %1 não está produzida.").arg(p.producao));
    // Any other order of the company on this production order blocks the save unless its status is
    // EX. This order's own code is excluded, which for a new order (code 0 or less) excludes
    // nothing real.
    const int outro = RetornaValor(QStringLiteral("select pvcod from pv where pvcbopcod = :0 and pvempparcod = :1 and "
                                                  "coalesce(pvsta,'') <> 'EX' and pvcod <> :2 order by pvcod limit 1"),
                                   QVariantList{p.producao, CodigoEmpresa, p.codigo})
                          .toInt();
    if (outro > 0)
        throw ERecusaPedidoCesta(
            QStringLiteral("A ordem de produção %1 já está no pedido %2.").arg(p.producao).arg(outro));
    // What each basket sells, in units of the basket: its packagings ×
    // their multiplier.
    QMap<int, Decimal> vendidas;
    for (const LinhaCestaPedido &l : p.cestas) {
        // Only basket rows (appsigla CB) are matched against the production order; other products
        // pass unchecked.
        if (l.appsigla.trimmed() != QLatin1String("CB"))
            continue;
        if (!ExisteRegistro(QStringLiteral("select 1 from opi where opiopcod = :0 and opiprocod = :1"),
                            QVariantList{p.producao, l.produto}))
            throw ERecusaPedidoCesta(QStringLiteral("A cesta %1 não faz parte da ordem de produção %2.")
                                         .arg(l.produto)
                                         .arg(p.producao));
        // Example: 2 packagings of multiplier 6 count as 12 baskets. A multiplier of zero or less
        // counts as 1, and rows of the same basket add up.
        vendidas[l.produto] += l.qtde * (l.mult > Decimal() ? l.mult : Decimal(1));
    }
    // No more than the line produced, less what other live orders of this
    // production order took; read under its lock, which every sale of it
    // takes first.
    for (auto it = vendidas.cbegin(); it != vendidas.cend(); ++it) {
        // Remaining is the produced quantity (opiqtdeate) minus the basket units of other live
        // orders on this production order. Their multiplier counts as 1 when it is 0. Parameters
        // bind by occurrence, so the production order and basket are given twice.
        const Decimal restante = ValorDecimal(RetornaValor(
            QStringLiteral("select coalesce(opiqtdeate, 0) - coalesce((select sum(pviqtde * coalesce(nullif(pviuvemult, "
                           "0), 1)) from pvicb join pv on pvcod = pvipvcod and pvempparcod = pvipvempparcod where "
                           "pvcbopcod = :0 and pvempparcod = :1 and coalesce(pvsta,'') <> 'EX' and pvcod <> :2 and "
                           "pviprocod = :3), 0) from opi where opiopcod = :4 and opiprocod = :5"),
            QVariantList{p.producao, CodigoEmpresa, p.codigo, it.key(), p.producao, it.key()}));
        // A negative remainder is shown as zero in the message.
        if (it.value() > restante)
            throw ERecusaPedidoCesta(
                QStringLiteral("A quantidade da cesta %1 é maior que a produzida pela ordem de produção %2.\r\n"
                               "Qtde restante: %3")
                    .arg(it.key())
                    .arg(p.producao)
                    .arg((restante > Decimal() ? restante : Decimal()).format(u"0.##########")));
    }
}

// Writes the pv header from one list of values shared by insert and update. The stored total is
// the sum of the components, and the served value and volume come from `totais`.
void gravaCabecalhoGPC(const PedidoCestaGravacao &p, int codigo, bool novo, const QDateTime &agora,
                       const Decimal &total, const TotaisCesta &totais)
{
    const QVariant usuario = FuncionarioUsuario();
    // The supervisor is read from the rca's row. With no rca it is written as null.
    const QVariant supervisor =
        p.rca > 0 ? RetornaValor(QStringLiteral("select rcasupparcod from rca where rcaparcod = :0"), p.rca) : QVariant();
    // A missing production order, or an invalid programmed date, is written as null, not as 0 or
    // an empty text.
    const QVariant producao = p.producao > 0 ? QVariant(p.producao) : QVariant();
    const QVariant programado = p.programado.isValid() ? QVariant(p.programado.toString(Qt::ISODate)) : QVariant();
    const QVariantList valores{p.status,
                               p.rca,
                               supervisor,
                               p.cliente,
                               p.plano,
                               p.cobranca,
                               p.operacao,
                               dvGPC(total),
                               dvGPC(totais.atendido),
                               dvGPC(p.vldesc),
                               dvGPC(p.frete),
                               dvGPC(p.seguro),
                               dvGPC(p.indice),
                               p.pedidoCliente,
                               programado,
                               p.bloqueado,
                               p.tipoFrete,
                               producao,
                               dvGPC(totais.volumes),
                               usuario,
                               agora.toString(Qt::ISODateWithMs),
                               codigo,
                               CodigoEmpresa};
    // A new order is inserted with its status, creation user and time. Its order number is the
    // code itself, its channel is 'BR' and pvcol is 0. Both served totals (pvvltotalate and
    // pvvltotalatecar) take the same value.
    if (novo) {
        ExecutaSQL(QStringLiteral(R"(insert into pv (pvsta, pvrcaparcod, pvsupparcod, pvcliparcod, pvplpgcod, pvtccod, pvopnfcod,
 pvvltotal, pvvltotalate, pvvltotalatecar, pvvldesc, pvvlfrete, pvvlseguro, pvindice, pvpedcli, pvdtprog, pvbloq, pvtipofrete,
 pvcbopcod, pvvol, pvcadusuparcod, pvcadhorario, pvcod, pvnumped, pvempparcod, pvcanal, pvcol)
 values (:0, :1, :2, :3, :4, :5, :6, :7, :8, :8, :9, :10, :11, :12, :13, cast(:14 as date), :15, :16, :17, :18, :19,
 cast(:20 as timestamp), :21, :21, :22, 'BR', 0))"),
                   // The statement binds by occurrence: repeated values are given again.
                   QVariantList{valores[0], valores[1], valores[2], valores[3], valores[4], valores[5], valores[6],
                                valores[7], valores[8], valores[8], valores[9], valores[10], valores[11],
                                valores[12], valores[13], valores[14], valores[15], valores[16], valores[17],
                                valores[18], valores[19], valores[20], valores[21], valores[21], valores[22]});
    } else {
        // The status is left to the one status change, after the items.
        ExecutaSQL(QStringLiteral(R"(update pv set pvrcaparcod = :0, pvsupparcod = :1, pvcliparcod = :2, pvplpgcod = :3,
 pvtccod = :4, pvopnfcod = :5, pvvltotal = :6, pvvltotalate = :7, pvvltotalatecar = :8, pvvldesc = :9, pvvlfrete = :10,
 pvvlseguro = :11, pvindice = :12, pvpedcli = :13, pvdtprog = cast(:14 as date), pvbloq = :15, pvtipofrete = :16,
 pvcbopcod = :17, pvvol = :18, pvaltusuparcod = :19, pvalthorario = cast(:20 as timestamp), pvnumped = pvcod, pvcanal = 'BR'
 where pvcod = :21 and pvempparcod = :22)"),
                   QVariantList{valores[1], valores[2], valores[3], valores[4], valores[5], valores[6],
                                valores[7], valores[8], valores[8], valores[9], valores[10], valores[11],
                                valores[12], valores[13], valores[14], valores[15], valores[16], valores[17],
                                valores[18], valores[19], valores[20], valores[21], valores[22]});
    }
}

// The basket rows by key: the order's rows no longer held are deleted, the
// others written.
void gravaCestasGPC(const PedidoCestaGravacao &p, int codigo, bool novo, const QDateTime &agora,
                    const QList<Decimal> &servidas)
{
    const QVariant usuario = FuncionarioUsuario();
    const QString hora = agora.toString(Qt::ISODateWithMs);
    // For a new order this finds no rows. For an alteration it deletes each stored row whose
    // product and packaging pair no line of `p.cestas` still has.
    auto q = AbreConsulta(QStringLiteral("select pviprocod, pviuvecod from pvicb where pvipvempparcod = :0 and "
                                         "pvipvcod = :1"),
                          QVariantList{CodigoEmpresa, codigo});
    for (q->First(); !q->Eof(); q->Next()) {
        const int produto = q->Fields()[0]->AsInteger(), embalagem = q->Fields()[1]->AsInteger();
        bool mantida = false;
        for (const LinhaCestaPedido &l : p.cestas)
            mantida = mantida || (l.produto == produto && l.embalagem == embalagem);
        if (!mantida)
            ExecutaSQL(QStringLiteral("delete from pvicb where pvipvempparcod = :0 and pvipvcod = :1 and pviprocod = :2 "
                                      "and pviuvecod = :3"),
                       QVariantList{CodigoEmpresa, codigo, produto, embalagem});
    }
    // `servidas` is indexed like `p.cestas`, because atendeCestasGPC builds it from the lines in
    // that order. The served quantity is written both as pviqtdeate and pviqtdeatecar.
    for (int i = 0; i < p.cestas.size(); ++i) {
        const LinhaCestaPedido &l = p.cestas[i];
        const QVariantList chave{CodigoEmpresa, codigo, l.produto, l.embalagem};
        const QVariantList valores{l.embalagemDes, l.unidade, dvGPC(l.mult), dvGPC(l.qtde), dvGPC(servidas[i]),
                                   dvGPC(servidas[i]),
                                   dvGPC(l.vltab), dvGPC(l.vlven), dvGPC(l.vltotal), dvGPC(l.custoCompra), dvGPC(l.custoReal)};
        const bool existe = ExisteRegistro(QStringLiteral("select 1 from pvicb where pvipvempparcod = :0 and pvipvcod = "
                                                          ":1 and pviprocod = :2 and pviuvecod = :3"),
                                           chave);
        // An existing row is overwritten. For a new order the alteration user and time go as null,
        // so coalesce keeps the stored ones, and the channel flag 0 keeps pvicanal. For an
        // alteration they are stamped and the channel set to 'BR'. The flag is bound as :13
        // between the stamps and the key, which moves the key to :14–:17.
        if (existe) {
            QVariantList par = valores;
            par << (novo ? QVariant() : usuario) << (novo ? QVariant() : QVariant(hora)) << chave;
            ExecutaSQL(QStringLiteral(R"(update pvicb set pviuvedes = :0, pviuveun = :1, pviuvemult = :2, pviqtde = :3, pviqtdeate = :4,
 pviqtdeatecar = :5, pvivltab = :6, pvivlven = :7, pvivltotal = :8, pvicustocompra = :9, pvicustoreal = :10,
 pvialtusuparcod = coalesce(:11, pvialtusuparcod), pvialthorario = coalesce(cast(:12 as timestamp), pvialthorario),
 pvicanal = case when cast(:13 as integer) = 1 then 'BR' else pvicanal end
 where pvipvempparcod = :14 and pvipvcod = :15 and pviprocod = :16 and pviuvecod = :17)"),
                       QVariantList{par[0], par[1], par[2], par[3], par[4], par[5], par[6], par[7], par[8], par[9],
                                    par[10], par[11], par[12], novo ? 0 : 1, par[13], par[14], par[15], par[16]});
        } else {
            // The insert list is key, values, then stamps. A new order gets creation user and
            // time. A row added during an alteration gets alteration user, time and channel 'BR',
            // and its creation columns stay null.
            QVariantList par = chave;
            par << valores;
            par << (novo ? usuario : QVariant()) << (novo ? QVariant(hora) : QVariant())
                << (novo ? QVariant() : usuario) << (novo ? QVariant() : QVariant(hora))
                << (novo ? QVariant() : QVariant(QStringLiteral("BR")));
            ExecutaSQL(QStringLiteral(R"(insert into pvicb (pvipvempparcod, pvipvcod, pviprocod, pviuvecod, pviuvedes, pviuveun, pviuvemult,
 pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, pvivltotal, pvicustocompra, pvicustoreal,
 pvicadusuparcod, pvicadhorario, pvialtusuparcod, pvialthorario, pvicanal)
 values (:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11, :12, :13, :14, :15, cast(:16 as timestamp), :17,
 cast(:18 as timestamp), :19))"),
                       par);
        }
    }
}

// Rewrites the order's component rows from nothing each save, so none of the stored pvi rows
// survive.
void gravaItensGPC(int codigo, const QDateTime &agora, const QList<QPair<int, QList<ComponenteGPC>>> &itens)
{
    // All of the order's pvi rows are deleted before the components are inserted again.
    ExecutaSQL(QStringLiteral("delete from pvi where pvipvcod = :0 and pvipvempparcod =:1 "),
               QVariantList{codigo, CodigoEmpresa});
    const QVariant usuario = FuncionarioUsuario();
    const QString hora = agora.toString(Qt::ISODateWithMs);
    // pviseq numbers the components 1, 2, 3… across all baskets: basket by basket, then component
    // by component in each list's order.
    int seq = 0;
    for (const auto &[cesta, componentes] : itens) {
        for (const ComponenteGPC &c : componentes) {
            // Ordered, and served as the basket's serving gave it.
            const Decimal &qtde = c.qtdePedido;
            const Decimal &atendida = c.qtdeAtendida;
            // Each row records its basket in pvicbprocod, the action text in pviacao and channel
            // 'TL'. Unit costs are multiplied back by the multiplier into packaging costs, and the
            // served value goes into pvivltotal.
            ExecutaSQL(
                QStringLiteral(R"(insert into pvi (pvicadusuparcod, pvicadhorario, pvialtusuparcod, pvialthorario, pviacao, pvicanal,
 pvipvempparcod, pvipvcod, pviprocod, pviuvecod, pviuvedes, pviuveun, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar,
 pvivltab, pvivlven, pvivltotal, pvicustocompra, pvicustoreal, pvipromcod, pvicbprocod, pviseq)
 values (:0, cast(:1 as timestamp), null, null, :2, 'TL', :3, :4, :5, :6, :7, :8, :9, :10, :11, :12, :13, :14, :15, :16, :17,
 0, :18, :19))"),
                QVariantList{usuario, hora, AcaoItemPedidoCesta(), CodigoEmpresa, codigo, c.produto, c.embalagem,
                             c.embalagemDes, c.unidade, dvGPC(c.mult), dvGPC(qtde), dvGPC(atendida), dvGPC(atendida),
                             dvGPC(c.vltab), dvGPC(c.vlven), dvGPC(c.vltotalAtendido), dvGPC(c.custoCompra * c.mult),
                             dvGPC(c.custoReal * c.mult), cesta, ++seq});
        }
    }
}

// What each basket row is served, in the row's packages, by the one
// serving routine under the save's locks (the stored order's own items
// given back, since they are written again): a basket of the register only
// as far as its scarcest component serves it, in whole baskets; a product
// sold as itself (not a basket, or a basket a production order made) like
// any order line. Where the company sells without stock, or the order
// reserves nothing, everything is served as ordered. Each component learns
// its served quantity and value; a row served less than ordered is named
// in `faltas` with the component that cut it.
QList<Decimal> atendeCestasGPC(const PedidoCestaGravacao &p, int pedidoGuardado, const std::vector<int> &produtos,
                               QList<QPair<int, QList<ComponenteGPC>>> &itens, QStringList *faltas)
{
    // The same operation type and status rule as the credit check decides whether the order
    // reserves stock.
    const QString tipo =
        RetornaValor(QStringLiteral("select opnfsta from opnf where opnfcod=:0"), p.operacao).toString().trimmed();
    const bool reserva = PedidoReservaEstoque(tipo, p.status);
    // Stock limits serving only when the order reserves and the company's conf flag reads 'S';
    // otherwise Exata is used for plain products.
    const bool trava = reserva
                       && RetornaValor(QStringLiteral("select conftravaprodutosemestoque from conf where "
                                                      "confempparcod = :0"),
                                       CodigoEmpresa)
                                  .toString()
                                  .trimmed()
                              == QLatin1String("S");
    // When reserving, the stored order's code is handed over so its own reservations count as
    // available. A new order passes 0.
    AtendimentoEstoque estoque(CodigoEmpresa, produtos, reserva ? pedidoGuardado : 0);
    QList<Decimal> servidas;
    // `itens[i]` and `p.cestas[i]` are the same line, because the save builds `itens` from
    // `p.cestas` in order.
    for (int i = 0; i < itens.size(); ++i) {
        const LinhaCestaPedido &l = p.cestas[i];
        QList<ComponenteGPC> &componentes = itens[i].second;
        // This matches ItensPedidoCesta: a non-basket, or a basket of a production order, has one
        // component, the product itself.
        const bool cesta = l.appsigla.trimmed() == QLatin1String("CB") && p.producao <= 0;
        Decimal servida;
        int curto = -1;
        if (!cesta) {
            ComponenteGPC &c = componentes.first();
            servida = trava ? estoque.Atende(c.produto, c.embalagem, l.qtde, l.mult)
                            : estoque.Exata(c.produto, c.embalagem, l.qtde, l.mult);
            c.qtdeAtendida = servida;
            // A fully served line keeps its ordered total to the cent. A partly served one is
            // served × sale price, rounded half-even to 2 places. Example: 3 × 10.005 = 30.015
            // gives 30.02.
            c.vltotalAtendido = servida == l.qtde ? c.vltotal : (servida * c.vlven).round(2, Rounding::HalfEven);
            // Index 0 names the product itself as what cut the line.
            if (servida < l.qtde)
                curto = 0;
        } else {
            std::vector<AtendimentoEstoque::Componente> partes;
            for (const ComponenteGPC &c : componentes)
                partes.push_back({c.produto, c.embalagem, c.qtdePorCesta, c.mult, {}});
            // AtendeCesta serves whole baskets, fills each part's served quantity, and sets
            // `curto` to the index of the component that limited the line.
            servida = estoque.AtendeCesta(l.qtde, partes, trava, &curto);
            // The served baskets' value, spread over their components as the
            // ordered one is, so that it adds up to the row's to the cent.
            QList<ItemRateioCesta> rateio;
            // Each component's weight in the spread is its served quantity and tabled price,
            // mirroring the spread of the ordered line.
            for (int k = 0; k < componentes.size(); ++k)
                rateio << ItemRateioCesta{partes[size_t(k)].atendida, componentes[k].vltab, {}, {}};
            LinhaCestaPedido atendida = l;
            atendida.qtde = servida;
            RateiaLinhaCesta(ValorLinhaCesta(atendida), rateio);
            for (int k = 0; k < componentes.size(); ++k) {
                componentes[k].qtdeAtendida = partes[size_t(k)].atendida;
                // A basket served in full keeps the components' ordered totals rather than the new
                // spread.
                componentes[k].vltotalAtendido = servida == l.qtde ? componentes[k].vltotal : rateio[k].vltotal;
            }
        }
        servidas << servida;
        // Shortages are named only when the caller asked for them and a component was reported as
        // cutting the line.
        if (faltas && curto >= 0 && servida < l.qtde) {
            const ComponenteGPC &c = componentes[curto];
            const QString nome =
                QStringLiteral("%1 - %2")
                    .arg(c.produto)
                    .arg(RetornaValor(QStringLiteral("select prodes from pro where procod = :0"), c.produto)
                             .toString()
                             .trimmed());
            // Quantities in the messages show up to four decimals with thousands grouping.
            const auto qtde = [](const Decimal &v) { return v.format(u"#,##0.####"); };
            *faltas << (cesta ? QStringLiteral("Cesta %1 atendida em %2 de %3: estoque insuficiente do componente %4.")
                                    .arg(QString::number(l.produto), qtde(servida), qtde(l.qtde), nome)
                              : QStringLiteral("Produto %1 atendido em %2 de %3: estoque insuficiente.")
                                    .arg(nome, qtde(servida), qtde(l.qtde)));
        }
    }
    return servidas;
}

// Writes only the observations whose text differs from what `lembradas` holds. The column name
// comes from the fixed table below, never from input.
void gravaObservacoesGPC(const PedidoCestaGravacao &p, int codigo, const ObservacoesPedidoCesta &lembradas)
{
    const struct {
        const char *coluna;
        const QString &texto, &lembrado;
    } obs[] = {{"pvobsped", p.observacoes.pedido, lembradas.pedido},
               {"pvobsmapa", p.observacoes.mapa, lembradas.mapa},
               {"pvobsnf", p.observacoes.nota, lembradas.nota}};
    for (const auto &o : obs)
        if (o.texto != o.lembrado)
            ExecutaSQL(QStringLiteral("update pv set %1 = :0 where pvcod = :1 and pvempparcod = :2")
                           .arg(QLatin1String(o.coluna)),
                       QVariantList{o.texto, codigo, CodigoEmpresa});
}

} // namespace

// Picks where a line's components come from: the product itself when it is not a basket, the
// production order's materials when the order has one, or else the basket register priced by the
// customer's book.
QList<ComponentePedidoCesta> ComponentesPedidoCesta(const PedidoCestaGravacao &p, const LinhaCestaPedido &l)
{
    if (l.appsigla.trimmed() != QLatin1String("CB"))
        return {componenteProprioGPC(l)};
    if (p.producao > 0)
        return componentesProducaoGPC(p, l);
    // The customer's price book is read from f_livro_do_cliente for the company.
    const int livro =
        RetornaValor(QStringLiteral("select f_livro_do_cliente(:0,:1)"), QVariantList{p.cliente, CodigoEmpresa}).toInt();
    return componentesCadastroGPC(p, l, livro);
}

// Expands a line into the rows that are sold and reserved, with ordered quantities and the line's
// value spread over them.
QList<ComponentePedidoCesta> ItensPedidoCesta(const PedidoCestaGravacao &p, const LinhaCestaPedido &l)
{
    // Baskets of a production order were taken out of their raw materials
    // and into stock by its entry: they are sold, reserved and invoiced as
    // the basket itself.
    if (l.appsigla.trimmed() != QLatin1String("CB") || p.producao > 0)
        return {componenteProprioGPC(l)};
    QList<ComponentePedidoCesta> itens = ComponentesPedidoCesta(p, l);
    QList<ItemRateioCesta> rateio;
    for (ComponentePedidoCesta &c : itens) {
        // Example: 4 baskets, each holding 2 packs of a component, order 8 of that component.
        c.qtdePedido = l.qtde * c.qtdePorCesta;
        rateio << ItemRateioCesta{c.qtdePedido, c.vltab, {}, {}};
    }
    // RateiaLinhaCesta spreads the line's value over the components, weighted by ordered quantity
    // and tabled price. Its sale prices and totals replace the book's.
    RateiaLinhaCesta(ValorLinhaCesta(l), rateio);
    for (int i = 0; i < itens.size(); ++i) {
        itens[i].vlven = rateio[i].vlven;
        itens[i].vltotal = rateio[i].vltotal;
    }
    return itens;
}

// Resets `c` first, so a missing order returns false with an empty result. The order is looked up
// by code within the current company. Basket rows are read ordered by product.
bool CarregaPedidoCesta(int codigo, PedidoCestaCarregado &c)
{
    c = PedidoCestaCarregado();
    auto q = AbreConsulta(
        QStringLiteral(R"(select pvcod, pvsta, pvrcaparcod, pvcliparcod, pvplpgcod, pvtccod, pvopnfcod, pvdtprog, pvpedcli,
 pvbloq, pvtipofrete, pvvlfrete, pvvlseguro, pvindice, pvvltotal, pvvldesc, coalesce(pvcbopcod, 0),
 pvobsped, pvobsmapa, pvobsnf, pvfvresposta,
 r.pardes, c.pardes, c.parcnpjcpf, c.parfan, clilim, tcdes, plpgdes,
 cast(opnfdes || ' - ' || coalesce(opnfsta,'') as varchar(254))
 from pv left join par r on r.parcod = pvrcaparcod left join par c on c.parcod = pvcliparcod
 left join cli on cliparcod = pvcliparcod left join tc on tccod = pvtccod left join plpg on plpgcod = pvplpgcod
 left join opnf on opnfcod = pvopnfcod
 where pvcod = :0 and pvempparcod = :1)"),
        QVariantList{codigo, CodigoEmpresa});
    if (q->Eof())
        return false;
    PedidoCestaGravacao &p = c.pedido;
    const auto f = [&](int i) { return q->Fields()[i]; };
    p.codigo = f(0)->AsInteger();
    p.status = f(1)->AsString().trimmed();
    // The loaded status is kept apart: the save compares it with the new one and with the stored
    // row.
    p.statusCarregado = p.status;
    p.rca = f(2)->AsInteger();
    p.cliente = f(3)->AsInteger();
    p.plano = f(4)->AsInteger();
    p.cobranca = f(5)->AsInteger();
    p.operacao = f(6)->AsInteger();
    p.programado = f(7)->AsDateTime().date();
    p.pedidoCliente = f(8)->AsString();
    p.bloqueado = f(9)->AsString().trimmed();
    p.tipoFrete = f(10)->AsString().trimmed();
    p.frete = f(11)->AsDecimal();
    p.seguro = f(12)->AsDecimal();
    p.indice = f(13)->AsDecimal();
    p.vltotal = f(14)->AsDecimal();
    p.vldesc = f(15)->AsDecimal();
    // coalesce turns a missing production order into 0, which every check here treats as none.
    p.producao = f(16)->AsInteger();
    // The three observations are the order, map and invoice texts, in the order
    // ObservacoesPedidoCesta is filled.
    p.observacoes = {f(17)->AsString(), f(18)->AsString(), f(19)->AsString()};
    c.resposta = f(20)->AsString();
    c.rcaDes = f(21)->AsString();
    c.clienteDes = f(22)->AsString();
    c.documento = f(23)->AsString();
    c.fantasia = f(24)->AsString();
    c.limite = f(25)->AsDecimal();
    c.cobrancaDes = f(26)->AsString();
    c.planoDes = f(27)->AsString();
    c.operacaoDes = f(28)->AsString();
    auto b = AbreConsulta(
        QStringLiteral(R"(select pviprocod, pviuvecod, pviuvedes, pviuveun, appsigla, pviuvemult, pviqtde, pvivltab, pvivlven,
 pvivltotal, pvicustocompra, pvicustoreal
 from pvicb left join est on estprocod = pviprocod and estempparcod = pvipvempparcod left join app on estappcod = appcod
 where pvipvcod = :0 and pvipvempparcod = :1 order by pviprocod)"),
        QVariantList{codigo, CodigoEmpresa});
    for (b->First(); !b->Eof(); b->Next()) {
        LinhaCestaPedido l;
        l.produto = b->Fields()[0]->AsInteger();
        l.embalagem = b->Fields()[1]->AsInteger();
        l.embalagemDes = b->Fields()[2]->AsString();
        l.unidade = b->Fields()[3]->AsString();
        // appsigla comes through the left-joined stock and app rows, so a product with no company
        // stock row reads it as empty and is treated as a non-basket.
        l.appsigla = b->Fields()[4]->AsString().trimmed();
        l.mult = b->Fields()[5]->AsDecimal();
        l.qtde = b->Fields()[6]->AsDecimal();
        l.vltab = b->Fields()[7]->AsDecimal();
        l.vlven = b->Fields()[8]->AsDecimal();
        l.vltotal = b->Fields()[9]->AsDecimal();
        l.custoCompra = b->Fields()[10]->AsDecimal();
        l.custoReal = b->Fields()[11]->AsDecimal();
        p.cestas << l;
    }
    // The subtotal is the sum of the stored basket rows' values, before any header discount.
    c.subtotal = ValorDecimal(RetornaValor(
        QStringLiteral("select sum(pvivltotal) from pvicb where pvipvempparcod =:0 and pvipvcod =:1"),
        QVariantList{CodigoEmpresa, codigo}));
    c.livro = RetornaValor(QStringLiteral("select f_livro_do_cliente(:0,:1)"), QVariantList{p.cliente, CodigoEmpresa})
                  .toInt();
    c.livroDes = RetornaValor(QStringLiteral("select lpdes from lp where lpcod =:0"), c.livro).toString();
    return true;
}

// The text written in pviacao of every component row inserted by the save.
QString AcaoItemPedidoCesta()
{
    return QStringLiteral("INSERT - TELA DE PEDIDO CESTA BASICA ");
}

// Returns the order's code: the stored one, or a new one for a new order. Every refusal throws
// ERecusaPedidoCesta. Any exception inside the transaction rolls it back and is rethrown, and
// `lembradas` is updated only after the commit.
int GravaPedidoCesta(const PedidoCestaGravacao &p, ObservacoesPedidoCesta &lembradas, const void *dono,
                     QStringList *faltas)
{
    // Impossible values are refused before the transaction starts, so such a save takes no lock.
    recusaValoresImpossiveisGPC(p);
    // One server time stamps the header, basket rows and component rows alike.
    const QDateTime agora = DataHoraServidor();
    const bool novo = p.codigo <= 0;
    int codigo = p.codigo;
    TControleTransacao::IniciarTransacao(dono);
    try {
        // The customer's row first, then the order's, as every order save
        // takes them: a second save for the customer waits here and then
        // counts this order in his credit.
        RetornaValor(QStringLiteral("select cliparcod from cli where cliparcod = :0 for update"), p.cliente);
        Decimal creditoProprio;
        if (!novo) {
            // An alteration only of the order as the screen loaded it:
            // neither moved since (mapped, handed to the station, invoiced,
            // excluded) nor open at another clerk's screen; and only from
            // the statuses the basket order saves.
            static const QStringList alteraveis{QStringLiteral("CA"), QStringLiteral("AP"), QStringLiteral("AA"),
                                                QStringLiteral("MP"), QStringLiteral("RJ"), QStringLiteral("RE")};
            const QString indisponivel = QStringLiteral("Este pedido não mais está disponível para alteração.");
            const QString recusa = RecusaPedidoCarregado(
                PedidoCarregado{CodigoEmpresa, codigo, p.statusCarregado, CodigoUsuario}, indisponivel);
            if (!recusa.isEmpty())
                throw ERecusaPedidoCesta(recusa);
            if (!alteraveis.contains(p.statusCarregado.trimmed()))
                throw ERecusaPedidoCesta(indisponivel);
            // Only a stored status that reserves stock has its served value counted by the server
            // against the customer, so only then is it given back to the credit check.
            if (StatusReservaEstoque(p.statusCarregado.trimmed()))
                creditoProprio = ValorDecimal(RetornaValor(
                    QStringLiteral("select pvvltotalate from pv where pvcod = :0 and pvempparcod = :1"),
                    QVariantList{codigo, CodigoEmpresa}));
        }
        // The production order's lock comes after the customer's and the order's checks, and
        // before the stock locks.
        travaOrdemProducaoGPC(p);
        checaCabecalhoGPC(p, creditoProprio);
        // The items before anything is written, so that every product whose
        // reservation the save moves (the stored items' and the new ones')
        // is locked first, in product order.
        if (faltas)
            faltas->clear();
        QList<QPair<int, QList<ComponenteGPC>>> itens;
        // An alteration starts from the stored order's products, so reservations released from
        // removed items are locked and recounted too.
        std::vector<int> produtos = novo ? std::vector<int>{} : ProdutosDoPedido(CodigoEmpresa, codigo);
        for (const LinhaCestaPedido &l : p.cestas) {
            const QList<ComponenteGPC> componentes = ItensPedidoCesta(p, l);
            // A basket with no component rows would be saved with no items and no stock movement,
            // so it is refused.
            if (componentes.isEmpty())
                throw ERecusaPedidoCesta(QStringLiteral("A cesta %1 não possui itens de composição.").arg(l.produto));
            for (const ComponenteGPC &c : componentes)
                produtos.push_back(c.produto);
            itens << qMakePair(l.produto, componentes);
        }
        // Stored and new products are merged into one list with UneProdutos, and the stock rows
        // are locked in that list's order.
        produtos = UneProdutos(produtos, {});
        TravaEstoqueProdutos(CodigoEmpresa, produtos);
        // The order's total is what its items add up to; a screen total
        // that differs is refused, never stored beside them.
        Decimal total;
        for (const auto &cesta : itens)
            for (const ComponenteGPC &c : cesta.second)
                total += c.vltotal;
        // The comparison is exact: a screen total of 100.00 against items adding to 99.99 is
        // refused.
        if (total != p.vltotal)
            throw ERecusaPedidoCesta(QStringLiteral("O total do pedido não confere com a soma dos seus itens.\r\n"
                                                    "Total:  ")
                                         + p.vltotal.format(u"#,##0.00") + QStringLiteral("\r\nItens:  ")
                                         + total.format(u"#,##0.00"),
                                     QStringLiteral("pvvltotal"));
        // Serving comes before a new code is taken, so a refusal raised here does not get as far
        // as NovoCodigoPedido.
        const QList<Decimal> servidas = atendeCestasGPC(p, novo ? 0 : codigo, produtos, itens, faltas);
        if (novo)
            codigo = NovoCodigoPedido();
        // The served value and volume from TotalizaCestas are replaced by what was actually
        // served. Volumes add the served quantities in each row's own packages.
        TotaisCesta totais = TotalizaCestas(p.cestas);
        totais.atendido = Decimal();
        totais.volumes = Decimal();
        for (int i = 0; i < itens.size(); ++i) {
            totais.volumes += servidas[i];
            for (const ComponenteGPC &c : itens[i].second)
                totais.atendido += c.vltotalAtendido;
        }
        gravaCabecalhoGPC(p, codigo, novo, agora, total, totais);
        gravaCestasGPC(p, codigo, novo, agora, servidas);
        gravaItensGPC(codigo, agora, itens);
        // A new order is inserted with its status. An alteration with a changed status goes
        // through MudaStatusPedido after the items are written, and its refusal undoes the whole
        // save.
        if (!novo && p.status.trimmed() != p.statusCarregado.trimmed()) {
            // Its products' stock rows are already held, in product order.
            MudancaStatusPedido m;
            m.empresa = CodigoEmpresa;
            m.pedido = codigo;
            m.statusCarregado = p.statusCarregado;
            m.status = p.status.trimmed();
            m.usuario = CodigoUsuario;
            const ResultadoMudancaStatus r = MudaStatusPedido(m);
            if (!r.mudou)
                throw ERecusaPedidoCesta(r.motivo);
        }
        ExecutaSQL(QStringLiteral("update cli set clibloqauto='S' where cliparcod=:0"), p.cliente);
        MarcaRegistroEmUso(false, QStringLiteral("pedido"), codigo, 0);
        gravaObservacoesGPC(p, codigo, lembradas);
        // Reservations are recounted for the same product list locked above, including products
        // that are no longer in the order.
        RecontaReservaProdutos(CodigoEmpresa, produtos);
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    // The observations are remembered only once committed, so a failed save leaves `lembradas` as
    // the screen last stored them.
    lembradas = p.observacoes;
    return codigo;
}

} // namespace kv
