/*
 * Tests stock conversion. kv::OrigensConversao lists the origin products of a final product, and
 * kv::ConverteEstoque takes the given origin quantities out and puts their converted units into
 * the final product. It records an order in op, opi and opimp, stock movements in estmv, and new
 * costs. The fixture makes product 950 from 100 (multiplier 12) and 200 (multiplier 1). The tests
 * cover refusal of empty or excessive quantities, per-unit and average costs, the result lines,
 * the refused reversal through EstornaEntradaProducao, rollback when a later step fails, and lock
 * order against a second workstation.
 */
#include "stock/ConversaoEstoque.h"

#include "stock/EntradaProducao.h"

#include "stock/tests/ApoioProducao.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::test::dec;
using kv::test::recusa;

// Rice outlet 950 is made of rice 100 (a rice package gives 12 outlet
// units) and of beans 200 (one for one).
struct ConversoesEstoque : ::testing::Test, kv::test::BancoProducao {
    ConversoesEstoque()
    {
        tdb.exec(R"(
            insert into pro (procod, prodes, proref, protipo, promarcascod) values (950, 'ARROZ OUTLET', 'AO', 'NO', 1);
            insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedispven) values
              (9501, 950, 'P', 'UNIDADE', 'UN', 1, 'S');
            insert into est (estprocod, estempparcod, estqtde, estcustocompra, estcustoreal, estvlnfultentr) values
              (950, 10, 5, 9, 9, 9);
            update est set estvlnfultentr = 1.6 where estprocod = 200;
            insert into proconvert (proconvertprocod, proconvertmpprocod, proconvertmult) values (950, 100, 12),
              (950, 200, 1);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
    }
    QList<kv::OrigemConversao> origens(const char *arroz, const char *feijao)
    {
        auto o = kv::OrigensConversao(950, 10);
        o[0].qtde = dec(arroz);
        o[1].qtde = dec(feijao);
        return o;
    }
    QString gravado() const
    {
        // Concatenated row counts of op, opi, opimp and estmv: "0000" means nothing written,
        // "1112" one order, one item, one component and two movements.
        return noBanco("select count(*) from op") + noBanco("select count(*) from opi")
            + noBanco("select count(*) from opimp") + noBanco("select count(*) from estmv");
    }
};

TEST_F(ConversoesEstoque, OriginsOfDifferentMultipliersGiveTheFinalProductTheirSummedUnits)
{
    const kv::ProdutoConvertido final = kv::ProdutoFinalConversao(950, 10);
    const auto lista = origens("2", "3");
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].produto.produto, 100);
    // calculado multiplies by the origin's multiplier: 2 packages × 12 = 24.
    EXPECT_EQ(lista[0].calculado(), dec("24"));
    const kv::ResultadoConversao r = kv::ConverteEstoque(final, lista, 10, 55);
    // 24 from rice plus 3 × 1 from beans gives 27 units of 950.
    EXPECT_EQ(r.total, dec("27"));
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', opcod, opempparcod, opsta), ',') from op"),
              QString("%1|10|PD").arg(r.ordem));
    // One opi row per converted origin, holding its final-product units, 24 and 3; opimp holds the
    // origin quantities 2 and 3.
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', opiopcod, opiprocod, opiqtde, opiqtdeate), ',' order by "
                      "opiqtde desc) from opi"),
              QString("%1|950|24|24,%1|950|3|3").arg(r.ordem));
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', opimpopiprocod, opimpprocod, opimpqtde), ',' order by "
                      "opimpprocod) from opimp"),
              "950|100|2,950|200|3");
    const QString d = QString("|CONVERSÃO DE ESTOQUE[v21.06.12.01]|%1|55|CONVERSÃO DE ESTOQUE").arg(r.ordem);
    // Two 'S' movements take the origins out and one 'E' movement puts the 27 units into 950.
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', estmvprocod, estmvuvecod, estmvnatcod, estmvesp, estmvuvemult, "
                      "estmvqtde, estmvrotina, estmvdoccod, estmvcadusuparcod, estmvorigem), ',' order by estmvcod) "
                      "from estmv"),
              "100|1001|S|GC|1|2" + d + ",200|2001|S|GC|1|3" + d + ",950|9501|E|GC|1|27" + d);
    EXPECT_EQ(noBanco("select string_agg(estmvhistorico, ',' order by estmvcod) from estmv"),
              QString::fromUtf8("LANCAMENTO CONVERSÃO DE ESTOQUE  - Saida de Item de Conversão,LANCAMENTO CONVERSÃO DE ESTOQUE  - Saida "
              "de Item de Conversão,LANCAMENTO CONVERSÃO DE ESTOQUE  - Entrada de Item convertido"));
    // 950 had 5 and received 27; rice 100 lost its 2 packages.
    EXPECT_EQ(estoque(950, "estqtde"), "32.00");
    EXPECT_EQ(estoque(100, "estqtde"), "98.00");
    // The last origin's costs, unchanged.
    EXPECT_EQ(noBanco("select concat_ws('|', estcustocompra, estcustoreal, estvlnfultentr) from est where estprocod = "
                      "950"),
              "1.5|1.75|1.6");

    QStringList linhas;
    // Lines for the final product are green when it received units. A blank green line comes next,
    // then the origins in red with what each lost.
    for (const kv::LinhaResultado &l : kv::LinhasResultadoConversao(final, r))
        linhas << QString(l.recebeu ? "verde:" : "vermelho:") + l.texto;
    EXPECT_EQ(linhas, QStringList({"verde:950 ARROZ OUTLET UNIDADE Recebeu:27", "verde:",
                                   "vermelho:100 ARROZ PACOTE Perdeu:2", "vermelho:200 FEIJAO PACOTE Perdeu:3"}));
}

// Origins left at 0 or below are not moved; none left is refused before
// anything is written. An origin gives no more than its free stock.
TEST_F(ConversoesEstoque, OnlyOriginsWithAQuantityAreConvertedAndNoneIsRefused)
{
    const kv::ProdutoConvertido final = kv::ProdutoFinalConversao(950, 10);
    // Both all-zero and negative-only quantities are refused before anything is written.
    for (const auto &[arroz, feijao] : {std::pair{"0", "0"}, std::pair{"-1", "0"}})
        EXPECT_EQ(recusa([&] { kv::ConverteEstoque(final, origens(arroz, feijao), 10, 55); }),
                  "Informe a quantidade em pelo menos um dos itens");
    EXPECT_EQ(gravado(), "0000");
    const QString livre = noBanco("select trim_scale(estqtde - estqtderes - estqtdebloq - estqtdepend - estqtdediverg) "
                                  "from est where estprocod = 200 and estempparcod = 10");
    // Ensures 80 exceeds beans' free quantity, so the refusal below is the one under test.
    ASSERT_LT(livre.toInt(), 80);
    // The rice origin at -2 is ignored; beans at 80 are refused with the available and informed
    // quantities.
    EXPECT_EQ(recusa([&] { kv::ConverteEstoque(final, origens("-2", "80"), 10, 55); }),
              "Estoque disponível insuficiente para converter o produto 200 - FEIJAO.\r\nDisponível: " + livre
                  + "\r\nInformado: 80");
    EXPECT_EQ(gravado(), "0000");
    EXPECT_EQ(estoque(200, "estqtde"), "50.00");
    // Converting exactly the free quantity passes, moves only beans and leaves nothing free.
    const auto r = kv::ConverteEstoque(final, origens("-2", livre.toUtf8().constData()), 10, 55);
    EXPECT_EQ(r.convertidas.size(), 1);
    EXPECT_EQ(gravado(), "1112");
    EXPECT_EQ(noBanco("select trim_scale(estqtde - estqtderes - estqtdebloq - estqtdepend - estqtdediverg) from est "
                      "where estprocod = 200 and estempparcod = 10"),
              "0");
}

// A rice package gives 12 outlet units: each unit costs a twelfth of the
// package, never the package's whole cost.
TEST_F(ConversoesEstoque, TheFinalProductTakesTheOriginsCostsPerFinalUnit)
{
    tdb.exec("update est set estcustocompra = 18, estcustoreal = 21, estvlnfultentr = 24.6 where estprocod = 100 and "
             "estempparcod = 10");
    // With only rice converted, 950's costs are rice's divided by 12: 18/12 = 1.5, 21/12 = 1.75
    // and 24.6/12 = 2.05.
    kv::ConverteEstoque(kv::ProdutoFinalConversao(950, 10), origens("1", "0"), 10, 55);
    EXPECT_EQ(noBanco("select concat_ws('|', estcustocompra, estcustoreal, estvlnfultentr) from est where estprocod = "
                      "950"),
              "1.5|1.75|2.05");
}

// The converted units enter the final product's average costs as every
// entry's do, at what their origins cost: 1 rice package (18, real 21) and
// 3 beans (1.50, real 1.75) give 15 units at 1.50 (real 1.75), averaged
// with the 5 in stock at 9: (45 + 22.50) / 20 and (45 + 26.25) / 20.
TEST_F(ConversoesEstoque, TheConvertedUnitsEnterTheFinalProductsAverageCosts)
{
    tdb.exec("update est set estcustocompra = 18, estcustoreal = 21 where estprocod = 100 and estempparcod = 10;"
             "update est set estcustocompramedio = 9, estcustorealmedio = 9 where estprocod = 950");
    const kv::ResultadoConversao r = kv::ConverteEstoque(kv::ProdutoFinalConversao(950, 10), origens("1", "3"), 10, 55);
    EXPECT_EQ(noBanco("select concat_ws('|', trim_scale(estcustocompramedio), trim_scale(estcustorealmedio)) from est "
                      "where estprocod = 950"),
              "3.375|3.5625");
    // One average-cost movement for 950, with origin OP and the order as document: 5 in stock
    // before, 15 entered (12 + 3), at unit costs 1.5 and 1.75.
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', ecmprocod, ecmorigem, ecmdoccod, trim_scale(ecmqtdeant), "
                      "trim_scale(ecmqtde), trim_scale(ecmcustocompra), trim_scale(ecmcustoreal)), ',') from "
                      "estcustomediomv"),
              QString("950|OP|%1|5|15|1.5|1.75").arg(r.ordem));
}

// A conversion is recorded as a produced order, but it is no production
// entry: the entry's reversal neither lists it nor undoes it (it gave the
// origins back 12 times over, took nothing from the final product and left
// an open order reserving the origins).
TEST_F(ConversoesEstoque, AConversionIsNotReversedAsAProductionEntry)
{
    const kv::ResultadoConversao r = kv::ConverteEstoque(kv::ProdutoFinalConversao(950, 10), origens("2", "3"), 10, 55);
    const QString antes = estoque(100, "estqtde") + "/" + estoque(200, "estqtde") + "/" + estoque(950, "estqtde");
    // Both the reversibility check and its SQL condition exclude the conversion order.
    EXPECT_FALSE(kv::OrdemProducaoEstornavel(r.ordem, 10));
    EXPECT_EQ(noBanco(QString("select count(*) from op where opcod = %1 and ").arg(r.ordem) + kv::CondicaoOPEstornavel()),
              "0");
    // Reversal is refused with the already-reversed message; stocks and the order's PD status stay
    // as they were.
    EXPECT_EQ(recusa([&] { kv::EstornaEntradaProducao(r.ordem, 10); }), "Ordem de Produção já estornada");
    EXPECT_EQ(estoque(100, "estqtde") + "/" + estoque(200, "estqtde") + "/" + estoque(950, "estqtde"), antes);
    EXPECT_EQ(noBanco(QString("select opsta from op where opcod = %1").arg(r.ordem)), "PD");
}

TEST_F(ConversoesEstoque, AFailureInTheReservationRecomputationRollsEverythingBack)
{
    // Replaces the reservation recomputation with one that raises. Its message reaches the refusal
    // text, and every write of the conversion is undone.
    tdb.exec("create or replace function f_tratar_reserva(p_emp integer) returns void language plpgsql as $$ begin "
             "raise exception 'reserva falhou'; end $$");
    const QString m =
        recusa([&] { kv::ConverteEstoque(kv::ProdutoFinalConversao(950, 10), origens("1", "1"), 10, 55); });
    EXPECT_TRUE(m.contains("reserva falhou")) << m.toStdString();
    EXPECT_EQ(gravado(), "0000");
    EXPECT_EQ(estoque(950, "estqtde"), "5.00");
    EXPECT_EQ(noBanco("select estcustocompra from est where estprocod = 950"), "9");
}

// Broken rice 150 is made of rice 100 and beans 200: the final product lies
// between its origins. Workstation B adjusts 150 and then 200, taking their
// rows in product order; the conversion, started meanwhile, takes its rows
// in product order too, so it waits for B instead of holding 200 against it.
TEST_F(ConversoesEstoque, AConversionAndAnAdjustmentOfTheSameProductsWaitInsteadOfDeadlocking)
{
    tdb.exec(R"(
        insert into pro (procod, prodes, proref, protipo, promarcascod) values (150, 'ARROZ QUEBRADO', 'AQ', 'NO', 1);
        insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedispven) values
          (1501, 150, 'P', 'UNIDADE', 'UN', 1, 'S');
        insert into est (estprocod, estempparcod, estqtde, estcustocompra, estcustoreal, estvlnfultentr) values
          (150, 10, 0, 1, 1, 1);
        insert into proconvert (proconvertprocod, proconvertmpprocod, proconvertmult) values (150, 100, 6),
          (150, 200, 1);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
    auto b = outraEstacao();
    b->StartTransaction();
    // B takes product 150's lock first and keeps its transaction open.
    executaEm(b.get(), "select f_trava_estoque_produtos(10, array[150])");
    QString erroB;
    std::thread terminaB([&] {
        // B asks for 200 only after the conversion is waiting on a lock. The conversion has locked
        // 100 and waits for 150, so 200 is still free for B.
        kv::test::waitForLockWaiter(tdb);
        try {
            executaEm(b.get(), "select f_trava_estoque_produtos(10, array[200])");
            executaEm(b.get(), "select teste_estoque(estempparcod, estprocod, 'estqtde', estqtde + 1) from est where estempparcod = 10 and estprocod in (150, 200)");
            b->Commit();
        } catch (const std::exception &e) {
            erroB = QString::fromUtf8(e.what());
            b->Rollback();
        }
    });
    // One rice package gives 6 units and one bean gives 1, so 7 units go to 150 once B commits.
    const QString erroA = recusa([&] {
        auto o = kv::OrigensConversao(150, 10);
        o[0].qtde = dec("1");
        o[1].qtde = dec("1");
        kv::ConverteEstoque(kv::ProdutoFinalConversao(150, 10), o, 10, 55);
    });
    terminaB.join();
    // recusa returns an empty string when nothing was refused: neither side failed.
    EXPECT_EQ(erroA, QString());
    EXPECT_EQ(erroB, QString());
    // B's unit and the conversion's 7 units both reached 150.
    EXPECT_EQ(estoque(150, "estqtde"), "8.00");
}

} // namespace
