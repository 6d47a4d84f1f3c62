// The approval of basket proposals against the database: the basket created
// from a proposal in one transaction (or nothing, with the failure named),
// the reference basket brought to the proposal, whole quantities halves to
// even, the production order of an approved proposal and its stock
// critique repeated under the stock rows' locks with its reservation, and two
// stations sending one proposal, or two proposals for the last units, to
// production.

#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "sales/baskets/AprovacaoCesta.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioReservaCesta.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// The fixture's database is shared by every test: company 10 is current, products 501 to 503 are
// basket items with 100 in stock each, 900 is an existing basket, and proposal 40 is pending with
// three items.
struct AprovacaoCesta : ::testing::Test, kv::test::BancoDeTela {
    AprovacaoCesta()
    {
        CodigoEmpresa = 10;
        // The user row ties login ana to party 77, and 77 is the user code the approval writes in
        // cbpropaltusuparcod and opcadusuparcod.
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 77)");
        // Moving seq_pro to 9000 makes 9001 the code of the first basket created, which is the
        // code the tests look up.
        tdb.exec("select setval('seq_pro', 9000)");
        // Starting uve_uvecod_seq at 100 keeps new packaging codes clear of the fixture's
        // packagings 1 to 4.
        tdb.exec("select setval('uve_uvecod_seq', 100)");
        tdb.exec("insert into pro (procod, prodes) values (501, 'ARROZ'), (502, 'FEIJAO'), (503, 'OLEO'), "
                 "(900, 'CESTA REFERENCIA')");
        // Product 503 has null weights, and the weight checks still come out as sums of 501 and
        // 502 alone.
        tdb.exec("insert into uve (uvecod, uvetipo, uveprocod, uvemult, uvedispven, uvepesoliq, uvepesobruto) "
                 "values (1, 'P', 501, 1, 'S', 1, 1.1), (2, 'P', 502, 1, 'S', 0.5, 0.8), (3, 'P', 503, 1, 'S', "
                 "null, null), (4, 'P', 900, 1, 'S', 0, 0)");
        // Stock is inserted and committed through the test helpers, so the reservation checks
        // start from zero reservations.
        tdb.exec("insert into est (estprocod, estempparcod, estqtde, estqtderes, estqtdebloq, estqtdepend, "
                 "estqtdediverg) values (501, 10, 100, 0, 0, 0, 0), (502, 10, 100, 0, 0, 0, 0), "
                 "(503, 10, 100, 0, 0, 0, 0), (900, 10, 0, 0, 0, 0, 0); select teste_estoque_inseridos(); commit; "
                 "select teste_estoque_inseridos_sem_movimentos()");
        // Company 10's basket configuration feeds the new basket's product, packaging and price
        // rows, such as the commission 2.5 seen in preco.
        tdb.exec("insert into confcb (confcbempparcod, confcbprodepcod, confcbpromarcascod, confcbproemb, "
                 "confcbproun, confcbproembmaster, confcbproncm, confcbuvedes, confcbuveun, confcbuvemult, "
                 "confcbuvedivunit, confcbestappcod, confcbestcecod, contcbfpeforparcod, contcbestdispven, "
                 "contcbestdispfv, contcbprecodisp, contcbprecoperccom, contcbprecomargideal, contcbprecodesc, "
                 "contcbprecoaum) values (10, 3, 4, 'CX', 'CX', 1, '19059090', 'CESTA', 'UN', 1, 1, 2, 5, 900, "
                 "'S', 'N', 'S', 2.5, 30, 1, 0)");
        // Proposal 40 creates a basket; 1.5 and 2.5 both become 2.
        tdb.exec("insert into cbprop (cbpropcod, cbpropsta, cbpropdes, cbproplpcod, cbpropcadpro, cbpropcadcli, "
                 "cbpropcadusuparcod, cbpropvl, cbpropvlven) values (40, 'P', 'CESTA DA PROPOSTA', 1, 'C', 'N', 77, "
                 "20, 18)");
        // Item values: 501 is 2 at 5 (sold at 4.5), 502 is 1.5 at 3 (2.7), and 503 is 2.5 at 2
        // (1.8), each with a 10 % discount.
        tdb.exec("insert into cbpropi (cbpropicbpropcod, cbpropiprocod, cbpropiqtde, cbpropivl, cbpropipercdesc, "
                 "cbpropivlven) values (40, 501, 2, 5, 10, 4.5), (40, 502, 1.5, 3, 10, 2.7), (40, 503, 2.5, 2, 10, "
                 "1.8)");
    }
    // Resetting the company code keeps it from reaching the next fixture.
    ~AprovacaoCesta() override { CodigoEmpresa = 0; }

    // The test compares the stored reservations with the ones counted from orders to catch drift
    // between them.
    QString reservas() const { return kv::test::ReservasCesta(tdb); }
    QString recalculadas() const { return kv::test::ReservasContadasCesta(tdb); }
    QString linhas(int procod) const
    {
        // Returns the number of pro, est, uve, fpe, cbi and preco rows for a product, joined by
        // "|". For a complete basket this reads "1|1|1|1|3|1", and after a rollback it reads
        // "0|0|0|0|0|0".
        return noBanco(QStringLiteral("select concat_ws('|', (select count(*) from pro where procod=%1), (select "
                                      "count(*) from est where estprocod=%1), (select count(*) from uve where "
                                      "uveprocod=%1), (select count(*) from fpe where fpeprocod=%1), (select "
                                      "count(*) from cbi where cbicbprocod=%1), (select count(*) from preco where "
                                      "precoprocod=%1))")
                           .arg(procod));
    }
};

TEST_F(AprovacaoCesta, WholeQuantitiesRoundHalvesToEven)
{
    const struct {
        const char *qtde, *inteira;
    } casos[] = {{"1.5", "2"}, {"2.5", "2"}, {"3.5", "4"}, {"0.5", "0"}, {"1.49", "1"}, {"7", "7"}};
    for (const auto &c : casos)
        EXPECT_EQ(kv::QtdeInteiraCesta(Decimal::fromString(QString::fromLatin1(c.qtde))),
                  Decimal::fromString(QString::fromLatin1(c.inteira)))
            << c.qtde;
}

TEST_F(AprovacaoCesta, ApprovalCreatesOneBasketPricedAtTheUndiscountedWholeQuantities)
{
    // Each pair gives a proposal and a quantity to produce. With 0, no production order is made,
    // as the count of op rows below shows.
    const kv::ResultadoAprovacaoCesta r = kv::AprovaPropostasCesta({{40, 0}});
    EXPECT_EQ(r.aprovadas, 1);
    EXPECT_TRUE(r.falhas.isEmpty()) << r.falhas.join(u'\n').toStdString();
    EXPECT_EQ(linhas(9001), "1|1|1|1|3|1");
    // The typed quantities 2, 1.5 and 2.5 each become the whole quantity 2.
    EXPECT_EQ(noBanco("select string_agg(cbiitemprocod || ':' || trim_scale(cbiqtde), ',' order by cbiitemprocod) "
                      "from cbi where cbicbprocod = 9001"),
              "501:2,502:2,503:2");
    // 2 x 5 + 2 x 3 + 2 x 2, the list values, not the discounted ones.
    EXPECT_EQ(noBanco("select concat_ws('|', precolpcod, trim_scale(precovlvendaatual), "
                      "trim_scale(precovlvendafuturo), precodisp, trim_scale(precoperccom)) from preco"),
              "1|20|20|S|2.5");
    // Weights of the quantities typed: 2 x 1 + 1.5 x 0.5, 2 x 1.1 + 1.5 x 0.8.
    EXPECT_EQ(noBanco("select concat_ws('|', trim_scale(uvepesoliq), trim_scale(uvepesobruto), uvedispven, "
                      "uvedispfv, uvedispentr) from uve where uveprocod = 9001"),
              "2.75|3.4|S|N|N");
    // One volume and an empty barcode, not a null one.
    EXPECT_EQ(noBanco("select trim_scale(uvevolume) || ':' || coalesce(uvecodbar, '(nulo)') from uve where uveprocod = 9001"),
              "1:");
    // The approval marks the proposal A, links it to basket 9001 and records user 77 as the one
    // who changed it.
    EXPECT_EQ(noBanco("select concat_ws('|', trim(cbpropsta), cbpropcbprocod, cbpropacao, cbpropaltusuparcod) from cbprop"),
              "A|9001|UPDATE-APROVACAO PROPOSTA|77");
    EXPECT_EQ(noBanco("select count(*) from op"), "0");
    // Approved already: a second approval changes nothing and says so.
    EXPECT_EQ(kv::AprovaPropostasCesta({{40, 0}}).falhas,
              QStringList{QStringLiteral("Proposta 40: Proposta já foi aprovada anteriormente.")});
    // Five products means the four of the fixture plus 9001, so the repeated approval created no
    // second basket.
    EXPECT_EQ(noBanco("select count(*) from pro"), "5");
}

TEST_F(AprovacaoCesta, FailedBasketCreationLeavesNoRowAndIsReported)
{
    // A trigger that fails every insert into preco makes basket creation fail near its end, after
    // the product rows were already written in the same transaction.
    tdb.exec("create function falha_preco() returns trigger language plpgsql as $$ begin raise exception "
             "'preco recusado'; end $$; create trigger falha_preco before insert on preco for each row execute "
             "function falha_preco()");
    const kv::ResultadoAprovacaoCesta r = kv::AprovaPropostasCesta({{40, 10}});
    // The proposal still counts as approved, and the failure is reported instead of thrown.
    EXPECT_EQ(r.aprovadas, 1);
    ASSERT_EQ(r.falhas.size(), 1);
    EXPECT_TRUE(r.falhas.first().startsWith(QStringLiteral("Proposta 40: a cesta não foi criada: ")))
        << r.falhas.first().toStdString();
    // Every row of the basket is gone, which shows the whole creation was rolled back together.
    EXPECT_EQ(linhas(9001), "0|0|0|0|0|0");
    EXPECT_EQ(noBanco("select count(*) from uve where uveestprocod = 9001"), "0");
    // The approval itself stays; no order without a basket.
    EXPECT_EQ(noBanco("select trim(cbpropsta) || '|' || coalesce(cbpropcbprocod, 0) from cbprop"), "A|0");
    EXPECT_EQ(noBanco("select count(*) from op"), "0");
}

TEST_F(AprovacaoCesta, ReferenceBasketTakesTheCompositionAndOnlyAnExistingPrice)
{
    // With cbpropcadpro 'A' and basket 900 linked, the approval rewrites that basket instead of
    // creating a product.
    tdb.exec("update cbprop set cbpropcadpro = 'A', cbpropcbprocod = 900");
    // The existing composition, 501 at 5, must be replaced by the proposal's items.
    tdb.exec("insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values (900, 501, 5)");
    // Only book 1, the proposal's book, gets the new price of 20. Book 2 keeps 77.
    tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual, precovlvendafuturo) values "
             "(1, 900, 99, 99), (2, 900, 77, 77)");
    EXPECT_TRUE(kv::AprovaPropostasCesta({{40, 0}}).falhas.isEmpty());
    EXPECT_EQ(noBanco("select string_agg(cbiitemprocod || ':' || trim_scale(cbiqtde), ',' order by cbiitemprocod) "
                      "from cbi where cbicbprocod = 900"),
              "501:2,502:2,503:2");
    EXPECT_EQ(noBanco("select string_agg(precolpcod || ':' || trim_scale(precovlvendaatual) || ':' || "
                      "trim_scale(precovlvendafuturo), ',' order by precolpcod) from preco"),
              "1:20:20,2:77:77");
    // 2 x 1 + 2 x 0.5 and 2 x 1.1 + 2 x 0.8 from the whole composition.
    EXPECT_EQ(noBanco("select trim_scale(uvepesoliq) || '|' || trim_scale(uvepesobruto) from uve where uveprocod = 900"),
              "3|3.8");
    // Four products means no new product was created.
    EXPECT_EQ(noBanco("select count(*) from pro"), "4");

    // A basket without a price row in the book keeps having none.
    tdb.exec("update cbprop set cbpropsta = 'P'");
    // The proposal is reopened and its book's price row removed, so the next approval has no row
    // to update in book 1.
    tdb.exec("delete from preco where precolpcod = 1");
    EXPECT_TRUE(kv::AprovaPropostasCesta({{40, 0}}).falhas.isEmpty());
    // The one remaining row is book 2's, so the approval inserted no price.
    EXPECT_EQ(noBanco("select count(*) from preco"), "1");
}

TEST_F(AprovacaoCesta, QuantityToProduceGivesOneReservedOrderPerBasket)
{
    EXPECT_TRUE(kv::AprovaPropostasCesta({{40, 10}}).falhas.isEmpty());
    // The order is status AA, belongs to proposal 40, was created by user 77 and has never been
    // changed.
    EXPECT_EQ(noBanco("select concat_ws('|', opempparcod, opsta, opcbpropcod, opacao, opobs, opcadusuparcod, "
                      "opaltusuparcod is null) from op"),
              "10|AA|40|INSERT - AUTOMATICO POR APROVACAO DA PROPOSTA|LANCADO AUTOMATICAMENTE|77|t");
    // One order line is the basket 9001 at the requested quantity of 10, and its attended quantity
    // is still null.
    EXPECT_EQ(noBanco("select concat_ws('|', opiprocod, trim_scale(opiqtde), opiqtdeate is null) from opi"),
              "9001|10|t");
    // The order's materials take each item's whole quantity, with the proposal's own value,
    // discount and sale value.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(':', opimpprocod, trim_scale(opimpqtde), trim_scale(opimpvl), "
                      "trim_scale(opimppercdesc), trim_scale(opimpvlven)), ',' order by opimpprocod) from opimp"),
              "501:2:5:10:4.5,502:2:3:10:2.7,503:2:2:10:1.8");
    // 10 baskets of 2 of each item, reserved as the server counts them.
    EXPECT_EQ(reservas(), "501=20,502=20,503=20");
    EXPECT_EQ(reservas(), recalculadas());

    // Sent to production: no second order, and no disapproval while it lives.
    EXPECT_THROW(kv::GeraOrdemProducaoProposta(40, 5), Exception);
    // While the order's status is not EX, disapproval is refused with the produced-proposal
    // message.
    EXPECT_EQ(kv::DesaprovaProposta(40), kv::PropostaJaProduzida());
    tdb.exec("update op set opsta = 'EX'");
    EXPECT_EQ(kv::DesaprovaProposta(40), "");
    // Disapproval sets the proposal back to P and keeps its cadpro 'A' and the link to basket
    // 9001.
    EXPECT_EQ(noBanco("select trim(cbpropsta) || cbpropcadpro || cbpropcbprocod from cbprop"), "PA9001");
    EXPECT_EQ(kv::DesaprovaProposta(40), "Proposta já está pendente.");
}

TEST_F(AprovacaoCesta, ProductionCritiqueNamesTheSoldAndStockQuantities)
{
    // At 3 of 501 a basket, 10 baskets need 30 against the 25 set below, while 8 baskets need only
    // 24.
    tdb.exec("update cbpropi set cbpropiqtde = 3 where cbpropiprocod = 501");
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 25) from est where estprocod = 501");
    EXPECT_EQ(kv::CriticaProducaoProposta(40, 10),
              "** Produto (501) ARROZ com estoque insuficiente.\n[Qt.Ven: 30, Qt.Estoque: 25]\n");
    EXPECT_EQ(kv::CriticaProducaoProposta(40, 8), "");
    // The order itself repeats the critique and refuses with its text, in
    // the batch approval too.
    const QString critica = kv::TextoCriticaProducao(kv::CriticaProducaoProposta(40, 10));
    EXPECT_EQ(critica, "Crítica: \n** Produto (501) ARROZ com estoque insuficiente.\n[Qt.Ven: 30, Qt.Estoque: "
                       "25]\n\nÉ necessário substituir o item para prosseguir.");
    // The batch approval gives the failure with a prefix rather than throwing.
    const kv::ResultadoAprovacaoCesta r = kv::AprovaPropostasCesta({{40, 10}});
    EXPECT_EQ(r.falhas, QStringList{QStringLiteral("Proposta 40: a ordem de produção não foi gerada: ") + critica});
    try {
        kv::GeraOrdemProducaoProposta(40, 10);
        ADD_FAILURE() << "produced without stock";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), critica);
    }
    // A refused order leaves neither an order nor a reservation behind.
    EXPECT_EQ(noBanco("select count(*) from op"), "0");
    EXPECT_EQ(reservas(), "");
}

TEST_F(AprovacaoCesta, TwoStationsProducingTheLastUnitsTakeThemOnce)
{
    // 20 of ARROZ in stock; proposals 41 and 42, one ARROZ a basket, each
    // sent to production for 20 baskets at once.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 20) from est where estprocod = 501");
    // Proposals 41 and 42 are already approved on basket 900, each with one ARROZ.
    tdb.exec("insert into cbprop (cbpropcod, cbpropsta, cbpropdes, cbproplpcod, cbpropcadpro, cbpropcadcli, "
             "cbpropcadusuparcod, cbpropcbprocod) values (41, 'A', 'UM', 1, 'A', 'N', 77, 900), "
             "(42, 'A', 'DOIS', 1, 'A', 'N', 77, 900)");
    tdb.exec("insert into cbpropi (cbpropicbpropcod, cbpropiprocod, cbpropiqtde, cbpropivl, cbpropipercdesc, "
             "cbpropivlven) values (41, 501, 1, 5, 0, 5), (42, 501, 1, 5, 0, 5)");
    QString recusa = QStringLiteral("gerou");
    // The two calls run from the two stations against one stock of 20, and each call alone would
    // take all 20.
    kv::test::DuasEstacoes(
        tdb, db, [&] { kv::GeraOrdemProducaoProposta(41, 20); },
        [&] {
            try {
                kv::GeraOrdemProducaoProposta(42, 20);
            } catch (const Exception &e) {
                recusa = e.Message();
            }
        });
    // The refused station saw stock 0, so it counted the units the other order had already
    // reserved.
    EXPECT_EQ(recusa, kv::TextoCriticaProducao(QStringLiteral("** Produto (501) ARROZ com estoque insuficiente.\n"
                                                              "[Qt.Ven: 20, Qt.Estoque: 0]\n")));
    EXPECT_EQ(noBanco("select string_agg(opcbpropcod::text, ',') from op"), "41");
    EXPECT_EQ(reservas(), "501=20");
    EXPECT_EQ(reservas(), recalculadas());
    // The refusal leaves no transaction open on this station's connection.
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(AprovacaoCesta, TwoStationsSendingOneProposalToProductionMakeOneOrder)
{
    // Proposal 40 is approved on basket 900, so both stations can send it to production.
    tdb.exec("update cbprop set cbpropsta = 'A', cbpropcbprocod = 900");
    QString recusa = QStringLiteral("gerou");
    kv::test::DuasEstacoes(
        tdb, db, [&] { kv::GeraOrdemProducaoProposta(40, 10); },
        [&] {
            try {
                kv::GeraOrdemProducaoProposta(40, 10);
            } catch (const Exception &e) {
                recusa = e.Message();
            }
        });
    // The losing station is refused as already produced rather than for lack of stock.
    EXPECT_EQ(recusa, kv::PropostaJaProduzida());
    // One order with three materials shows that the losing station wrote none of its own rows.
    EXPECT_EQ(noBanco("select count(*) || '|' || (select count(*) from opimp) from op"), "1|3");
}

} // namespace
