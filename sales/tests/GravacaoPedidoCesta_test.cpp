// The save of a basket order against the database: the explosion of the
// basket from each of its sources, the items adding up to the row, the
// production order sold and no more than it produced, the stored total equal
// to the items after an order discount, the keys, what the save writes beside
// the items and what it does not, the header checks as a table, a failure
// after the items that leaves nothing behind, and two workstations at once
// over the customer's credit, the order's status, the production order's
// entry and one production order sold twice.

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "sales/baskets/OrdemProducaoCesta.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioPedidoCesta.h"
#include "sales/tests/ApoioReservaCesta.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

struct GravacaoPedidoCesta : ::testing::Test, kv::test::BancoPedidoCesta {
    const int dono = 0;
    kv::ObservacoesPedidoCesta lembradas;

    int grava(const kv::PedidoCestaGravacao &p) { return kv::GravaPedidoCesta(p, lembradas, &dono); }
    // The refusal's text and field, or "" when the save went through.
    QString recusa(const kv::PedidoCestaGravacao &p, QString *campo = nullptr)
    {
        try {
            grava(p);
        } catch (const kv::ERecusaPedidoCesta &e) {
            if (campo)
                *campo = e.Campo();
            return e.Message();
        }
        return {};
    }
    QString itens() const
    {
        return noBanco("select string_agg(concat_ws(':', pviseq, pviprocod, pviuvecod, trim_scale(pviqtde), "
                       "trim_scale(pviqtdeate), trim_scale(pvivltab), trim_scale(pvivlven), trim_scale(pvivltotal), "
                       "trim_scale(pvicustoreal), pvicbprocod), ' ' order by pviseq) from pvi");
    }
    QString reservas() const { return kv::test::ReservasCesta(tdb); }
    QString recalculadas() const { return kv::test::ReservasContadasCesta(tdb); }
};

TEST_F(GravacaoPedidoCesta, ABasketSoldTwiceBecomesItsThreeComponentsTwice)
{
    const int cod = grava(pedido());
    EXPECT_GE(cod, 100000000);
    EXPECT_EQ(noBanco("select last_value from pv_pvcod_seq"), QString::number(cod));
    EXPECT_EQ(noBanco("select concat_ws('|', pvcod = pvnumped, pvempparcod, pvsta, pvcanal, pvrcaparcod, pvsupparcod, "
                      "pvcliparcod, pvopnfcod, trim_scale(pvvltotal), trim_scale(pvvltotalate), "
                      "trim_scale(pvvltotalatecar), trim_scale(pvvol), pvcadusuparcod, pvcadhorario is not null, "
                      "pvcbopcod is null, pvbloq, pvtipofrete, pvcol) from pv"),
              "t|10|AA|BR|77|70|50|213|200|200|200|2|77|t|t|N|C|0");
    // By the components' names: ARROZ, FEIJAO, OLEO, costs of the packaging.
    // The row's 200 over their table value (4 x 10 + 2 x 5 + 6 x 8 = 98):
    // 20.41, 10.20 and 16.33 add up to 200.02; ARROZ gives the 0.02 back.
    EXPECT_EQ(itens(),
              "1:501:1:4:4:10:20.405:81.62:4.5:9001 2:502:2:2:2:5:10.2:20.4:2.5:9001 3:503:3:6:6:8:16.33:97.98:3.5:9001");
    EXPECT_EQ(noBanco("select string_agg(distinct pviacao || '|' || pvicanal || '|' || pvicadusuparcod || '|' || "
                      "(pvialtusuparcod is null), ',') from pvi"),
              "INSERT - TELA DE PEDIDO CESTA BASICA |TL|77|true");
    EXPECT_EQ(noBanco("select concat_ws('|', pviprocod, pviuvecod, trim_scale(pviqtde), trim_scale(pviqtdeate), "
                      "trim_scale(pviqtdeatecar), trim_scale(pvivltotal), pvicadusuparcod, pvicanal is null) from pvicb"),
              "9001|4|2|2|2|200|77|t");
    EXPECT_EQ(noBanco("select clibloqauto from cli where cliparcod = 50"), "S");
    EXPECT_EQ(noBanco("select count(*) from pvs"), "0");
    EXPECT_EQ(reservas(), "501=4,502=2,503=6");
    EXPECT_EQ(reservas(), recalculadas());
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(GravacaoPedidoCesta, EachSourceOfTheComponents)
{
    // Production order 40 of basket 9001: one unit of 502 at 6 (sale 5.5) per basket.
    tdb.exec("insert into op (opcod, opempparcod, opsta) values (40, 10, 'PD');"
             "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (40, 9001, 2, 2);"
             "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpvl, opimpvlven, "
             "opimppercdesc) values (40, 9001, 502, 1, 6, 5.5, 8.33)");
    auto avulso = [] {
        kv::LinhaCestaPedido l = cesta("3", "18");
        l.produto = 600;
        l.embalagem = 5;
        l.appsigla = QStringLiteral("RE");
        l.vltab = Decimal(20);
        l.custoCompra = Decimal(11);
        l.custoReal = Decimal(12);
        return l;
    };
    const struct Caso {
        const char *nome;
        kv::LinhaCestaPedido linha;
        int producao;
        const char *itens;
    } casos[] = {
        {"not a basket: the row itself", avulso(), 0, "1:600:5:3:3:20:18:54:12:600"},
        // 90 over the components' table value of 49: 89.99 to cents, ARROZ
        // takes the cent left.
        {"basket sold below its table price", cesta("1", "90"), 0,
         "1:501:1:2:2:10:18.375:36.75:4.5:9001 2:502:2:1:1:5:9.18:9.18:2.5:9001 3:503:3:3:3:8:14.69:44.07:3.5:9001"},
        // Its entry made the baskets: one item of the basket itself.
        {"production order", cesta("2", "100"), 40, "1:9001:4:2:2:100:100:200:70:9001"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        kv::PedidoCestaGravacao p = pedido(c.linha);
        p.producao = c.producao;
        const int cod = grava(p);
        EXPECT_EQ(itens(), c.itens);
        EXPECT_EQ(noBanco(QStringLiteral("select coalesce(pvcbopcod, 0) from pv where pvcod = %1").arg(cod)),
                  QString::number(c.producao));
        EXPECT_EQ(reservas(), recalculadas());
        tdb.exec("delete from pvi; delete from pvicb; delete from pv; select f_tratar_reserva(10)");
    }
}

TEST_F(GravacaoPedidoCesta, BasketItemsAddUpToTheRowToTheCent)
{
    // The components' table value is 49 a basket. Each case: the row's value,
    // what the items add up to, what the invoice computes from them
    // (quantity x price to cents) and whether every price stays positive.
    const struct Caso {
        const char *qtde, *vlven, *soma;
    } casos[] = {
        {"1", "40", "40"},      {"2", "40", "80"},       {"3", "43", "129"},  {"1", "49", "49"},
        {"2", "49", "98"},      {"3", "49", "147"},      {"1", "55.55", "55.55"}, {"2", "55.55", "111.1"},
        {"3", "55.55", "166.65"}, {"1", "49.01", "49.01"}, {"3", "0.07", "0.21"}, {"333", "42.91", "14289.03"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.qtde) + " x " + c.vlven);
        kv::PedidoCestaGravacao p = pedido(cesta(c.qtde, c.vlven));
        p.cobranca = 1; // no credit check for the large order
        grava(p);
        const QString soma = QString::fromLatin1(c.soma);
        EXPECT_EQ(noBanco("select trim_scale(pvvltotal) from pv"), soma);
        EXPECT_EQ(noBanco("select concat_ws('|', trim_scale(sum(pvivltotal)), trim_scale(sum(round(pviqtdeate * "
                          "pvivlven, 2))), bool_and(pvivlven >= 0)) from pvi"),
                  soma + QStringLiteral("|") + soma + QStringLiteral("|t"));
        tdb.exec("delete from pvi; delete from pvicb; delete from pv");
    }
    // 3 baskets at 43,00: 129 over 147 gives 8.78, 4.39 and 7.02 (129.03);
    // ARROZ gives the 0.03 back.
    grava(pedido(cesta("3", "43")));
    EXPECT_EQ(itens(),
              "1:501:1:6:6:10:8.775:52.65:4.5:9001 2:502:2:3:3:5:4.39:13.17:2.5:9001 3:503:3:9:9:8:7.02:63.18:3.5:9001");
}

TEST_F(GravacaoPedidoCesta, OnlyAProducedOrderIsSoldAndItReservesTheBasketsNotTheirComponents)
{
    // Production order 40 made baskets of 9001; 41 made baskets of another.
    tdb.exec("insert into op (opcod, opempparcod, opsta) values (40, 10, 'PD'), (41, 10, 'PD');"
             "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (40, 9001, 2, 2), (41, 600, 2, 2);"
             "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpvl, opimpvlven) values "
             "(40, 9001, 502, 1, 6, 5.5)");
    const struct Caso {
        int producao;
        const char *status;
        const char *recusa;
    } casos[] = {
        {40, "AA", "A ordem de produção 40 não está produzida."},
        {40, "EX", "A ordem de produção 40 não está produzida."},
        {41, "PD", "A cesta 9001 não faz parte da ordem de produção 41."},
        {42, "PD", "A ordem de produção 42 não foi encontrada."},
        {40, "PD", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.producao);
        tdb.exec(QStringLiteral("update op set opsta = '%1' where opcod = 40").arg(QLatin1String(c.status)));
        kv::PedidoCestaGravacao p = pedido();
        p.producao = c.producao;
        EXPECT_EQ(recusa(p), QString::fromUtf8(c.recusa));
        EXPECT_FALSE(db.InTransaction());
    }
    EXPECT_EQ(noBanco("select count(*) || '|' || min(pvcbopcod) from pv"), "1|40");
    EXPECT_EQ(itens(), "1:9001:4:2:2:100:100:200:70:9001");
    EXPECT_EQ(reservas(), "9001=2");
    EXPECT_EQ(reservas(), recalculadas());
}

TEST_F(GravacaoPedidoCesta, AProductionOrderSellsNoMoreThanItsLineProduced)
{
    // Each case: baskets planned and produced by order 40, then the order's
    // packagings of 9001 and their multiplier.
    const struct Caso {
        const char *nome;
        int planejadas, produzidas;
        const char *qtde, *mult;
        const char *recusa;
    } casos[] = {
        {"more than produced", 10, 10, "15", "1", "10"},
        {"the plan, of which less was produced", 10, 8, "10", "1", "8"},
        {"packagings of two baskets each", 10, 8, "5", "2", "8"},
        {"exactly what was produced", 10, 8, "8", "1", ""},
        {"exactly, in packagings of two", 10, 8, "4", "2", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec(QStringLiteral("insert into op (opcod, opempparcod, opsta) values (40, 10, 'PD');"
                                "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (40, 9001, %1, %2)")
                     .arg(c.planejadas)
                     .arg(c.produzidas));
        kv::LinhaCestaPedido l = cesta(c.qtde, "100");
        l.mult = Decimal::fromString(QString::fromLatin1(c.mult));
        kv::PedidoCestaGravacao p = pedido(l);
        p.producao = 40;
        p.cobranca = 1;
        const QString esperada =
            *c.recusa ? QStringLiteral("A quantidade da cesta 9001 é maior que a produzida pela ordem de produção "
                                       "40.\r\nQtde restante: %1")
                            .arg(QLatin1String(c.recusa))
                      : QString();
        EXPECT_EQ(recusa(p), esperada);
        EXPECT_EQ(noBanco("select count(*) from pv"), *c.recusa ? "0" : "1");
        EXPECT_EQ(reservas(), recalculadas());
        EXPECT_FALSE(db.InTransaction());
        tdb.exec("delete from pvi; delete from pvicb; delete from pv; delete from opi; delete from op;"
                 "select f_tratar_reserva(10)");
    }
    // The order's own baskets are not counted against it when it is saved
    // again: all 8 produced stay sold.
    tdb.exec("insert into op (opcod, opempparcod, opsta) values (40, 10, 'PD');"
             "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (40, 9001, 10, 8)");
    kv::PedidoCestaGravacao p = pedido(cesta("8", "100"));
    p.producao = 40;
    p.cobranca = 1;
    p.codigo = grava(p);
    p.statusCarregado = p.status;
    EXPECT_EQ(recusa(p), "");
    EXPECT_EQ(reservas(), "9001=8");
}

TEST_F(GravacaoPedidoCesta, TwoOrdersSellingOneProductionOrderAtOnce)
{
    // Order 40 produced 10. B saved an order of 6 for customer 50 and has
    // not committed; A, selling 6 to customer 51, waits on the production
    // order's row and then finds it taken by B's order.
    tdb.exec("insert into op (opcod, opempparcod, opsta) values (40, 10, 'PD');"
             "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (40, 9001, 10, 10)");
    kv::PedidoCestaGravacao p = pedido(cesta("6", "100"));
    p.producao = 40;
    p.cobranca = 1;
    kv::PedidoCestaGravacao outro = p;
    outro.cliente = 51;
    outro.rca = 78;
    int deB = 0;
    QString recusaA;
    kv::test::DuasEstacoes(
        tdb, db, [&] { deB = grava(p); }, [&] { recusaA = recusa(outro); });
    EXPECT_EQ(recusaA, QStringLiteral("A ordem de produção 40 já está no pedido %1.").arg(deB));
    EXPECT_EQ(noBanco("select count(*) from pv"), "1");
    EXPECT_EQ(reservas(), "9001=6");
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(GravacaoPedidoCesta, ABasketIsSoldOnlyAsFarAsItsScarcestComponentServesIt)
{
    // 100 of each component free. Workstation B sells 30 baskets to customer
    // 51 (90 of the 100 OLEO, 3 a basket) and has not committed when A saves
    // 5 baskets: A waits for the stock rows. Where the company refuses to
    // sell without stock, A's baskets are the whole ones the 10 OLEO left
    // still make, 3, each component served 3 baskets' worth, and the save
    // names the component that cut them; where it sells without stock, all
    // 5 are served.
    for (const bool trava : {true, false}) {
        SCOPED_TRACE(trava ? "no sale without stock" : "sales without stock");
        tdb.exec(QStringLiteral("delete from pvi; delete from pvicb; delete from pv; select f_tratar_reserva(10);"
                                "update conf set conftravaprodutosemestoque = '%1' where confempparcod = 10")
                     .arg(QLatin1String(trava ? "S" : "N")));
        kv::PedidoCestaGravacao outro = pedido(cesta("30", "10"));
        outro.cliente = 51;
        outro.rca = 78;
        QStringList faltas;
        kv::test::DuasEstacoes(
            tdb, db, [&] { grava(outro); },
            [&] { kv::GravaPedidoCesta(pedido(cesta("5", "100")), lembradas, &dono, &faltas); });
        const QString a = QStringLiteral("(select pvcod from pv where pvcliparcod = 50)");
        EXPECT_EQ(noBanco(QStringLiteral("select string_agg(pviprocod || ':' || trim_scale(pviqtde) || '/' || "
                                         "trim_scale(pviqtdeate), ' ' order by pviseq) from pvi where pvipvcod = %1")
                              .arg(a)),
                  trava ? "501:10/6 502:5/3 503:15/9" : "501:10/10 502:5/5 503:15/15");
        EXPECT_EQ(noBanco(QStringLiteral("select trim_scale(pviqtde) || '/' || trim_scale(pviqtdeate) from pvicb where "
                                         "pvipvcod = %1")
                              .arg(a)),
                  trava ? "5/3" : "5/5");
        EXPECT_EQ(noBanco(QStringLiteral("select trim_scale(pvvltotal) || '/' || trim_scale(pvvltotalate) from pv "
                                         "where pvcod = %1")
                              .arg(a)),
                  trava ? "500/300" : "500/500");
        EXPECT_EQ(faltas, trava ? QStringList{QStringLiteral("Cesta 9001 atendida em 3 de 5: estoque insuficiente do "
                                                             "componente 503 - OLEO.")}
                                : QStringList{});
        EXPECT_EQ(reservas(), trava ? "501=66,502=33,503=99" : "501=70,502=35,503=105");
        EXPECT_EQ(reservas(), recalculadas());
    }
}

TEST_F(GravacaoPedidoCesta, AfterAnOrderDiscountTheStoredTotalIsTheSumOfItsItems)
{
    // Baskets sold at their table price, then the order discount by value or
    // by percentage; the total each leaves.
    const struct Caso {
        const char *qtde, *preco;
        bool porValor;
        const char *desconto, *total;
    } casos[] = {
        {"240", "43", true, "100", "10220"},
        {"120", "67.35", false, "1.5", "7960.77"},
        {"500", "89.9", true, "333.33", "44616.67"},
        {"997", "13.13", false, "3.33", "12654.69"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.qtde) + " x " + c.preco + " less " + c.desconto);
        kv::LinhaCestaPedido l = cesta(c.qtde, c.preco);
        l.vltab = l.vlven;
        kv::PedidoCestaGravacao p = pedido(l);
        const Decimal desconto = Decimal::fromString(QString::fromLatin1(c.desconto));
        const kv::DescontoPedidoCesta d = c.porValor ? kv::AplicaDescontoValorCesta(p.cestas, p.vltotal, desconto)
                                                     : kv::AplicaDescontoPercentualCesta(p.cestas, p.vltotal, desconto);
        ASSERT_EQ(d.recusa, "");
        p.vltotal = d.vltotal;
        p.vldesc = d.vldesc;
        p.percDesc = d.percentual;
        p.cobranca = 1;
        EXPECT_EQ(recusa(p), "");
        EXPECT_EQ(noBanco("select concat_ws('|', trim_scale(pvvltotal), (select trim_scale(sum(pvivltotal)) from pvi), "
                          "(select trim_scale(sum(round(pviqtde * pvivlven, 2))) from pvi)) from pv"),
                  QStringLiteral("%1|%1|%1").arg(QLatin1String(c.total)));
        tdb.exec("delete from pvi; delete from pvicb; delete from pv");
    }
}

TEST_F(GravacaoPedidoCesta, AnOrderWaitsForAnotherWorkstationThatCancelsTheProductionEntry)
{
    // Production order 40 made 2 baskets of 9001; workstation B cancels its
    // entry while this one saves an order selling them.
    tdb.exec("insert into op (opcod, opempparcod, opsta) values (40, 10, 'PD');"
             "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (40, 9001, 2, 2);"
             "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpvl, opimpvlven) values "
             "(40, 9001, 502, 1, 6, 5.5)");
    kv::PedidoCestaGravacao p = pedido();
    p.producao = 40;
    QString recusaA;
    kv::test::DuasEstacoes(
        tdb, db, [&] { ASSERT_EQ(kv::CancelaEntradaProducaoCesta(40), ""); }, [&] { recusaA = recusa(p); });
    EXPECT_EQ(recusaA, "A ordem de produção 40 não está produzida.");
    EXPECT_EQ(noBanco("select (select opsta from op) || '|' || (select count(*) from pv)"), "AA|0");
    // The reopened order reserves its raw material again; nothing sold.
    EXPECT_EQ(reservas(), "502=2");
    EXPECT_EQ(reservas(), recalculadas());
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(GravacaoPedidoCesta, AnAlterationRewritesTheItemsAndOnlyChangedObservations)
{
    kv::PedidoCestaGravacao p = pedido();
    p.observacoes.pedido = QStringLiteral("ENTREGAR CEDO");
    p.codigo = grava(p);
    p.statusCarregado = p.status;
    EXPECT_EQ(lembradas.pedido, "ENTREGAR CEDO");
    // An observation changed elsewhere stays when this screen did not touch it.
    tdb.exec("update pv set pvobsped = 'OUTRA ESTACAO'");
    tdb.exec("update pvi set pviqtdeate = 0");
    p.cestas[0].qtde = Decimal(3);
    p.observacoes.mapa = QStringLiteral("DOCA 2");
    p.vltotal = Decimal(300);
    EXPECT_EQ(grava(p), p.codigo);
    EXPECT_EQ(noBanco("select concat_ws('|', pvobsped, pvobsmapa, pvaltusuparcod, pvalthorario is not null, "
                      "trim_scale(pvvltotal)) from pv"),
              "OUTRA ESTACAO|DOCA 2|77|t|300");
    EXPECT_EQ(itens(),
              "1:501:1:6:6:10:20.405:122.43:4.5:9001 2:502:2:3:3:5:10.2:30.6:2.5:9001 3:503:3:9:9:8:16.33:146.97:3.5:9001");
    EXPECT_EQ(noBanco("select concat_ws('|', trim_scale(pviqtde), trim_scale(pviqtdeate), pvicanal, pvialtusuparcod) "
                      "from pvicb"),
              "3|3|BR|77");
    EXPECT_EQ(reservas(), "501=6,502=3,503=9");
}

TEST_F(GravacaoPedidoCesta, AFailureAfterTheItemsLeavesNothingAndTheNextSaveSucceeds)
{
    tdb.exec("create table tst_falha (x int); insert into tst_falha values (1);"
             "create function tst_falha() returns trigger language plpgsql as $$ begin "
             "if exists (select 1 from tst_falha) then raise exception 'falha depois dos itens'; end if; "
             "return new; end $$;"
             "create trigger tst_falha before update on cli for each row execute function tst_falha()");
    const kv::PedidoCestaGravacao p = pedido();
    EXPECT_THROW(grava(p), Exception);
    EXPECT_EQ(noBanco("select (select count(*) from pv) + (select count(*) from pvi) + (select count(*) from pvicb)"),
              "0");
    EXPECT_EQ(reservas(), "");
    EXPECT_FALSE(db.InTransaction());
    tdb.exec("delete from tst_falha");
    const int cod = grava(p);
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from pvi where pvipvcod = %1").arg(cod)), "3");
}

TEST_F(GravacaoPedidoCesta, HeaderChecks)
{
    const struct Caso {
        const char *nome;
        const char *preparo;
        std::function<void(kv::PedidoCestaGravacao &)> muda;
        const char *recusa;
        const char *campo;
    } casos[] = {
        {"no collection type", "", [](auto &p) { p.cobranca = 0; }, "Field 'Cobrança' must have a value", "pvtccod"},
        {"no basket", "", [](auto &p) { p.cestas.clear(); }, "Um Pedido deve ter ao menos um Item lançado.", ""},
        {"above the credit", "update cli set clilim = 150", [](auto &) {},
         "Valor ultrapassa o limite de crédito disponível do cliente ou o cliente não possui nenhum limite "
         "disponível.\r\nValor:  200,00\r\nLimite: 150,00\r\n",
         "pvvltotal"},
        {"cash collection skips the credit", "update cli set clilim = 150", [](auto &p) { p.cobranca = 1; }, "", ""},
        {"cash plan skips the credit", "update cli set clilim = 150", [](auto &p) { p.plano = 1; }, "", ""},
        {"a budget holds no credit", "update cli set clilim = 150", [](auto &p) { p.status = QStringLiteral("AP"); },
         "", ""},
        {"discount above the company's maximum", "", [](auto &p) { p.percDesc = Decimal::fromString(u"15.01"); },
         "Esse desconto não é permitido devido ao percentual máximo de desconto no pedido configurado na tela de "
         "parâmentros.",
         ""},
        {"discount at the maximum", "", [](auto &p) { p.percDesc = Decimal(15); }, "", ""},
        {"no maximum configured", "update conf set confpercdescpv = null",
         [](auto &p) { p.percDesc = Decimal::fromString(u"0.5"); },
         "Esse desconto não é permitido devido ao percentual máximo de desconto no pedido configurado na tela de "
         "parâmentros.",
         ""},
        {"zero quantity", "", [](auto &p) { p.cestas[0].qtde = Decimal(); }, "A quantidade deve ser maior que zero!",
         ""},
        {"negative discount", "", [](auto &p) { p.vldesc = Decimal(-1); },
         "Só é possível conceder um desconto menor que o valor do pedido", "pvvldesc"},
        {"a total that is not its items'", "", [](auto &p) { p.vltotal += Decimal::fromString(u"0.01"); },
         "O total do pedido não confere com a soma dos seus itens.\r\nTotal:  200,01\r\nItens:  200,00",
         "pvvltotal"},
        {"altered order invoiced meanwhile", "insert into pv (pvcod, pvempparcod, pvsta, pvcliparcod) values (7, 10, 'FT', 50)",
         [](auto &p) {
             p.codigo = 7;
             p.statusCarregado = QStringLiteral("AA");
         },
         "Este pedido não mais está disponível para alteração.\r\nSituação atual: FT.", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        if (*c.preparo)
            tdb.exec(c.preparo);
        kv::PedidoCestaGravacao p = pedido();
        c.muda(p);
        QString campo;
        EXPECT_EQ(recusa(p, &campo), QString::fromUtf8(c.recusa));
        EXPECT_EQ(campo, QString::fromLatin1(c.campo));
        if (*c.recusa)
            EXPECT_EQ(noBanco("select count(*) from pvi"), "0");
        EXPECT_FALSE(db.InTransaction());
        tdb.exec("delete from pvi; delete from pvicb; delete from pv; update cli set clilim = 1000, clibloqauto = 'N';"
                 "update conf set confpercdescpv = 15");
    }
}

TEST_F(GravacaoPedidoCesta, AnAlterationGetsBackTheCreditItsOwnOrderHeld)
{
    // Customer 50 has 1000; the order held 800. Raised to 1000 it fits.
    kv::PedidoCestaGravacao p = pedido(cesta("8", "100"));
    p.codigo = grava(p);
    p.statusCarregado = p.status;
    p.cestas[0].qtde = Decimal(10);
    p.vltotal = Decimal(1000);
    EXPECT_EQ(recusa(p), "");
    p.cestas[0].qtde = Decimal(11);
    p.vltotal = Decimal(1100);
    EXPECT_NE(recusa(p), "");
}

TEST_F(GravacaoPedidoCesta, AProductionOrderIsSoldByOneOrderOnly)
{
    tdb.exec("insert into op (opcod, opempparcod, opsta) values (40, 10, 'PD');"
             "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (40, 9001, 2, 2);"
             "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpvl, opimpvlven) values "
             "(40, 9001, 502, 1, 6, 5.5)");
    kv::PedidoCestaGravacao p = pedido();
    p.producao = 40;
    const int primeiro = grava(p);
    // The first order may be saved again; a second one is refused.
    p.codigo = primeiro;
    p.statusCarregado = p.status;
    EXPECT_EQ(recusa(p), "");
    p.codigo = 0;
    EXPECT_EQ(recusa(p), QStringLiteral("A ordem de produção 40 já está no pedido %1.").arg(primeiro));
    tdb.exec(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = 'EX' where pvcod = %1").arg(primeiro));
    EXPECT_EQ(recusa(p), "");
}

TEST_F(GravacaoPedidoCesta, TwoOrdersOfOneCustomerSavedAtOnceOverHisCredit)
{
    // 1000 of credit; each order is 600. B saved and has not committed; A
    // waits on the customer's row, then counts B's order.
    QString recusaA;
    kv::test::DuasEstacoes(
        tdb, db, [&] { ASSERT_EQ(grava(pedido(cesta("6", "100"))) > 0, true); },
        [&] { recusaA = recusa(pedido(cesta("6", "100"))); });
    EXPECT_EQ(recusaA, "Valor ultrapassa o limite de crédito disponível do cliente ou o cliente não possui nenhum "
                       "limite disponível.\r\nValor:  600,00\r\nLimite: 400,00\r\n");
    EXPECT_EQ(noBanco("select count(*) from pv"), "1");
    EXPECT_EQ(noBanco("select count(*) from pvi"), "3");
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(GravacaoPedidoCesta, AnAlterationWaitsForAnotherWorkstationThatMovesOrOpensTheOrderAndWritesNothing)
{
    // The screen loaded the order approved and the clerk changed it to 3
    // baskets; meanwhile another workstation invoices it, hands it to the
    // station, sends it to separation, refuses or rejects it, or another
    // clerk opens it. The save waits for that workstation, then refuses
    // saying why: nothing of it is written and the order reserves what its
    // status says.
    const QString indisponivel = QStringLiteral("Este pedido não mais está disponível para alteração.\r\n");
    const struct {
        const char *caso, *status;  // the status the other workstation leaves ("" keeps it)
        QString recusa;
    } casos[] = {
        {"invoiced", "FT", indisponivel + "Situação atual: FT."},
        {"handed to the station", "EP", indisponivel + "Situação atual: EP."},
        {"sent to separation", "MP", indisponivel + "Situação atual: MP."},
        {"refused", "RE", indisponivel + "Situação atual: RE."},
        {"rejected", "RJ", indisponivel + "Situação atual: RJ."},
        {"opened by another clerk", "",
         QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo usuário :BETO VENDEDOR!")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec("delete from pvi; delete from pvicb; delete from pv; select f_tratar_reserva(10)");
        kv::PedidoCestaGravacao p = pedido();
        p.codigo = grava(p);
        p.statusCarregado = p.status;
        const QString antes = noBanco("select concat_ws('|', pvsta, trim_scale(pvvltotal), pvaltusuparcod) from pv");
        const QString itensAntes = itens();
        p.cestas[0].qtde = Decimal(3);
        p.vltotal = Decimal(300);
        QString recusaA;
        kv::test::DuasEstacoes(
            tdb, db,
            [&] {
                if (!*c.status) {
                    ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 78 where pvcod = :0"), p.codigo);
                    return;
                }
                // Moved as that workstation's own routine left it, its
                // products recounted.
                ExecutaSQL(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = '%1' where pvcod = %2; select "
                                                          "f_tratar_reserva(10, array(select distinct pviprocod from "
                                                          "pvi where pvipvempparcod = 10 and pvipvcod = %2))")
                               .arg(QLatin1String(c.status))
                               .arg(p.codigo));
            },
            [&] { recusaA = recusa(p); });
        EXPECT_EQ(recusaA, c.recusa);
        EXPECT_EQ(noBanco("select concat_ws('|', pvsta, trim_scale(pvvltotal), pvaltusuparcod) from pv"),
                  *c.status ? QString(antes).replace(QStringLiteral("AA|"), QString::fromLatin1(c.status) + u'|')
                            : antes);
        EXPECT_EQ(itens(), itensAntes);
        EXPECT_EQ(reservas(), recalculadas());
        EXPECT_FALSE(db.InTransaction());
    }
}

TEST_F(GravacaoPedidoCesta, AnAlterationChangesTheStatusThroughTheOneStatusChange)
{
    // Saved as a quote, then approved by the clerk: the reservation follows
    // the status in the same save.
    kv::PedidoCestaGravacao p = pedido();
    p.status = QStringLiteral("AP");
    p.codigo = grava(p);
    EXPECT_EQ(reservas(), "");
    p.statusCarregado = p.status;
    p.status = QStringLiteral("AA");
    EXPECT_EQ(recusa(p), "");
    EXPECT_EQ(noBanco("select pvsta from pv"), "AA");
    EXPECT_EQ(reservas(), "501=4,502=2,503=6");
    EXPECT_EQ(reservas(), recalculadas());
}

} // namespace
