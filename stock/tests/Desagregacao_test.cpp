#include "stock/Desagregacao.h"

#include "platform/db/TQuery.h"
#include "platform/util/BaseException.h"
#include "stock/tests/ApoioContagem.h"
#include "stock/tests/ApoioProducao.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::test::recusa;

// Rice 100 is bought whole and cut into beans 200 (33.333 %) and corn 300
// (50 %). Entry invoice 1 of company 10 (10 packages of rice at 3,00 / 4,00)
// and 6 of company 20 are listed; the others are left out: a return (2),
// deleted (3), awaiting the entry update (4), already disaggregated (5),
// without a principal product (7) and outgoing (8).
struct Desagregacoes : ::testing::Test, kv::test::BancoContagem {
    Desagregacoes()
    {
        tdb.exec(R"(
            insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnf_conta_id) values
              (1, 'COMPRA', 'E', 'CO', 'NF', 'GC', 1), (2, 'DEVOLUCAO', 'E', 'DC', 'NF', 'GC', 1),
              (3, 'VENDA', 'S', 'VE', 'NF', 'GC', 1);
            insert into procorte (procorteprincprocod, procorteitemprocod, procortepercdesag) values
              (100, 200, 33.333), (100, 300, 50);
            insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdtemi, nfvl,
                            nfdesaghorario) values
              (1, 10, 600, 101, '1', 'SA', 1, '2026-01-05', 30, null), (2, 10, 600, 102, '1', 'SA', 2, '2026-01-05', 30, null),
              (3, 10, 600, 103, '1', 'EX', 1, '2026-01-05', 30, null), (4, 10, 600, 104, '1', 'NA', 1, '2026-01-05', 30, null),
              (5, 10, 600, 105, '1', 'SA', 1, '2026-01-05', 30, '2026-01-06'),
              (6, 20, 700, 106, '1', 'SA', 1, '2026-01-04', 30, null), (7, 10, 600, 107, '1', 'SA', 1, '2026-01-05', 30, null),
              (8, 10, 600, 108, '1', 'FT', 3, '2026-01-05', 30, null);
            insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuvemult, nfiqtde, nficustocompra, nficustoreal,
                             nfinfempparcod)
              select n, 1, case n when 7 then 400 else 100 end, case n when 7 then 4001 else 1001 end, 1, 10, 30, 40,
                     case n when 6 then 20 else 10 end
                from generate_series(1, 8) n;
            insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuvemult, nfiqtde, nfinfempparcod) values
              (1, 2, 400, 4001, 1, 2, 10);
        )");
    }
    QString movimentos() const
    {
        return noBanco("select string_agg(concat_ws('|', estmvprocod, estmvnatcod, estmvesp, estmvqtde, estmvdoccod, "
                       "estmvcadusuparcod), ',' order by estmvcod) from estmv");
    }
    QStringList lista(const char *sql, QVariantList params = {}) const
    {
        TQuery q;
        q.SetDatabase(const_cast<TDatabase *>(&db));
        q.SQL.SetText(QString::fromLatin1(sql));
        for (int i = 0; i < params.size(); ++i)
            q.Params[i].SetValue(params[i]);
        q.Open();
        QStringList linhas;
        for (; !q.Eof(); q.Next()) {
            QStringList campos;
            for (TField *f : q.Fields())
                campos << f->AsString();
            linhas << campos.join('|');
        }
        return linhas;
    }
};

TEST_F(Desagregacoes, TheListLeavesOutExcludedAndDisaggregatedInvoicesAndThePreviewRounds)
{
    EXPECT_EQ(lista(kv::SqlNotasDesagregacao),
              QStringList({"|04/01/2026|6|106|1|700||30|CO-1(GC)|1|1", "|05/01/2026|1|101|1|600||30|CO-1(GC)|1|2"}));
    // 10 x 33.333 % = 3.3333 shows 3.33, and the costs are 3.33 units at the
    // item's unit cost: the line's costs (30 and 40) over its 10 units.
    EXPECT_EQ(lista(kv::SqlCortesDesagregacao, {1, 100}),
              QStringList({"200|FEIJAO|10|33,333|3,33|9,99|13,32", "300|MILHO|10|50|5|15|20"}));
}

// A cut that falls on half a hundredth goes to the even digit, in the
// preview and in the movement alike: 4.05 x 50 % = 2.025 is 2.02, 4.07 x 50 %
// = 2.035 is 2.04.
TEST_F(Desagregacoes, HalvesOfACutGoToTheEvenDigit)
{
    for (const auto &[qtde, corte] : {std::pair{"4.05", "2.02"}, std::pair{"4.07", "2.04"}}) {
        SCOPED_TRACE(qtde);
        tdb.exec(QStringLiteral("delete from estmv; update nf set nfdesaghorario = null where nfcod = 1; "
                                "update nfi set nfiqtde = %1 where nfinfcod = 1 and nfiprocod = 100")
                     .arg(QLatin1String(qtde)));
        const QString mostrado = QString::fromLatin1(corte).replace(QLatin1Char('.'), QLatin1Char(','));
        EXPECT_EQ(lista(kv::SqlCortesDesagregacao, {1, 100}).value(1).section('|', 4, 4), mostrado);
        int feitas = -1;
        kv::DesagregaNotas({1}, 55, feitas);
        EXPECT_EQ(noBanco("select estmvqtde from estmv where estmvprocod = 300"), QString::fromLatin1(corte));
    }
}

TEST_F(Desagregacoes, ARunMovesThePrincipalOutAndTheCutsInOnceAndMarksTheInvoice)
{
    int feitas = -1;
    kv::DesagregaNotas({1}, 55, feitas);
    EXPECT_EQ(feitas, 1);
    EXPECT_EQ(movimentos(), "100|S|GC|10|1|55,200|E|GC|3.33|1|55,300|E|GC|5.00|1|55");
    EXPECT_EQ(estoque(100), "0.00");
    EXPECT_EQ(estoque(200), "8.33");
    EXPECT_EQ(estoque(300, "estqtdecont"), "8.00");
    // Each cut's unit cost is the principal's: the line's costs over its
    // units (taken whole, the line's 30 became the cost of each unit).
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', estprocod, trim_scale(estcustocompra), trim_scale(estcustoreal)), ',' order by "
                      "estprocod) from est where estprocod in (200, 300) and estempparcod = 10"),
              "200|3|4,300|3|4");
    EXPECT_EQ(noBanco("select nfdesaghorario is not null from nf where nfcod = 1"), "t");
    EXPECT_FALSE(lista(kv::SqlNotasDesagregacao).join(',').contains("|1|101|"));

    // A second call fails without moving anything.
    EXPECT_EQ(recusa([&] { kv::DesagregaNotas({1}, 55, feitas); }), "A nota fiscal 1 já foi desagregada.");
    EXPECT_EQ(feitas, 0);
    EXPECT_EQ(noBanco("select count(*) from estmv"), "3");
}

// The cuts enter their average costs as any entry does: beans had 5 units at
// averages 2 / 2,50 and take 3.33 at 3 / 4; corn 3 at 1 / 1 takes 5 at 3 / 4.
TEST_F(Desagregacoes, TheCutsEnterTheirAverageCosts)
{
    tdb.exec("update est set estcustocompramedio = 2, estcustorealmedio = 2.5 where estprocod = 200 and "
             "estempparcod = 10; update est set estcustocompramedio = 1, estcustorealmedio = 1 where estprocod = 300 "
             "and estempparcod = 10");
    int feitas = -1;
    kv::DesagregaNotas({1}, 55, feitas);
    // (10 + 9.99) / 8.33 and (12.5 + 13.32) / 8.33; (3 + 15) / 8 and (3 + 20) / 8.
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', estprocod, trim_scale(estcustocompramedio), "
                      "trim_scale(estcustorealmedio)), ',' order by estprocod) from est where estprocod in (200, 300) "
                      "and estempparcod = 10"),
              "200|2.3998|3.0996,300|2.25|2.875");
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', ecmorigem, ecmdoccod, ecmprocod, trim_scale(ecmqtdeant), "
                      "trim_scale(ecmqtde)), ',' order by ecmprocod) from estcustomediomv"),
              "NF|1|200|5|3.33,NF|1|300|3|5");
}

// Invoice 1 is listed; by the time the run reaches it, another workstation
// has deleted it, or an order has reserved the rice it holds: the call is
// refused and nothing of it is written.
TEST_F(Desagregacoes, AnEntryDeletedMeanwhileOrWhoseUnitsAreReservedIsNotCutUp)
{
    const struct {
        const char *nome;
        const char *antes;
        const char *recusa;
    } casos[] = {
        {"deleted on another workstation", "update nf set nfsta = 'EX' where nfcod = 1",
         "A nota fiscal de entrada 101 foi excluída: não pode ser desagregada."},
        {"not yet updated", "update nf set nfsta = 'NA' where nfcod = 1",
         "A nota fiscal de entrada 101 ainda não foi atualizada: não pode ser desagregada."},
        {"all the rice reserved", "select teste_estoque(10, 100, 'estqtderes', 10)",
         "O produto 100 - ARROZ tem 0 livre no estoque e a nota fiscal 101 desagrega 10: não pode ser desagregada."},
        {"part of the rice reserved", "select teste_estoque(10, 100, 'estqtderes', 1)",
         "O produto 100 - ARROZ tem 9 livre no estoque e a nota fiscal 101 desagrega 10: não pode ser desagregada."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec("update nf set nfsta = 'SA' where nfcod = 1; delete from pvi; delete from pv;"
                 "select f_tratar_reserva(10, array[100])");
        const QString listada = lista(kv::SqlNotasDesagregacao).join(',');
        ASSERT_TRUE(listada.contains("|1|101|")) << listada.toStdString();
        tdb.exec(c.antes);
        int feitas = -1;
        const QString m = recusa([&] { kv::DesagregaNotas({1}, 55, feitas); });
        EXPECT_TRUE(m.contains(QString::fromUtf8(c.recusa))) << m.toStdString();
        EXPECT_EQ(feitas, 0);
        EXPECT_EQ(noBanco("select count(*) from estmv where estmvrotina is distinct from 'TESTE'"), "0");
        EXPECT_EQ(estoque(100) + ' ' + estoque(200) + ' ' + estoque(300), "10.00 5.00 3.00");
        EXPECT_EQ(noBanco("select nfdesaghorario is null from nf where nfcod = 1"), "t");
    }
}

// Company 20 has no stock row for the cuts: the call fails and its own
// movement of the principal does not stay.
TEST_F(Desagregacoes, ACallThatFailsHalfWayLeavesNothingOfItself)
{
    // Company 20 holds the rice its entry cuts.
    tdb.exec("select teste_estoque(20, 100, 'estqtde', 10)");
    int feitas = -1;
    const QString m = recusa([&] { kv::DesagregaNotas({1, 6}, 55, feitas); });
    EXPECT_TRUE(m.contains("não encontrado na empresa 20")) << m.toStdString();
    EXPECT_EQ(feitas, 1);
    EXPECT_EQ(noBanco("select count(*) from estmv where estmvempparcod = 20 and estmvrotina is distinct from 'TESTE'"), "0");
    EXPECT_EQ(noBanco("select string_agg(nfcod::text, ',' order by nfcod) from nf where nfdesaghorario is not null"), "1,5");
}

// Two workstations disaggregating invoice 1 at once: this one waits for the
// invoice row the other holds, then finds it marked and fails; the stock
// moved once.
TEST_F(Desagregacoes, TwoWorkstationsDisaggregatingOneInvoiceMoveItsStockOnce)
{
    auto b = outraEstacao();
    b->StartTransaction();
    {
        TQuery q;
        q.SetDatabase(b.get());
        q.SQL.SetText("select * from f_gerar_desagregacao(1, 66)");
        q.Open();
    }
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        b->Commit();
    });
    int feitas = -1;
    const QString m = recusa([&] { kv::DesagregaNotas({1}, 55, feitas); });
    terminaB.join();
    EXPECT_TRUE(m.contains("A nota fiscal 1 já foi desagregada.")) << m.toStdString();
    EXPECT_EQ(feitas, 0);
    EXPECT_EQ(movimentos(), "100|S|GC|10|1|66,200|E|GC|3.33|1|66,300|E|GC|5.00|1|66");
}

} // namespace
