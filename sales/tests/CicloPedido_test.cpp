// The life of an order in the order entry screen apart from the screen: the
// order offered back to its creator, abandoning it, the refusals of a change
// or an exclusion, and taking and giving back an order, also from two
// workstations at once.

#include "platform/db/Exceptions.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/pv/CicloPedido.h"
#include "sales/orders/pv/InformacoesPedido.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct CicloPedido : ::testing::Test, kv::test::BancoPedidoVenda {
};

// Orders 500 and 510 are both typed by user 101 at company 10, one with status AA and one with AP;
// 510 is expected because it has the higher number, so neither status keeps an order out.
TEST_F(CicloPedido, OnlyTheUsersLatestTypedOrderOfTheCompanyIsOffered)
{
    gravaPedido(500, "AA", "DIGITANDO", 101);
    gravaPedido(510, "AP", "DIGITANDO", 101);
    // Each of these would win by its higher number but for one rule.
    gravaPedido(520, "AA", "DIGITANDO", 102);
    gravaPedido(530, "EX", "DIGITANDO", 101);
    gravaPedido(540, "FT", "DIGITANDO", 101);
    gravaPedido(550, "AA", "DIGITANDO", 101, 50, "BL");
    gravaPedido(560, "AA", "DIGITANDO", 101, 0);
    gravaPedido(570, "AA", "APROVADO", 101);
    // Company 20 is created only so that 530 and 580 can be moved to it; 580 is typed by user 101,
    // yet it is not offered because the lookup asks for company 10.
    tdb.exec("insert into par (parcod, pardes) values (20, 'FILIAL'); insert into emp (empparcod) values (20)");
    tdb.exec("update pv set pvempparcod = 20 where pvcod = 530");
    gravaPedido(580, "AA", "DIGITANDO", 101);
    tdb.exec("update pv set pvempparcod = 20 where pvcod = 580");

    // PedidoEmDigitacaoDoUsuario takes the company, then the user. Orders 520 to 580 each miss one
    // condition: another user, status EX, status FT, channel BL, customer 0, situation APROVADO,
    // or another company. That leaves 510 as the highest number.
    const kv::PedidoDigitado d = kv::PedidoEmDigitacaoDoUsuario(10, 101);
    EXPECT_EQ(d.pedido, 510);
    EXPECT_EQ(d.empresa, 10);
    // User 103 has no order being typed, so the answer carries order 0 rather than failing.
    EXPECT_EQ(kv::PedidoEmDigitacaoDoUsuario(10, 103).pedido, 0);
    // The counter screen is offered its own channel's order only; an
    // excluded or customer-less counter order is not.
    gravaPedido(590, "EX", "DIGITANDO", 101, 50, "BL");
    // Orders 590 and 595 are higher than 550 on the BL channel, but one is excluded and the other
    // has customer 0, so the counter lookup must still pick 550.
    gravaPedido(595, "AA", "DIGITANDO", 101, 0, "BL");
    EXPECT_EQ(kv::PedidoEmDigitacaoDoUsuario(10, 101, true).pedido, 550);
    // Without the third argument, orders on the BL channel stay out, so the answer is 510 again,
    // even with 590 and 595 present.
    EXPECT_EQ(kv::PedidoEmDigitacaoDoUsuario(10, 101).pedido, 510);
    // The question is built from the order, the company name and code, the customer name and code,
    // and the total, with CRLF between lines. The names and the total come from the fixture's seed
    // data.
    EXPECT_EQ(kv::PerguntaRecuperacaoPedido(510, 10),
              "Pedido 510\r\nEmpresa MATRIZ (Cód: 10)\r\nCliente MERCADO AZUL (Cód: 50)\r\nR$150,50\r\n"
              "esta em digitação, deseja recuperar?");
}

// "Não" to the recovery question, or "Desistir", on a stored order that was
// being changed gives the change back: the order stays as its last save
// left it (on its loading, in separation, approved), reserving what it
// did, its requests kept and its mark released. Only an order never saved
// is excluded.
TEST_F(CicloPedido, GivingUpAStoredOrderBeingChangedKeepsItAsItsLastSaveLeftIt)
{
    // Product 1 gets 100 units in stock at company 10 and no reservation, so each case's
    // reservation comes only from its own item.
    tdb.exec("insert into pro (procod, prodes) values (1, 'ARROZ');"
             "insert into est (estempparcod, estprocod, estqtde, estqtderes) values (10, 1, 100, 0)"
             "; select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    // Each case pairs a stored status with a loading code. A code of 0 is turned into null by the
    // nullif in the update below, so those orders have no loading.
    const struct {
        const char *status;
        int carregamento;
    } casos[] = {{"MT", 500}, {"MP", 500}, {"MP", 0}, {"AA", 0}};
    // Codes start at 701 because of the pre-increment, so each case gets a fresh order.
    int codigo = 700;
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.status) + " " + std::to_string(c.carregamento));
        ++codigo;
        gravaPedido(codigo, c.status, "DIGITANDO", 101);
        // This makes the order look like a saved order being changed by user 101. It sets the
        // loading, adds one item of 10 units of product 1 and one descpv request, and then lets
        // f_tratar_reserva compute company 10's reservations.
        tdb.exec(QStringLiteral("update pv set pvaltusuparcod = 101, pvusuparcodalterando = 101, pvcarcod = nullif(%2, "
                                "0) where pvcod = %1; insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                "pviqtde, pviqtdeate, pviuvemult) values (10, %1, 1, 1, 10, 10, 1); insert into descpv "
                                "(descpvcod, descpvtipo, descpvpvcod, descpvpviprocod, descpvpviseq) values (%1, 'P', "
                                "%1, 0, 0); select f_tratar_reserva(10)")
                     .arg(codigo)
                     .arg(c.carregamento));
        // The reservation is read after the order's item has been reserved, so the later check
        // proves that abandoning leaves it untouched.
        const QString reserva = noBanco("select trim_scale(estqtderes) from est");
        kv::AbandonaPedidoDigitado(codigo, 10);
        // For the first case the expected row is "MT|APROVADO|500|0": status and loading kept,
        // situation back to APROVADO, change mark cleared.
        EXPECT_EQ(pedido(codigo, "pvsta, pvsit, coalesce(pvcarcod, 0), pvusuparcodalterando"),
                  QStringLiteral("%1|APROVADO|%2|0").arg(QLatin1String(c.status)).arg(c.carregamento));
        EXPECT_EQ(noBanco("select trim_scale(estqtderes) from est"), reserva);
        // The order's single request row is still there.
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from descpv where descpvpvcod = %1").arg(codigo)), "1");
    }
}

TEST_F(CicloPedido, AbandoningExcludesTheOrderRemovesItsRequestsAndRecomputesReservations)
{
    gravaPedido(600, "AA", "DIGITANDO", 101);
    tdb.exec("insert into pro (procod, prodes) values (1, 'ARROZ')");
    tdb.exec("insert into est (estempparcod, estprocod, estqtde, estqtderes) values (10, 1, 100, 0)"
             "; select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    // One item of 5 units, so f_tratar_reserva reserves 5, as the next check shows.
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtde, pviqtdeate, pviuvemult) "
             "values (10, 600, 1, 1, 5, 5, 1)");
    tdb.exec("insert into descpv (descpvcod, descpvtipo, descpvpvcod, descpvpviprocod, descpvpviseq) "
             "values (1, 'P', 600, 0, 0)");
    tdb.exec("select f_tratar_reserva(10)");
    EXPECT_EQ(noBanco("select estqtderes from est"), "5");

    // Unlike the orders of the previous test, 600 has neither pvaltusuparcod nor
    // pvusuparcodalterando set. Abandoning it excludes it (status EX), deletes its descpv row and
    // brings the reservation back to 0.
    kv::AbandonaPedidoDigitado(600, 10);
    EXPECT_EQ(pedido(600, "pvsta"), "EX");
    EXPECT_EQ(noBanco("select estqtderes from est"), "0");
    EXPECT_EQ(noBanco("select count(*) from descpv"), "0");
}

// Both functions take the stored status and the mapped and assembled flags, and return an empty
// string when the step is allowed or the refusal text otherwise.
TEST(CicloPedidoRecusas, ChangeAndExclusionByStoredStatusAndRights)
{
    // Only a prefix: each case appends "alteração do pedido." or "exclusão do pedido." to it.
    const QString separado = QStringLiteral("Pedido já foi Separado. Solicite ao supervisor a ");
    const QString carregado = QStringLiteral("Pedido já foi Carregado. Solicite ao supervisor a exclusão do pedido.");
    const QString faturado = QStringLiteral("Pedido já foi Faturado.");
    const struct {
        const char *status;
        bool mapeado, montado;
        QString alteracao, exclusao;
    } casos[] = {
        {"AA", false, false, {}, {}},
        {"AP", false, false, {}, {}},
        {"MP", false, true, separado + "alteração do pedido.", separado + "exclusão do pedido."},
        {"MP", true, false, {}, {}},
        // Separating is refused for a change only.
        {"SP", false, true, separado + "alteração do pedido.", {}},
        {"SP", true, false, {}, {}},
        {"MT", true, false, carregado, carregado},
        {"MT", false, true, {}, {}},
        {"FT", true, true, faturado, faturado},
        {"FT ", false, false, faturado, faturado},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.status) + (c.mapeado ? " mapped" : "") + (c.montado ? " assembled" : ""));
        // The last case, "FT " with a trailing blank, expects the same refusals as "FT".
        EXPECT_EQ(kv::RecusaAlteracaoPedido(QString::fromLatin1(c.status), c.mapeado, c.montado), c.alteracao);
        EXPECT_EQ(kv::RecusaExclusaoPedido(QString::fromLatin1(c.status), c.mapeado, c.montado), c.exclusao);
    }
}

TEST_F(CicloPedido, AnOrderReferredToByALiveOrderCannotBeExcluded)
{
    gravaPedido(700, "AA", "APROVADO", 101);
    gravaPedido(701, "AA", "APROVADO", 101);
    // Order 701 now refers to 700, so excluding 700 is refused, and the refusal names 701.
    tdb.exec("update pv set pvrefpvcod = 700 where pvcod = 701");
    EXPECT_EQ(kv::RecusaPedidoReferenciado(700),
              "Este pedido esta referenciado ao pedido: 701\r\nÉ necessário primeiro excluir o pedido referenciado.");
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'EX' where pvcod = 701");
    // Once the referring order has status EX, it no longer blocks, and the refusal is empty.
    EXPECT_EQ(kv::RecusaPedidoReferenciado(700), "");
    EXPECT_EQ(kv::StatusGravadoPedido(701), "EX");
}

// Orders are numbered per company: what the order screen reads or writes by
// an order's number is its own company's order, even where a reading by the
// number alone meets the other company's order of that number first.
TEST_F(CicloPedido, OrdersOfTwoCompaniesSharingANumberEachFindTheirOwn)
{
    gravaPedido(900, "AA", "DIGITANDO", 101);
    gravaPedido(901, "AA", "APROVADO", 101);
    // Both orders are copied to company 20 with status AP and situation BLOQUEADO. Only company
    // 20's 901 refers to 900. The company 10 rows get pvobsped 'MATRIZ'.
    tdb.exec(R"(
insert into par (parcod, pardes) values (20, 'FILIAL');
insert into emp (empparcod) values (20);
create temp table outra as select * from pv where pvcod in (900, 901);
update outra set pvempparcod = 20, pvsta = 'AP', pvsit = 'BLOQUEADO';
insert into pv select * from outra;
update pv set pvrefpvcod = 900 where pvcod = 901 and pvempparcod = 20;
update pv set pvobsped = 'MATRIZ' where pvempparcod = 10;
)");
    // This checks that a reading by number alone with limit 1 meets company 20's 900 first. If it
    // did not, the cases below could pass even for a function that ignores the company.
    ASSERT_EQ(tdb.scalar("select pvempparcod from pv where pvcod = 900 limit 1"), "20");
    const struct {
        const char *caso;
        // Each case is a closure returning the value to compare, so the steps that write run only
        // inside the loop below, in table order.
        std::function<QString()> le;
        const char *esperado;
    } casos[] = {
        {"stored status", [] { return kv::StatusGravadoPedido(900); }, "AA"},
        {"referred to by a live order", [] { return kv::RecusaPedidoReferenciado(900); }, ""},
        {"approved", [this] {
             // Only company 10's row may become APROVADO; the expected "APROVADO/BLOQUEADO" shows
             // company 20's row untouched.
             kv::MarcaPedidoAprovado(900);
             return tdb.scalar("select pvsit from pv where pvcod = 900 and pvempparcod = 10") + '/'
                    + tdb.scalar("select pvsit from pv where pvcod = 900 and pvempparcod = 20");
         },
         "APROVADO/BLOQUEADO"},
        {"purchase history of the customer", [this] {
             // One invoice at company 10 for customer 50 and order 900, with two lines: products 1
             // and 2.
             tdb.exec("insert into nf (nfcod, nfempparcod, nfnum, nfserie, nfparcod, nfpvcod, nfopnfcod, nfsta, "
                      "nfdtemi) values (1, 10, 1, '1', 50, 900, 1, 'IM', now());"
                      "insert into pro (procod, prodes) values (1, 'ARROZ'), (2, 'FEIJAO');"
                      "insert into nfi (nfinfcod, nfiprocod, nfiuvecod) values (1, 1, 0), (1, 2, 0)");
             // The invoice once, however many lines it has; a product
             // keeps the invoices that have a line of it.
             QStringList contagens;
             // An empty filter counts the invoice once despite its two lines. Product 2 has a
             // line, giving 1. Product 3 has none, giving 0. So the expected result is "1/1/0".
             for (const char *produto : {"", "2", "3"}) {
                 kv::FiltroHistoricoCompras filtro;
                 filtro.produto = QString::fromLatin1(produto);
                 // The returned text uses :0 and :1 placeholders. They are replaced textually here
                 // with the customer and the product so that scalar can run it as a subquery.
                 const kv::SqlComParametros s = kv::SqlHistoricoCompras(50, filtro);
                 contagens << tdb.scalar(
                     "select count(*) from ("
                     + QString(s.texto).replace(":0", "50").replace(":1", QString::fromLatin1(produto)) + ") h");
             }
             return contagens.join(u'/');
         },
         "1/1/0"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(c.le(), c.esperado);
    }
}

TEST_F(CicloPedido, TakingAnOrderMarksItUnlessAnotherUserHoldsIt)
{
    gravaPedido(800, "AA", "APROVADO", 101);
    // An empty answer means taken: the situation becomes DIGITANDO and the mark holds user 101.
    EXPECT_EQ(kv::TomaPedidoParaAlteracao(800, 101), "");
    EXPECT_EQ(pedido(800, "pvsit, pvusuparcodalterando"), "DIGITANDO|101");
    // His own mark passes again.
    EXPECT_EQ(kv::TomaPedidoParaAlteracao(800, 101), "");

    // User 102 is refused with a text naming the holder, and the mark stays with 101.
    EXPECT_EQ(kv::TomaPedidoParaAlteracao(800, 102),
              "Este pedido não pode ser alterado pois já está sendo pelo usuário :ANA OPERADORA!");
    EXPECT_EQ(pedido(800, "pvusuparcodalterando"), "101");

    // Giving back frees only the user's own mark.
    kv::LiberaPedidoDoUsuario(800, 102);
    EXPECT_EQ(pedido(800, "pvusuparcodalterando"), "101");
    kv::LiberaPedidoDoUsuario(800, 101);
    // Releasing sets the mark to 0, not null.
    EXPECT_EQ(pedido(800, "pvusuparcodalterando"), "0");
}

TEST_F(CicloPedido, TwoWorkstationsAlteringOneFreeOrderLeaveOneHolder)
{
    gravaPedido(810, "AA", "APROVADO", 101);
    QString respostaA;
    // The two closures run through the tdb and db connections. The test expects the first (user
    // 102) to take the order and the second (user 101) to be refused, so exactly one holder
    // remains.
    kv::test::DuasEstacoes(
        tdb, db, [] { EXPECT_EQ(kv::TomaPedidoParaAlteracao(810, 102), ""); },
        [&] { respostaA = kv::TomaPedidoParaAlteracao(810, 101); });
    EXPECT_EQ(respostaA, "Este pedido não pode ser alterado pois já está sendo pelo usuário :BETO OPERADOR!");
    EXPECT_EQ(pedido(810, "pvusuparcodalterando"), "102");
}

TEST_F(CicloPedido, AbandoningAChangeNeedsACollectionTypeThatSuitsThePlan)
{
    gravaPedido(900, "AA", "DIGITANDO", 101);
    try {
        kv::DesisteAlteracaoPedido(900, 4, 1);  // 30 days against a cash collection type
        // Reached only if no Exception was thrown.
        ADD_FAILURE() << "accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Cobrança inválida para esse plano de pagamento");
    }
    // The refused attempt must leave the order still being typed.
    EXPECT_EQ(pedido(900, "pvsit"), "DIGITANDO");
    // Collection type 2 suits plan 4, so the change is given up and the order returns to APROVADO.
    kv::DesisteAlteracaoPedido(900, 4, 2);
    EXPECT_EQ(pedido(900, "pvsit"), "APROVADO");
}

} // namespace
