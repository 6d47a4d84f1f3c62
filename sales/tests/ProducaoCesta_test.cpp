// Basket production orders against the database: the reservations an order
// takes and gives back as it is saved, altered and deleted, the production
// entry's movements and its cancellation, the item exchange refused where
// stock does not cover it, and two workstations working on the same stock or
// the same order at once.

#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "sales/baskets/OrdemProducaoCesta.h"
#include "sales/baskets/TrocaItemCesta.h"
#include "sales/tests/ApoioEstacoes.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using kv::Decimal;

struct ProducaoCesta : ::testing::Test, kv::test::BancoDeTela {
    ProducaoCesta()
    {
        // The order header is saved with this company code (the first test expects opempparcod
        // 10), and every est row and the recount below use company 10; the destructor puts it back
        // to 0 after each test.
        CodigoEmpresa = 10;
        // The assertions expect 77, this user's usufunparcod, in the creator, alterer and movement
        // user columns rather than the usuid 1.
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 77)");
        // Basket 9001 holds two units of A (501); basket 9002 one of A and
        // three of B (502).
        tdb.exec("insert into pro (procod, prodes) values (501, 'ACUCAR A'), (502, 'FEIJAO B'), "
                 "(9001, 'CESTA UM'), (9002, 'CESTA DOIS')");
        // The uve rows below are inserted with explicit codes, so the sequence is moved past them
        // first; otherwise a later generated code could collide with codes 1 to 5.
        tdb.exec("select setval('uve_uvecod_seq', 100)");
        // One unit of sale per product with multiplier 1; the entry movements copy code,
        // description, unit and multiplier from these rows, as in 1|PACOTE|PC|1 and 3|CAIXA|CX|1.
        tdb.exec("insert into uve (uvecod, uvetipo, uveprocod, uvedes, uveun, uvemult, uvedispven) values "
                 "(1, 'P', 501, 'PACOTE', 'PC', 1, 'S'), (2, 'P', 502, 'SACO', 'SC', 1, 'S'), "
                 "(3, 'P', 9001, 'CAIXA', 'CX', 1, 'S'), (4, 'P', 9002, 'FARDO', 'FD', 1, 'S')");
        // 100 of each component and none of either basket; the real cost 3.25 of A is what the
        // entry test's basket cost of 6.50 is derived from.
        tdb.exec("insert into est (estprocod, estempparcod, estqtde, estqtderes, estqtdebloq, estqtdepend, "
                 "estqtdediverg, estcustoreal) values (501, 10, 100, 0, 0, 0, 0, 3.25), "
                 "(502, 10, 100, 0, 0, 0, 0, 1.10), (9001, 10, 0, 0, 0, 0, 0, 0), (9002, 10, 0, 0, 0, 0, 0, 0)"
                 "; select teste_estoque_inseridos(); commit; "
                 "select teste_estoque_inseridos_sem_movimentos()");
        // Per-basket quantities: each basket of 9001 needs 2 of A, each of 9002 needs 1 of A and 3
        // of B, so N baskets reserve N times these.
        tdb.exec("insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values (9001, 501, 2), (9002, 501, 1), "
                 "(9002, 502, 3)");
    }
    ~ProducaoCesta() override { CodigoEmpresa = 0; }

    // Reserved quantity of both components as one string such as "501:20.00,502:0.00", so a single
    // comparison checks both products in a fixed order.
    QString reservas() const
    {
        return noBanco("select string_agg(estprocod || ':' || estqtderes::numeric(12,2), ',' order by estprocod) "
                       "from est where estprocod in (501, 502)");
    }
    // Reserved stock as the server recomputes it from the open orders.
    QString recalculadas() const
    {
        // The left join against a fixed list keeps a product with no open reservation line as
        // 0.00, so the string has the same shape as reservas() and the two compare directly.
        return noBanco("select string_agg(p || ':' || coalesce(q, 0)::numeric(12,2), ',' order by p) from "
                       "(values (501), (502)) v(p) left join (select procod, sum(qtde) q from f_reserva_linhas(10) "
                       "group by procod) r on r.procod = v.p");
    }
    // Stock of every product, baskets included, so entries and cancellations show both the
    // components leaving and the baskets arriving.
    QString estoques() const
    {
        return noBanco("select string_agg(estprocod || ':' || estqtde::numeric(12,2), ',' order by estprocod) "
                       "from est");
    }
    // Code 0 saves a new order and any other code alters that order; the saved code is returned
    // and refusals come back as exceptions. The loaded lines are left unset, and the alterations
    // made through here are accepted.
    int grava(int cod, QList<kv::LinhaOPCesta> linhas)
    {
        kv::OrdemProducaoCesta op;
        op.cod = cod;
        op.linhas = linhas;
        return kv::GravaOrdemProducaoCesta(op);
    }
};

TEST_F(ProducaoCesta, ReservationsFollowTheOrderThroughSaveAlterationAndDeletion)
{
    // 10 baskets of 9001 at 2 A each reserve 20 of A and none of B.
    const int cod = grava(0, {{9001, Decimal(10), {}}});
    EXPECT_EQ(reservas(), "501:20.00,502:0.00");
    // Materials are stored per basket: 9001 with 2 of 501, not the 20 for the whole order.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(':', opimpopiprocod, opimpprocod, trim_scale(opimpqtde)), ',') from opimp"),
              "9001:501:2");
    // A new order is stored for company 10 with status AA, creator 77 and a creation time.
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', opempparcod, opsta, opcadusuparcod, opcadhorario is not "
                                     "null) from op where opcod = %1")
                          .arg(cod)),
              "10|AA|77|t");

    // Each step saves the same order again with its whole new set of lines, so the steps build on
    // each other: 12 baskets reserve 24 A; adding 5 of 9002 adds 5 A and 15 B, giving 29 and 15;
    // dropping the 9001 line leaves 5 and 15.
    struct Passo {
        const char *nome;
        QList<kv::LinhaOPCesta> linhas;
        const char *reservas;
        const char *materiais;
    } passos[] = {
        {"altered to 12", {{9001, Decimal(12), {}}}, "501:24.00,502:0.00", "9001:501:2"},
        {"saved unchanged", {{9001, Decimal(12), {}}}, "501:24.00,502:0.00", "9001:501:2"},
        {"a second basket added", {{9001, Decimal(12), {}}, {9002, Decimal(5), {}}}, "501:29.00,502:15.00",
         "9001:501:2,9002:501:1,9002:502:3"},
        {"the first line removed", {{9002, Decimal(5), {}}}, "501:5.00,502:15.00", "9002:501:1,9002:502:3"},
    };
    // After every save the stored reservation must also equal the server's recount from open
    // orders, not just the expected string.
    for (const Passo &p : passos) {
        EXPECT_EQ(grava(cod, p.linhas), cod) << p.nome;
        EXPECT_EQ(reservas(), p.reservas) << p.nome;
        EXPECT_EQ(reservas(), recalculadas()) << p.nome;
        // Ordered explicitly because two baskets can leave several material rows whose order would
        // otherwise vary.
        EXPECT_EQ(noBanco("select string_agg(concat_ws(':', opimpopiprocod, opimpprocod, trim_scale(opimpqtde)), ',' order by "
                          "opimpopiprocod, opimpprocod) from opimp"),
                  p.materiais)
            << p.nome;
    }
    // Lines are replaced, not added to: after the last step only the 9002 line is left.
    EXPECT_EQ(noBanco("select string_agg(opiprocod || ':' || trim_scale(opiqtde), ',') from opi"), "9002:5");
    // The only order in the database carries the alterer 77 and an alteration time.
    EXPECT_EQ(noBanco("select count(*) from op where opaltusuparcod = 77 and opalthorario is not null"), "1");

    // Deletion reports a refusal as returned text; an empty string means it went through.
    EXPECT_EQ(kv::ExcluiOrdemProducaoCesta(cod), "");
    // Deleting gives back the whole remaining reservation, 5 of A and 15 of B, down to zero.
    EXPECT_EQ(reservas(), "501:0.00,502:0.00");
    EXPECT_EQ(reservas(), recalculadas());
    // The order and its rows stay, deleted.
    EXPECT_EQ(noBanco("select opsta || '|' || (select count(*) from opimp) from op"), "EX|2");
}

// Once an order is produced or deleted, both deletion and alteration refuse it and the
// reservations stay where they were.
TEST_F(ProducaoCesta, ProducedOrDeletedOrdersRefuseAlterationAndDeletion)
{
    const int produzida = grava(0, {{9001, Decimal(1), {}}});
    const int excluida = grava(0, {{9001, Decimal(1), {}}});
    // The status is set by hand, without an entry, so this order keeps its reservation of 2 A.
    tdb.exec(QStringLiteral("update op set opsta = 'PD' where opcod = %1").arg(produzida));
    // The second order is deleted for real first, giving back its own 2 A, so the reservation
    // captured next holds only the produced order's 2.
    EXPECT_EQ(kv::ExcluiOrdemProducaoCesta(excluida), "");
    const QString antes = reservas();

    // Each state gets its own refusal text, returned rather than thrown.
    EXPECT_EQ(kv::ExcluiOrdemProducaoCesta(produzida), kv::OPExcluiProduzida());
    EXPECT_EQ(kv::ExcluiOrdemProducaoCesta(excluida), kv::OPExcluiExcluida());
    EXPECT_EQ(kv::OPExcluiProduzida(), "Esta Ordem de Produção não pode mais ser excluída pois já foi produzida.");
    // Alteration, unlike deletion, throws, with one message for both states.
    for (int cod : {produzida, excluida}) {
        try {
            grava(cod, {{9001, Decimal(3), {}}});
            // Reached only if the save did not throw; the loop goes on to the other order.
            ADD_FAILURE() << cod;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), "Esta Ordem de Produção já não está mais diponivel para alteração.");
        }
    }
    EXPECT_EQ(reservas(), antes);
    // Both orders keep the quantity 1 they were saved with; the refused alterations to 3 wrote
    // nothing.
    EXPECT_EQ(noBanco("select string_agg(opsta || ':' || trim_scale(opiqtde), ',' order by opcod) from op join opi on "
                      "opiopcod = opcod"),
              "PD:1,EX:1");
}

// Two workstations alter one order, each from the lines it loaded: the lines
// are written whole, so the later save would drop the line the first added
// and put back the quantity it changed. It is refused instead and writes
// nothing; saved from what is stored now it goes through.
TEST_F(ProducaoCesta, AnAlterationOverLinesAnotherWorkstationChangedIsRefused)
{
    // Both workstations start from this order of 10 baskets of 9001.
    const int cod = grava(0, {{9001, Decimal(10), {}}});
    // What the first workstation loaded before the other one saved.
    const QList<kv::LinhaOPCesta> lidas{{9001, Decimal(10), {}}};
    // The other workstation raises the plan to 12 and adds basket 9002.
    grava(cod, {{9001, Decimal(12), {}}, {9002, Decimal(4), {}}});
    // What is stored after the other workstation's save, used to show the refused save left it
    // alone.
    const QString depoisDoOutro = noBanco("select string_agg(opiprocod || ':' || trim_scale(opiqtde), ',' order by "
                                          "opiprocod) from opi");
    const QString reservasDoOutro = reservas();
    ASSERT_EQ(depoisDoOutro, "9001:12,9002:4");

    // Built by hand because grava() does not set the loaded lines, which are what the save
    // compares with the stored ones.
    kv::OrdemProducaoCesta op;
    op.cod = cod;
    op.linhas = {{9001, Decimal(11), {}}};
    // The loaded 9001:10 no longer matches the stored 9001:12 and 9002:4, so the save must be
    // refused.
    op.lidas = lidas;
    try {
        kv::GravaOrdemProducaoCesta(op);
        ADD_FAILURE() << "the stale alteration was saved";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), kv::OPAlteradaPorOutro());
    }
    EXPECT_EQ(noBanco("select string_agg(opiprocod || ':' || trim_scale(opiqtde), ',' order by opiprocod) from opi"),
              depoisDoOutro);
    EXPECT_EQ(reservas(), reservasDoOutro);
    // The refusal leaves no transaction open on this connection.
    EXPECT_FALSE(db.InTransaction());

    // The same lines as stored, listed in the other order, are accepted, so the comparison does
    // not depend on line order.
    op.lidas = QList<kv::LinhaOPCesta>{{9002, Decimal(4), {}}, {9001, Decimal(12), {}}};
    kv::GravaOrdemProducaoCesta(op);
    // The alteration writes its lines whole: 9002 is dropped and 9001 becomes 11.
    EXPECT_EQ(noBanco("select string_agg(opiprocod || ':' || trim_scale(opiqtde), ',' order by opiprocod) from opi"),
              "9001:11");
    EXPECT_EQ(reservas(), recalculadas());
}

// Every refused save, whether by its own lines or by short stock, throws and leaves no order and
// no reservation behind.
TEST_F(ProducaoCesta, SaveRefusesImpossibleOrdersAndShortStockWritingNothing)
{
    const struct {
        QList<kv::LinhaOPCesta> linhas;
        const char *mensagem;
    } casos[] = {
        {{}, "Uma Ordem de Produção deve ter ao menos um Item lançado."},
        {{{9001, Decimal(0), {}}}, "A quantidade deve ser maior que zero!"},
        {{{9001, Decimal(-2), {}}}, "A quantidade deve ser maior que zero!"},
        // 51 baskets need 102 units of A; 100 are there.
        {{{9001, Decimal(51), {}}},
         "Não existe Ítens de Cesta-Básica sufucientes para produzir essa quantidade de Cesta-Básica\r\nÍtem da "
         "Cesta: ACUCAR A\r\nQtde Disp: 100\r\nQtde Final:102"},
    };
    // Each case is saved as a new order.
    for (const auto &c : casos) {
        try {
            grava(0, c.linhas);
            ADD_FAILURE() << c.mensagem;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem));
        }
    }
    // Not even the order header remains from the stock refusal.
    EXPECT_EQ(noBanco("select count(*) from op"), "0");
    EXPECT_EQ(reservas(), "501:0.00,502:0.00");

    // An alteration is checked against what it adds: with 40 reserved, 50
    // baskets add 60, which the 60 left cover; 51 would add 2 more.
    const int cod = grava(0, {{9001, Decimal(20), {}}});
    // 50 baskets make 100 of A reserved, exactly the stock, and are accepted.
    EXPECT_EQ(grava(cod, {{9001, Decimal(50), {}}}), cod);
    // 51 would make 102 reserved against 100 in stock.
    EXPECT_THROW(grava(cod, {{9001, Decimal(51), {}}}), Exception);
    // The refused 51 left the 100 reserved by the accepted 50.
    EXPECT_EQ(reservas(), "501:100.00,502:0.00");
}

// The stock check for a line typed on the screen counts what the lines already entered there will
// take, before anything is saved.
TEST_F(ProducaoCesta, ScreenCheckDiscountsLinesEnteredBeforeTheSave)
{
    // 100 of A: 40 baskets of 9001 take 80, so 9002 can take only 20 more.
    const QList<kv::ConsumoOPCesta> lancadas{{9001, Decimal(40), 501, Decimal(2)}};
    // Each basket of 9002 takes 1 A, so 20 of them use exactly the 20 left after 80.
    EXPECT_EQ(kv::RecusaEstoqueLinhaCesta(9002, Decimal(20), lancadas), "");
    // 21 is refused with 20 available and 21 needed.
    EXPECT_EQ(kv::RecusaEstoqueLinhaCesta(9002, Decimal(21), lancadas),
              kv::TextoEstoqueInsuficienteCesta(QStringLiteral("ACUCAR A"), Decimal(20), Decimal(21)));
    // Entering the same basket again replaces its own earlier entry.
    EXPECT_EQ(kv::RecusaEstoqueLinhaCesta(9001, Decimal(50), lancadas), "");
}

// If the save fails after it started writing, the order's lines and reservations stay as they were
// before it.
TEST_F(ProducaoCesta, FailureInTheMiddleOfASaveLeavesEveryReservation)
{
    const int cod = grava(0, {{9001, Decimal(10), {}}});
    // The trigger makes any insert into the materials table raise, so the save fails partway
    // through.
    tdb.exec("create function falha_opimp() returns trigger language plpgsql as $$ begin raise exception "
             "'opimp recusado'; end $$; create trigger falha_opimp before insert on opimp for each row execute "
             "function falha_opimp()");
    // The database error reaches the caller as kv::BaseException.
    EXPECT_THROW(grava(cod, {{9001, Decimal(12), {}}, {9002, Decimal(5), {}}}), kv::BaseException);
    // Still the 20 of A from the first save, not the 29 and 15 the failed save would have left.
    EXPECT_EQ(reservas(), "501:20.00,502:0.00");
    EXPECT_EQ(noBanco("select string_agg(opiprocod || ':' || trim_scale(opiqtde), ',') from opi"), "9001:10");
    // The failure leaves no transaction open.
    EXPECT_FALSE(db.InTransaction());
    tdb.exec("drop trigger falha_opimp on opimp");
    // Without the trigger the same save goes through: 12 × 2 + 5 × 1 = 29 of A and 5 × 3 = 15 of
    // B.
    EXPECT_EQ(grava(cod, {{9001, Decimal(12), {}}, {9002, Decimal(5), {}}}), cod);
    EXPECT_EQ(reservas(), "501:29.00,502:15.00");
}

TEST_F(ProducaoCesta, TwoOrdersForTheLastUnitsReserveThemOnce)
{
    // 20 of A is exactly enough for one order of 10 baskets at 2 each.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 20) from est where estprocod = 501");
    // Stays "gravou" if the second save does not throw, so the comparison below fails visibly.
    QString recusa = QStringLiteral("gravou");
    // The second workstation's save must see the first one's reservation of all 20, leaving 0 free
    // for the 20 it needs.
    kv::test::DuasEstacoes(
        tdb, db, [&] { grava(0, {{9001, Decimal(10), {}}}); },
        [&] {
            try {
                grava(0, {{9001, Decimal(10), {}}});
            } catch (const Exception &e) {
                recusa = e.Message();
            }
        });
    EXPECT_EQ(recusa, kv::TextoEstoqueInsuficienteCesta(QStringLiteral("ACUCAR A"), Decimal(0), Decimal(20)));
    EXPECT_EQ(reservas(), "501:20.00,502:0.00");
    // Only the first order is written, header and line alike.
    EXPECT_EQ(noBanco("select count(*) from op"), "1");
    EXPECT_EQ(noBanco("select count(*) from opi"), "1");
}

// The entry takes the components for the whole planned quantity, enters the baskets actually
// produced and sets the basket's cost from its composition.
TEST_F(ProducaoCesta, EntryMovesComponentsAndBasketsAndCostsTheBasket)
{
    const int cod = grava(0, {{9001, Decimal(10), {}}});
    // Entry lines carry the produced quantity in the third field and leave the planned one empty.
    kv::EntradaProducaoCesta(cod, {{9001, {}, Decimal(8)}});
    // A drops by 20, the 10 planned baskets at 2 each, though only 8 baskets come in.
    EXPECT_EQ(estoques(), "501:80.00,502:100.00,9001:8.00,9002:0.00");
    // The order becomes PD with 8 recorded as produced.
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', opsta, (select trim_scale(opiqtdeate) from opi where opiopcod = opcod)) "
                                     "from op where opcod = %1")
                          .arg(cod)),
              "PD|8");
    // 6.50 is 2 of A at 3.25, one basket's composition, not the 65 of A taken spread over 8
    // baskets, which would be 8.125.
    EXPECT_EQ(noBanco("select estcustoreal::numeric(12,2) from est where estprocod = 9001"), "6.50");
    // Every movement column the entry fills; the document code is checked as equal to the order
    // code rather than by value.
    const QString colunas = QStringLiteral(
        "select string_agg(concat_ws('|', estmvempparcod, estmvprocod, estmvuvecod, estmvuvedes, estmvuveun, "
        "trim_scale(estmvuvemult), estmvnatcod, estmvesp, trim_scale(estmvqtde), estmvrotina, estmvhistorico, estmvdoccod = %1, "
        "estmvcadusuparcod, estmvparcod, estmvopnfcod, estmvorigem), E'\\n' order by estmvcod) from estmv");
    // Two movements: one of 20 of A out (S) and one of 8 baskets of 9001 in (E), with the same
    // routine, user 77 and origin.
    EXPECT_EQ(noBanco(colunas.arg(cod)),
              QString::fromUtf8("10|501|1|PACOTE|PC|1|S|G|20|ENTRADA DE PRODUÇÃO DE CESTA BÁSICA [V15.5.18.1]|ENTRADA DE PRODUÇÃO DE "
              "CESTA BÁSICA - Saida de Item de Cesta Basica|t|77|10|0|ENTRADA PRODUCAO\n"
              "10|9001|3|CAIXA|CX|1|E|G|8|ENTRADA DE PRODUÇÃO DE CESTA BÁSICA [V15.5.18.1]|ENTRADA DE PRODUÇÃO DE "
              "CESTA BÁSICA - Entrada da Cesta Basica|t|77|10|0|ENTRADA PRODUCAO"));
    // A produced order reserves nothing: the entry recounted its components.
    EXPECT_EQ(reservas(), "501:0.00,502:0.00");
    // The entry leaves stored reservations matching the recount from open orders.
    EXPECT_EQ(reservas(), recalculadas());
}

// Each entry refusal is given the same way by the check alone and by the entry, and neither writes
// anything.
TEST_F(ProducaoCesta, EntryRefusalsWriteNothing)
{
    // Planned 10 of 9001 and 4 of 9002, so every produced quantity below is measured against
    // these.
    const int cod = grava(0, {{9001, Decimal(10), {}}, {9002, Decimal(4), {}}});
    const struct {
        QList<kv::LinhaOPCesta> produzidas;
        const char *mensagem;
    } casos[] = {
        {{{9001, {}, Decimal(11)}, {9002, {}, Decimal(4)}},
         "A quantidade produzida não pode ser maior que a quantidade que se planejava produzir"},
        {{{9001, {}, Decimal(10)}, {9002, {}, Decimal(0)}},
         "Não foi informada nenhuma quantidade produzida para o produto: CESTA DOIS - FARDO!"},
        {{{9001, {}, Decimal(10)}}, "Não foi informada nenhuma quantidade produzida para o produto: CESTA DOIS - FARDO!"},
    };
    for (const auto &c : casos) {
        // The check returns the very message the entry throws, so it can be called before an
        // entry.
        EXPECT_EQ(kv::RecusaEntradaProducaoCesta(cod, c.produzidas), QString::fromUtf8(c.mensagem));
        try {
            kv::EntradaProducaoCesta(cod, c.produzidas);
            ADD_FAILURE() << c.mensagem;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem));
        }
    }
    // The order stays AA and no movement was written by any refused entry.
    EXPECT_EQ(noBanco("select opsta || '|' || (select count(*) from estmv) from op"), "AA|0");
}

// Cancelling needs every produced basket still in stock and no sales order using the order, and
// then reverses the entry's movements.
TEST_F(ProducaoCesta, CancellationNeedsTheBasketsInStockAndReversesTheEntry)
{
    const int cod = grava(0, {{9001, Decimal(10), {}}});
    kv::EntradaProducaoCesta(cod, {{9001, {}, Decimal(8)}});
    // Five of the eight baskets were sold.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 3) from est where estprocod = 9001");
    // Refused as returned text, naming the basket that is short.
    EXPECT_EQ(kv::CancelaEntradaProducaoCesta(cod),
              "A Cesta não pode ser excluída pois não há quantidade em estoque para o produto: CESTA UM");
    // Still PD with only the entry's two movements; rows with routine 'TESTE' are left out of the
    // count.
    EXPECT_EQ(noBanco("select opsta || '|' || (select count(*) from estmv where estmvrotina is distinct from 'TESTE') from op"),
              "PD|2");

    // All 8 baskets back in stock, so only the sales order below stands in the way.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 8) from est where estprocod = 9001");
    // An open sales order pointing at this production order through pvcbopcod.
    tdb.exec(QStringLiteral("insert into pv (pvcod, pvempparcod, pvsta, pvcbopcod) values (1, 10, 'AA', %1)").arg(cod));
    EXPECT_EQ(kv::CancelaEntradaProducaoCesta(cod), "A entrada de produção não pode ser cancelada: um pedido de "
                                                    "venda usa esta Ordem de Produção.");
    // A deleted sales order that still names it no longer holds it.
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'EX'");

    // With that sales order deleted the cancellation goes through.
    EXPECT_EQ(kv::CancelaEntradaProducaoCesta(cod), "");
    // A is back to 100 and the 8 baskets are gone.
    EXPECT_EQ(estoques(), "501:100.00,502:100.00,9001:0.00,9002:0.00");
    // Reopened as before its entry: nothing produced, its 20 of A reserved.
    EXPECT_EQ(noBanco("select opsta || '|' || coalesce(trim_scale(opiqtdeate)::text, 'null') from op join opi on "
                      "opiopcod = opcod"),
              "AA|null");
    // The reopened order reserves its planned 10 × 2 = 20 of A again.
    EXPECT_EQ(reservas(), "501:20.00,502:0.00");
    EXPECT_EQ(reservas(), recalculadas());
    // The reversal writes the entry's two movements in the other direction: 8 baskets out and 20
    // of A in.
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', estmvprocod, estmvnatcod, trim_scale(estmvqtde), estmvhistorico, "
                      "estmvorigem), E'\\n' order by estmvcod) from estmv where estmvorigem = 'CANCELAMENTO'"),
              QString::fromUtf8("9001|S|8|CANCELAMENTO DE ENTRADA DE PRODUCAO DE CESTA BASICA - Saida da Cesta Basica|CANCELAMENTO\n"
              "501|E|20|CANCELAMENTO DE ENTRADA DE PRODUÇÃO DE CESTA BÁSICA - Entrada de Item de Cesta "
              "Basica|CANCELAMENTO"));
    // Cancelled once: a second cancellation finds an open order.
    EXPECT_NE(kv::CancelaEntradaProducaoCesta(cod), "");
    // The entry's two movements and the cancellation's two; the refused second cancellation wrote
    // none.
    EXPECT_EQ(noBanco("select count(*) from estmv where estmvrotina is distinct from 'TESTE'"), "4");
}

TEST_F(ProducaoCesta, ACancelledEntryReservesItsRawMaterialsAgain)
{
    // 10 baskets of 2 A, entered and cancelled: 20 of A reserved again.
    const int cod = grava(0, {{9001, Decimal(10), {}}});
    // All 10 planned baskets produced, taking the 20 of A out.
    kv::EntradaProducaoCesta(cod, {{9001, {}, Decimal(10)}});
    // The cancellation puts the 20 back in stock and reserves them again.
    ASSERT_EQ(kv::CancelaEntradaProducaoCesta(cod), "");
    EXPECT_EQ(reservas(), "501:20.00,502:0.00");
    // So an order for the 100 of A in stock finds only 80 free.
    try {
        // 50 baskets need 100 of A while 20 of the 100 are held by the reopened order.
        grava(0, {{9001, Decimal(50), {}}});
        ADD_FAILURE() << "a second order took the reserved units";
    } catch (const Exception &e) {
        // The refusal reports 80 available and 100 needed.
        EXPECT_EQ(e.Message(), kv::TextoEstoqueInsuficienteCesta(QStringLiteral("ACUCAR A"), Decimal(80), Decimal(100)));
    }
    // Deleting the reopened order gives back its 20, and no more.
    EXPECT_EQ(kv::ExcluiOrdemProducaoCesta(cod), "");
    // Back to 0, not below it.
    EXPECT_EQ(reservas(), "501:0.00,502:0.00");
}

// Runs several sequences of changes to an order and checks after each step that stored
// reservations equal the recount and none is negative.
TEST_F(ProducaoCesta, EveryChangeOfAnOrderLeavesEachReservationAtItsRecount)
{
    // With 1000 of each component no step is refused for stock, so any mismatch comes from the
    // reservation bookkeeping.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 1000) from est where estprocod in (501, 502)");
    // A second, untouched order reserves beside: each recount keeps it.
    grava(0, {{9002, Decimal(3), {}}});
    // Shared by the steps; each sequence starts with "save", which sets it to a new order.
    int cod = 0;
    const std::map<std::string, std::function<void()>> passos{
        {"save", [&] { cod = grava(0, {{9001, Decimal(10), {}}, {9002, Decimal(4), {}}}); }},
        {"alter", [&] { grava(cod, {{9001, Decimal(12), {}}}); }},
        {"enter", [&] {
             // One produced line per consumption row, producing the row's line quantity as
             // planned.
             QList<kv::LinhaOPCesta> produzidas;
             for (const kv::ConsumoOPCesta &c : kv::ConsumoOrdemProducaoCesta(cod))
                 produzidas << kv::LinhaOPCesta{c.cesta, {}, c.qtdeLinha};
             kv::EntradaProducaoCesta(cod, produzidas);
         }},
        {"cancel", [&] { ASSERT_EQ(kv::CancelaEntradaProducaoCesta(cod), ""); }},
        {"exchange", [&] {
             const QList<kv::ComponenteTroca> lidos = kv::ComponentesTroca(cod);
             QList<kv::ComponenteTroca> comps = lidos;
             // In basket 9001 the component 501 is replaced by 502, 3 per basket.
             kv::AplicaTroca(comps, 9001, 501, {{502, Decimal(2), Decimal(2), Decimal(3)}});
             // The loaded components are passed with the changed ones so the save can compare them
             // with what is stored.
             kv::GravaTrocaItens(cod, lidos, comps);
         }},
        {"delete", [&] { ASSERT_EQ(kv::ExcluiOrdemProducaoCesta(cod), ""); }},
    };
    // Sequences that repeat entry and cancellation, alter or exchange after a cancellation, and
    // end on a deleted, produced or open order.
    const std::vector<std::vector<std::string>> sequencias{
        {"save", "delete"},
        {"save", "enter", "cancel", "delete"},
        {"save", "enter", "cancel", "enter", "cancel", "alter", "enter"},
        {"save", "exchange", "enter", "cancel", "exchange", "delete"},
        {"save", "alter", "enter", "cancel", "alter", "delete"},
    };
    for (const auto &sequencia : sequencias) {
        std::string feito;
        for (const std::string &passo : sequencia) {
            // Names every step so far in a failure message.
            feito += passo + " ";
            passos.at(passo)();
            EXPECT_EQ(reservas(), recalculadas()) << feito;
            EXPECT_EQ(noBanco("select count(*) from est where estqtderes < 0"), "0") << feito;
        }
    }
}

// Of two entries of one order, only one is done: the second finds the order no longer open.
TEST_F(ProducaoCesta, TwoStationsEnteringOneOrderEnterItOnce)
{
    const int cod = grava(0, {{9001, Decimal(10), {}}});
    QString recusa = QStringLiteral("gravou");
    kv::test::DuasEstacoes(
        tdb, db, [&] { kv::EntradaProducaoCesta(cod, {{9001, {}, Decimal(10)}}); },
        [&] {
            try {
                kv::EntradaProducaoCesta(cod, {{9001, {}, Decimal(10)}});
            } catch (const Exception &e) {
                recusa = e.Message();
            }
        });
    EXPECT_EQ(recusa, kv::OPNaoAbertaEntrada());
    // A went down by 20 and the baskets came in once.
    EXPECT_EQ(estoques(), "501:80.00,502:100.00,9001:10.00,9002:0.00");
    // Only the single entry's two movements exist.
    EXPECT_EQ(noBanco("select count(*) from estmv"), "2");
}

// The exchange lines must add up, value times quantity, to the replaced component's total, rounded
// to cents.
TEST_F(ProducaoCesta, ExchangeLinesMustAddUpToTheReplacedComponent)
{
    const kv::ComponenteTroca trocado{9001, 501, Decimal(2), Decimal(6), Decimal(0), Decimal(5), true};
    const Decimal total = kv::TotalComponenteTroca(trocado);
    // The replaced component totals 10.
    EXPECT_EQ(total, Decimal(10));
    const struct {
        QList<kv::LinhaTroca> linhas;
        const char *recusa;
    } casos[] = {
        {{{502, Decimal(7), Decimal(6), Decimal(1)}, {503, Decimal(4), Decimal(4), Decimal(1)}}, ""},
        {{{502, Decimal(7), Decimal(6), Decimal(1)}, {503, Decimal(4), Decimal::fromString(u"3.99"), Decimal(1)}},
         "O valor total lançado é diferente do valor total do item original."},
        // 3 × 3.335 is 10.005, 10.00 to cents, halves to even.
        {{{502, Decimal(4), Decimal::fromString(u"3.335"), Decimal(3)}}, ""},
        {{}, "O valor total tem que ser maior que zero."},
    };
    for (const auto &c : casos)
        EXPECT_EQ(kv::RecusaTroca(total, c.linhas), QString::fromUtf8(c.recusa)) << c.recusa;
    // Each line is also checked alone: a zero value in the third field, then a zero quantity in
    // the fourth.
    EXPECT_EQ(kv::RecusaLinhaTroca({502, Decimal(1), Decimal(0), Decimal(1)}), "Informe o Valor que compoe o produto");
    EXPECT_EQ(kv::RecusaLinhaTroca({502, Decimal(1), Decimal(1), Decimal(0)}), "Informe a Qtde que compoe o produto");
}

TEST_F(ProducaoCesta, ExchangeMovesTheReservationToTheNewProducts)
{
    // 10 baskets of 9002 reserve 10 of A and 30 of B.
    const int cod = grava(0, {{9002, Decimal(10), {}}});
    EXPECT_EQ(reservas(), "501:10.00,502:30.00");
    // Saved without an exchange: nothing moves.
    kv::GravaTrocaItens(cod, kv::ComponentesTroca(cod), kv::ComponentesTroca(cod));
    EXPECT_EQ(reservas(), "501:10.00,502:30.00");

    // The unit of A (501) per basket becomes 3 units of B (502), which was
    // already a component: B is overwritten, not added to.
    const QList<kv::ComponenteTroca> lidos = kv::ComponentesTroca(cod);
    QList<kv::ComponenteTroca> comps = lidos;
    // Replacing A by 3 B in a basket that already had B leaves one component.
    kv::AplicaTroca(comps, 9002, 501, {{502, Decimal(2), Decimal(1), Decimal(3)}});
    // 501 is gone and 502 remains as the only component.
    ASSERT_EQ(comps.size(), 1);
    EXPECT_EQ(comps.first().qtde, Decimal(3));
    // With 2 and 1 as the line's second and third fields, the component ends with a 50 percent
    // discount.
    EXPECT_EQ(comps.first().percdesc, Decimal(50));
    kv::GravaTrocaItens(cod, lidos, comps);
    // B stays at 30, 10 baskets × 3, rather than 30 + 30; A's 10 is given back.
    EXPECT_EQ(reservas(), "501:0.00,502:30.00");
    EXPECT_EQ(reservas(), recalculadas());
    // The component's stored sale value is the line's value 1.
    EXPECT_EQ(noBanco("select string_agg(opimpprocod || ':' || trim_scale(opimpqtde) || ':' || "
                      "trim_scale(opimpvlven), ',') from opimp"),
              "502:3:1");
}

// An exchange is checked against the new product's stock like any reservation, and after an
// accepted one the entry leaves no stock negative.
TEST_F(ProducaoCesta, AnExchangeIntoStockThatIsNotThereIsRefusedAndTheEntryNeverGoesNegative)
{
    // 10 baskets of 2 A; the 2 A of each become 2 B, whose stock is 5.
    const int cod = grava(0, {{9001, Decimal(10), {}}});
    // Only 5 of B in stock.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 5) from est where estprocod = 502");
    const QList<kv::ComponenteTroca> lidos = kv::ComponentesTroca(cod);
    QList<kv::ComponenteTroca> comps = lidos;
    // 2 B for the 2 A of each basket; 10 baskets need 20 of B.
    kv::AplicaTroca(comps, 9001, 501, {{502, Decimal(2), Decimal(2), Decimal(2)}});
    try {
        kv::GravaTrocaItens(cod, lidos, comps);
        ADD_FAILURE() << "the exchange reserved 20 of B with 5 in stock";
    } catch (const Exception &e) {
        // Refused with 5 available and 20 needed.
        EXPECT_EQ(e.Message(), kv::TextoEstoqueInsuficienteCesta(QStringLiteral("FEIJAO B"), Decimal(5), Decimal(20)));
    }
    // The stored material is still 2 of A per basket.
    EXPECT_EQ(noBanco("select string_agg(opimpprocod || ':' || trim_scale(opimpqtde), ',') from opimp"), "501:2");
    EXPECT_EQ(reservas(), "501:20.00,502:0.00");
    EXPECT_FALSE(db.InTransaction());

    // With exactly the 20 needed in stock it goes through, and the entry
    // takes B down to 0.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 20) from est where estprocod = 502");
    // The same loaded list still matches what is stored, since the refusal wrote nothing.
    kv::GravaTrocaItens(cod, lidos, comps);
    EXPECT_EQ(reservas(), "501:0.00,502:20.00");
    EXPECT_EQ(reservas(), recalculadas());
    // The entry takes 20 of B out and none of A, since A was exchanged away.
    kv::EntradaProducaoCesta(cod, {{9001, {}, Decimal(10)}});
    EXPECT_EQ(estoques(), "501:100.00,502:0.00,9001:10.00,9002:0.00");
    // No stock and no reservation went below zero.
    EXPECT_EQ(noBanco("select count(*) from est where estqtde < 0 or estqtderes < 0"), "0");
}

TEST_F(ProducaoCesta, TwoExchangesIntoTheLastUnitsReserveThemOnce)
{
    // Two orders of 2 baskets (4 A each); B has 5 in stock. Workstation B
    // exchanges the first order's A for 2 B a basket and has not committed;
    // this one does the same to the second order, waits on B's stock row,
    // and then finds 1 left for the 4 it needs.
    const int primeira = grava(0, {{9001, Decimal(2), {}}});
    // Each order reserves 2 × 2 = 4 of A.
    const int segunda = grava(0, {{9001, Decimal(2), {}}});
    // 5 of B cover one exchange of 4 but not two.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 5) from est where estprocod = 502");
    // Each exchange loads the components right before saving, so the refusal comes from stock, not
    // from a stale load.
    const auto troca = [](int cod) {
        const QList<kv::ComponenteTroca> lidos = kv::ComponentesTroca(cod);
        QList<kv::ComponenteTroca> comps = lidos;
        kv::AplicaTroca(comps, 9001, 501, {{502, Decimal(2), Decimal(2), Decimal(2)}});
        kv::GravaTrocaItens(cod, lidos, comps);
    };
    QString recusa;
    kv::test::DuasEstacoes(
        tdb, db, [&] { troca(primeira); },
        [&] {
            try {
                troca(segunda);
            } catch (const Exception &e) {
                recusa = e.Message();
            }
        });
    // 1 left of B after the first exchange's 4, with 4 needed.
    EXPECT_EQ(recusa, kv::TextoEstoqueInsuficienteCesta(QStringLiteral("FEIJAO B"), Decimal(1), Decimal(4)));
    // The second order still holds its 4 of A; the first order's exchange holds 4 of B.
    EXPECT_EQ(reservas(), "501:4.00,502:4.00");
    EXPECT_EQ(reservas(), recalculadas());
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(ProducaoCesta, ExchangeOfTwoUnitsByThreeOfAnotherProduct)
{
    const int cod = grava(0, {{9001, Decimal(10), {}}});
    const QList<kv::ComponenteTroca> lidos = kv::ComponentesTroca(cod);
    QList<kv::ComponenteTroca> comps = lidos;
    // 2 of A per basket become 3 of B: 10 baskets reserve 30 of B and give back 20 of A.
    kv::AplicaTroca(comps, 9001, 501, {{502, Decimal(2), Decimal(2), Decimal(3)}});
    kv::GravaTrocaItens(cod, lidos, comps);
    EXPECT_EQ(reservas(), "501:0.00,502:30.00");
    EXPECT_EQ(reservas(), recalculadas());
    // A produced order takes no exchange.
    tdb.exec("update op set opsta = 'PD'");
    // An exchange on that order throws even when it changes nothing.
    EXPECT_THROW(kv::GravaTrocaItens(cod, kv::ComponentesTroca(cod), kv::ComponentesTroca(cod)), Exception);
}

// Two workstations exchange components of one order, each from what it
// loaded: the list is written whole, so the later save would put back the
// component the first replaced and drop the first's replacement. It is
// refused instead, writing nothing, and the first exchange stays.
TEST_F(ProducaoCesta, AnExchangeSavedOverComponentsAnotherWorkstationChangedIsRefused)
{
    // A third component, C (503), with its own unit and 100 in stock, to exchange into.
    tdb.exec("insert into pro (procod, prodes) values (503, 'ARROZ C'); insert into uve (uvecod, uvetipo, "
             "uveprocod, uvedes, uveun, uvemult, uvedispven) values (5, 'P', 503, 'SACO', 'SC', 1, 'S'); insert into "
             "est (estprocod, estempparcod, estqtde, estqtderes, estqtdebloq, estqtdepend, estqtdediverg) values "
             "(503, 10, 100, 0, 0, 0, 0); select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    // 10 baskets of 9002 reserve 10 of A and 30 of B.
    const int cod = grava(0, {{9002, Decimal(10), {}}});
    const QList<kv::ComponenteTroca> lidosA = kv::ComponentesTroca(cod);
    // Both workstations load the same components before either saves.
    const QList<kv::ComponenteTroca> lidosB = kv::ComponentesTroca(cod);
    ASSERT_EQ(noBanco("select string_agg(opimpprocod || ':' || trim_scale(opimpqtde), ',' order by opimpprocod) "
                      "from opimp"),
              "501:1,502:3");
    // Workstation A replaces 501 by 503 and saves.
    QList<kv::ComponenteTroca> trocaA = lidosA;
    // Workstation A's list now holds 503 where 501 was.
    kv::AplicaTroca(trocaA, 9002, 501, {{503, Decimal(2), Decimal(2), Decimal(1)}});
    kv::GravaTrocaItens(cod, lidosA, trocaA);
    // Workstation B, from its own load, changes the quantity of 502.
    QList<kv::ComponenteTroca> trocaB = lidosB;
    // 502 replaced by itself, changing its quantity to 3.
    kv::AplicaTroca(trocaB, 9002, 502, {{502, Decimal(1), Decimal(1), Decimal(3)}});
    try {
        // Workstation B's loaded list still shows 501, which the first save replaced, so the
        // stored components no longer match it.
        kv::GravaTrocaItens(cod, lidosB, trocaB);
        ADD_FAILURE() << "the second save put back what the first exchanged";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), kv::TrocaAlteradaPorOutro());
    }
    // The first exchange's components stay: B unchanged, C in place of A.
    EXPECT_EQ(noBanco("select string_agg(opimpprocod || ':' || trim_scale(opimpqtde), ',' order by opimpprocod) "
                      "from opimp"),
              "502:3,503:1");
    EXPECT_EQ(reservas(), recalculadas());
    EXPECT_FALSE(db.InTransaction());
}

} // namespace
