#include "stock/EntradaProducao.h"
#include "stock/OrdemProducao.h"

#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "sales/baskets/OrdemProducaoCesta.h"
#include "stock/tests/ApoioProducao.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using kv::test::dec;
using kv::test::recusa;

// Order 7 of the basket 800 (2 rice and 1 beans a run, 4 finished units a
// run, cost item 3,00), planned in the runs given. The basket has 5 units in
// stock at cost 2; rice 100 and beans 50, their reservation recomputed.
struct EntradasProducao : ::testing::Test, kv::test::BancoProducao {
    kv::EntradaProducao e;

    EntradasProducao()
    {
        tdb.exec("update est set estcustocompra = 2, estcustoreal = 2 where estprocod = 800; select teste_estoque(estempparcod, estprocod, 'estqtde', 5) from est where estprocod = 800");
        // The fixture's own movement is not the entries'.
        tdb.exec("delete from estmv where estmvrotina = 'TESTE'");
    }

    void criaOrdem(const char *execucoes, const char *perda = "0", const char *atendida = "0", const char *status = "AA")
    {
        tdb.exec(QStringLiteral(
                     "insert into op (opcod, opempparcod, opsta, opcadusuparcod, opcadhorario) values (7, 10, '%4', 66, "
                     "'2026-03-02 08:00');"
                     "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate, opiqtdeperda, opiproacabqtde, "
                     "opicustocompra, opicustomediocompra, opicustoreal, opicustomedioreal) values "
                     "(7, 800, %1, %3, %2, 4, 8.5, 8.5, 9.75, 9.75);"
                     "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpreprocesso) "
                     "values (7, 800, 100, 2, 'S'), (7, 800, 200, 1, 'S');"
                     "insert into opiicp values (7, 800, 1, 3);"
                     "select f_tratar_reserva(10)")
                     .arg(QLatin1String(execucoes), QLatin1String(perda), QLatin1String(atendida),
                          QLatin1String(status)));
    }
    void controlaLotes()
    {
        tdb.exec("update est set estusacontrolelote = 'S' where estprocod = 800;"
                 "insert into lote (lotecod, loteprocod, lotedes, lotepartida) values (41, 800, 'CESTA L1', 'P1'), "
                 "(43, 800, 'CESTA L2', 'P2'), (45, 100, 'ARROZ L1', 'A1')");
    }
    // The runs produced now and the loss typed into the item.
    void digita(const char *qtde, const char *perda = nullptr)
    {
        ASSERT_TRUE(e.QueryOPI.Locate("opiprocod", 800));
        e.QueryOPI.Edit();
        e.QueryOPI.FieldByName("qtde")->SetAsDecimal(dec(qtde));
        if (perda)
            e.QueryOPI.FieldByName("opiqtdeperda")->SetAsDecimal(dec(perda));
        e.QueryOPI.Post();
    }
    // One entry of the order, confirmed.
    void entra(const char *qtde, const char *perda = nullptr,
               std::initializer_list<std::pair<int, const char *>> lotes = {})
    {
        e.Escolhe(7);
        digita(qtde, perda);
        for (const auto &[lote, runs] : lotes)
            e.LancaLote(lote, dec(runs));
        kv::ModalScript script;
        script.press("&Sim");
        EXPECT_TRUE(e.Grava(QString()));
    }
    // Stock of the basket, rice and beans / reservation of rice and beans /
    // the order's status, runs and losses.
    QString estado() const
    {
        return estoque(800, "estqtde") + "/" + estoque(100, "estqtde") + "/" + estoque(200, "estqtde") + " res "
               + estoque(100) + "/" + estoque(200) + " "
               + noBanco("select opsta || ' ' || opiqtdeate::numeric(14,2) || '+' || opiqtdeperda::numeric(14,2) "
                         "from op join opi on opiopcod = opcod where opcod = 7");
    }
    QString custos() const
    {
        return noBanco("select coalesce((select concat_ws('|', estcustocompra, estcustoreal, estqtdeultentr, "
                       "estnfultentr, estserieultentr, estvlnfultentr, estforparcodultentr, estcustocompramedio, "
                       "estcustorealmedio) from est where estprocod = 800 and estempparcod = 10 and estserieultentr is "
                       "not null), '-')");
    }
    QString lotes() const
    {
        return noBanco("select coalesce(string_agg(concat_ws(':', estlotelotecod, estloteqtde::numeric(14,2), "
                       "opiloteqtde::numeric(14,2)), ',' order by estlotelotecod), '') from estlote left join opilote "
                       "on opilotelotecod = estlotelotecod where estloteprocod = 800");
    }
};

// The entries of order 7 as a table: each case plans its runs, enters one or
// two times, and reads stock, reservations, order and costs afterwards.
TEST_F(EntradasProducao, EntriesPostFinishedUnitsRawMaterialsReservationsAndCosts)
{
    struct Entrada {
        const char *qtde, *perda;
    };
    struct Caso {
        const char *nome, *planejadas;
        std::vector<Entrada> entradas;
        const char *estado, *custos;
    } casos[] = {
        // 10 runs of 4 units: 40 units in; 2 and 1 a run out of stock and
        // out of the reservation. Cost 2,44 a unit (3,00 + 2 x 2,50 + 1,75
        // over 4 units, two decimals); the averages weigh the 40 finished
        // units against the 5 in stock at their average 2:
        // (5 x 2 + 40 x 2.44) / 45 = 107.6 / 45 = 2.39111...
        {"complete", "10", {{"10", "0"}}, "45.00/80.00/40.00 res 0.00/0.00 PD 10.00+0.00",
         "8.5|9.75|10|7|OP|2.44|10|2.3911|2.3911"},
        // The first 6 runs leave the order open and no cost; the last 4
        // complete it over the whole plan. The 24 units of the first runs
        // are in stock already and count once: the stock before the order
        // is 29 - 24 = 5 at 2, the order's 40 units at 2,44: 2.3911, as a
        // single entry gives.
        {"partial then complete", "10", {{"6", "0"}, {"4", "0"}}, "45.00/80.00/40.00 res 0.00/0.00 PD 10.00+0.00",
         "8.5|9.75|4|7|OP|2.44|10|2.3911|2.3911"},
        {"partial", "10", {{"6", "0"}}, "29.00/88.00/44.00 res 8.00/4.00 AA 6.00+0.00", "-"},
        // Produced and lost complete the item; the lost runs took their raw
        // materials too; the costs are scaled by 10 planned over 8 made:
        // (5 x 2 + 32 x 3.05) / 37 = 107.6 / 37 = 2.90810...
        {"produced and lost", "10", {{"8", "2"}}, "37.00/80.00/40.00 res 0.00/0.00 PD 8.00+2.00",
         "10.625|12.1875|8|7|OP|3.05|10|2.9081|2.9081"},
        // Every run lost: the raw materials leave, nothing enters and the
        // costs stay as they were.
        {"all lost", "10", {{"0", "10"}}, "5.00/80.00/40.00 res 0.00/0.00 PD 0.00+10.00", "-"},
        // Raising the loss from 1 to 3 takes 2 more runs of raw materials.
        {"loss raised", "10", {{"3", "1"}, {"0", "3"}}, "17.00/88.00/44.00 res 8.00/4.00 AA 3.00+3.00", "-"},
        // Exact decimals: 0,1 and 0,2 complete a plan of 0,3; 1,2 units at
        // 2,44 over 5 at 2: 12.928 / 6.2 = 2.08516...
        {"fractional runs", "0.3", {{"0.1", "0"}, {"0.2", "0"}}, "6.20/99.40/49.70 res 0.00/0.00 PD 0.30+0.00",
         "8.5|9.75|0.2|7|OP|2.44|10|2.0852|2.0852"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec("delete from opmv; delete from opiicp; delete from opimp; delete from opi; delete from op; delete from "
                 "estmv; select f_tratar_reserva(10, array[100, 200]); update est set estcustoreal = 2.5 where estprocod = 100; select teste_estoque(estempparcod, estprocod, 'estqtde', 100) from est where estprocod = 100;"
                 "select teste_estoque(estempparcod, estprocod, 'estqtde', 50) from est where estprocod = 200; update est set estcustocompra = 2, "
                 "estcustoreal = 2, estqtdeultentr = null, estnfultentr = null, estserieultentr = null, "
                 "estvlnfultentr = null, estforparcodultentr = null, estcustocompramedio = 2, estcustorealmedio = "
                 "2 where estprocod = 800; select teste_estoque(estempparcod, estprocod, 'estqtde', 5) from est where "
                 "estprocod = 800; delete from estcustomediomv");
        criaOrdem(c.planejadas);
        for (const Entrada &en : c.entradas)
            entra(en.qtde, en.perda);
        EXPECT_EQ(estado(), QLatin1String(c.estado));
        EXPECT_EQ(custos(), QLatin1String(c.custos));
        EXPECT_FALSE(e.Entrando());
    }
}

// What each entry writes beside stock: the movements with their texts and
// unit quantities, the log of the entry, the order's action.
TEST_F(EntradasProducao, AnEntryRecordsItsMovementsLogAndAction)
{
    criaOrdem("10");
    entra("10");
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', estmvprocod, estmvuvecod, estmvnatcod, estmvesp, estmvqtde, "
                      "estmvuvemult, estmvrotina, estmvhistorico, estmvdoccod, estmvcadusuparcod, estmvparcod, "
                      "estmvorigem, estmvbloqest), ',' order by estmvcod) from estmv"),
              QStringLiteral("800|8001|E|G|40|1|ENTRADA DE PRODUÇÃO [v25.03.20.01]|LANCAMENTO DE ENTRADA DE "
                             "PRODUCAO|7|55|10|ENTRADA PRODUCAO|N,"
                             "100|1001|S|G|20|1|ENTRADA DE PRODUÇÃO [v25.03.20.01]|LANCAMENTO ENTRADA DE PRODUCAO DE "
                             "CESTA BASICA - Saida de Item de Cesta Basica|7|55|10|ENTRADA PRODUCAO|N,"
                             "200|2001|S|G|10|1|ENTRADA DE PRODUÇÃO [v25.03.20.01]|LANCAMENTO ENTRADA DE PRODUCAO DE "
                             "CESTA BASICA - Saida de Item de Cesta Basica|7|55|10|ENTRADA PRODUCAO|N"));
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', opmvcadusuparcod, opmvopcod, opmvprocod, opmvqtde, "
                      "opmvqtdeperda), ',') from opmv"),
              "55|7|800|10|0");
    EXPECT_EQ(noBanco("select opacao from op"), QStringLiteral("TELA DE ENTRADA DE PRODUÇÃO - UPDATE ENTRADA DE PRODUÇÃO "));
}

// An older movement of a raw material keeps its flag: only this save's
// movements are marked.
TEST_F(EntradasProducao, OnlyTheMovementsOfTheSaveAreMarkedNotBlocked)
{
    criaOrdem("10");
    tdb.exec("insert into estmv (estmvempparcod, estmvprocod, estmvnatcod, estmvqtde, estmvcadhorario) values "
             "(10, 100, 'E', 3, '2026-01-05 10:00')");
    entra("4");
    EXPECT_EQ(noBanco("select string_agg(coalesce(estmvbloqest, '-'), '' order by estmvcod) from estmv where "
                      "estmvprocod = 100"),
              "-N");
}

TEST_F(EntradasProducao, TheObservationIsWrittenOnlyWhenChanged)
{
    criaOrdem("10");
    tdb.exec("update op set opobsentrada = 'TURNO A'");
    e.Escolhe(7);
    EXPECT_EQ(e.Observacao, "TURNO A");
    digita("2");
    tdb.exec("update op set opobsentrada = 'OUTRA ESTACAO'");
    {
        kv::ModalScript script;
        script.press("&Sim");
        e.Grava(QStringLiteral("TURNO A"));
    }
    EXPECT_EQ(noBanco("select opobsentrada from op"), "OUTRA ESTACAO");
    e.Escolhe(7);
    digita("2");
    {
        kv::ModalScript script;
        script.press("&Sim");
        e.Grava(QStringLiteral("TURNO B"));
    }
    EXPECT_EQ(noBanco("select opobsentrada from op"), "TURNO B");
    EXPECT_EQ(e.Observacao, "TURNO B");
}

// The checks before any write, in their order: the first offending one
// speaks, with its lines, and nothing is written or asked.
TEST_F(EntradasProducao, TheChecksRefuseInTheirOrderAndWriteNothing)
{
    controlaLotes();
    struct Caso {
        const char *qtde, *perda;
        int lote;
        const char *runsLote, *mensagem;
    } casos[] = {
        {"9", "2", 41, "9",
         "A Quantidade Produzida deve ser menor ou igual a Quantidade Disponível: CESTA - CESTA!"},
        {"-1", "2", 0, "", "A Quantidade Produzida não pode ser negativa: CESTA - CESTA!"},
        {"5", "1", 41, "3",
         "A quantidade atendida informada no produto \r\né diferente da quantidade atendida informada nos lotes.\r\n"
         "Produto     : CESTA\r\nQtde Produto: 5,00\r\nQtde Lote   : 3,00"},
        {"5", "1", 41, "5",
         "Não é permitido diminuir a quantidade perda.\r\nProduto: CESTA\r\nQtde. Perda Anterior : 2,00\r\n"
         "Qtde. Perda Informada: 1,00\r\n"},
    };
    criaOrdem("10", "2");
    const QString antes = estado() + lotes();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        e.Escolhe(7);
        digita(c.qtde, c.perda);
        if (c.lote)
            e.LancaLote(c.lote, dec(c.runsLote));
        kv::ModalScript script;
        EXPECT_EQ(recusa([&] { e.Grava(QString()); }), QString::fromUtf8(c.mensagem));
        EXPECT_TRUE(script.shown().empty());
        EXPECT_TRUE(e.Entrando());
        EXPECT_EQ(estado() + lotes(), antes);
    }
    EXPECT_EQ(noBanco("select count(*) from estmv"), "0");
}

TEST_F(EntradasProducao, ADeclinedConfirmationWritesNothingAndKeepsTheEntry)
{
    criaOrdem("10");
    e.Escolhe(7);
    digita("10");
    kv::ModalScript script;
    script.press("&Não");
    EXPECT_FALSE(e.Grava(QString()));
    EXPECT_EQ(script.last().text.section('\n', 1), QStringLiteral("Tem certeza que deseja efetivar essa ordem de produção?"));
    EXPECT_EQ(script.last().flags, 16);
    EXPECT_EQ(estado(), "5.00/100.00/50.00 res 20.00/10.00 AA 0.00+0.00");
    EXPECT_TRUE(e.Entrando());
    EXPECT_EQ(e.QueryOPI.FieldByName("qtde")->AsDecimal(), kv::Decimal(10));
}

TEST_F(EntradasProducao, OnlyAnOpenOrderIsChosenForEntry)
{
    for (const char *status : {"PD", "EX"}) {
        tdb.exec("delete from opimp; delete from opiicp; delete from opi; delete from op");
        criaOrdem("10", "0", "0", status);
        EXPECT_EQ(recusa([&] { e.Escolhe(7); }), QString::fromUtf8(kv::OrdemIndisponivelEntrada)) << status;
        EXPECT_FALSE(e.Entrando());
    }
}

// Batches: this entry's runs spread over the item's batches, each batch
// receiving its runs x the finished units; a later entry adds to them.
TEST_F(EntradasProducao, BatchesReceiveTheirRunsTimesTheFinishedUnits)
{
    controlaLotes();
    criaOrdem("10");
    e.Escolhe(7);
    EXPECT_EQ(recusa([&] { e.LancaLote(45, dec("1")); }), QStringLiteral("Lote não encontrado para o produto."));
    EXPECT_EQ(recusa([&] { e.LancaLote(41, dec("0")); }), QStringLiteral("Informe a Quantidade."));
    EXPECT_EQ(recusa([&] { e.LancaLote(0, dec("1")); }), QStringLiteral("Informe o Lote."));
    digita("5");
    e.LancaLote(41, dec("1"));
    // Typed again, the batch takes the new figure.
    e.LancaLote(41, dec("3"));
    e.LancaLote(43, dec("2"));
    EXPECT_EQ(e.QOPILote.RecordCount(), 2);
    {
        kv::ModalScript script;
        script.press("&Sim");
        ASSERT_TRUE(e.Grava(QString()));
    }
    EXPECT_EQ(lotes(), "41:12.00:3.00,43:8.00:2.00");
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', estlotemvlotecod, estlotemvnatcod, estlotemvqtde, "
                      "estlotemvuvemult, estlotemvhistorico, estlotemvdoccod), ',' order by estlotemvcod) from estlotemv"),
              QStringLiteral("41|E|12|1|ALIMENTANDO LOTE - ENTRADA DE PRODUÇÃO|7,43|E|8|1|ALIMENTANDO LOTE - ENTRADA "
                             "DE PRODUÇÃO|7"));
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', opiloteopempparcod, opiloteuvecod, opiloteuvedes, "
                      "opiloteuveun, opiloteuvemult, opilotecadusuparcod), ',') from opilote where opilotelotecod = 41"),
              "10|8001|CESTA|UN|1|55");

    // The second entry's batches add up to its own runs.
    entra("5", nullptr, {{41, "5"}});
    EXPECT_EQ(lotes(), "41:32.00:8.00,43:8.00:2.00");
    EXPECT_EQ(estado(), "45.00/80.00/40.00 res 0.00/0.00 PD 10.00+0.00");
}

// A failure before the commit: stock, batches, reservations, costs and the
// order stay as they were; the entry stays open with what was typed, and
// saves once the cause is gone.
TEST_F(EntradasProducao, AFailureBeforeTheCommitLeavesEverythingAsItWas)
{
    controlaLotes();
    criaOrdem("10");
    tdb.exec("create function f_falha_teste() returns trigger language plpgsql as $$ begin raise exception "
             "'falha injetada'; end $$;"
             "create trigger t_falha_teste before insert on opmv for each row execute function f_falha_teste()");
    const QString antes = estado() + lotes() + custos();
    e.Escolhe(7);
    digita("10");
    e.LancaLote(41, dec("10"));
    {
        kv::ModalScript script;
        script.press("&Sim");
        EXPECT_TRUE(recusa([&] { e.Grava(QStringLiteral("OBS")); }).contains("falha injetada"));
    }
    EXPECT_EQ(estado() + lotes() + custos(), antes);
    for (const char *tabela : {"estmv", "estlotemv", "opilote", "opmv"})
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %1").arg(QLatin1String(tabela))), "0") << tabela;
    EXPECT_EQ(noBanco("select coalesce(opobsentrada, '-') from op"), "-");
    EXPECT_TRUE(e.Entrando());
    EXPECT_EQ(e.QueryOPI.FieldByName("qtde")->AsDecimal(), kv::Decimal(10));

    tdb.exec("drop trigger t_falha_teste on opmv");
    kv::ModalScript script;
    script.press("&Sim");
    EXPECT_TRUE(e.Grava(QStringLiteral("OBS")));
    EXPECT_EQ(estado() + lotes(), "45.00/80.00/40.00 res 0.00/0.00 PD 10.00+0.00" "41:40.00:10.00");
}

// The reversal posts back what the entries posted: reversed and entered
// again, stock, batches and reservations are those of a single entry.
TEST_F(EntradasProducao, AReversedOrderEnteredAgainCountsItsStockOnce)
{
    controlaLotes();
    tdb.exec("update est set estcustocompramedio = 2.1, estcustorealmedio = 2.2 where estprocod = 800");
    const auto medias = [this] {
        return noBanco("select concat_ws('|', estcustocompramedio, estcustorealmedio) from est where estprocod = 800 "
                       "and estempparcod = 10");
    };
    const auto ultimaEntrada = [this] {
        return noBanco("select concat_ws('|', estcustocompra, estcustoreal, estqtdeultentr, estnfultentr, "
                       "estserieultentr, estvlnfultentr) from est where estprocod = 800 and estempparcod = 10");
    };
    criaOrdem("10");
    entra("6", "1", {{41, "4"}, {43, "2"}});
    entra("3", nullptr, {{43, "3"}});
    const QString unicaEntrada = estado() + " " + lotes();
    EXPECT_EQ(unicaEntrada, "41.00/80.00/40.00 res 0.00/0.00 PD 9.00+1.00 41:16.00:4.00,43:20.00:5.00");
    // 36 units at 2.44 x 10 / 9 = 2.7111 over 5 at 2.1 and 2.2:
    // (10.5 + 97.5996) / 41 = 2.63658... and (11 + 97.5996) / 41 = 2.64877...
    EXPECT_EQ(medias(), "2.6366|2.6488");
    const QString custosAntes = ultimaEntrada();

    e.Mostra(7);
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        EXPECT_TRUE(e.Estorna());
        EXPECT_EQ(script.shown()[0].text.section('\n', 1),
                  QStringLiteral("Deseja realmente Estornar essa entrada de produção?"));
        EXPECT_EQ(script.shown()[1].text.section('\n', 1), QStringLiteral("Ordem de Produção estornada com sucesso."));
        EXPECT_EQ(script.shown()[1].flags, 8);
    }
    EXPECT_EQ(estado() + " " + lotes(), "5.00/100.00/50.00 res 20.00/10.00 AA 0.00+0.00 41:0.00:0.00,43:0.00:0.00");
    EXPECT_EQ(noBanco("select opacao from op"), QStringLiteral("TELA DE ENTRADA DE PRODUÇÃO - Ordem de Produção Estornada"));
    // The last-entry costs stay as the entries left them; the averages the
    // order's entry wrote are undone exactly.
    EXPECT_EQ(ultimaEntrada(), custosAntes);
    EXPECT_EQ(medias(), "2.1|2.2");
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', estmvprocod, estmvnatcod, estmvqtde, estmvhistorico), ',' "
                      "order by estmvcod) from estmv where estmvhistorico like 'ESTORNO%'"),
              "800|S|36|ESTORNO DE ENTRADA DE PRODUCAO,"
              "100|E|20|ESTORNO DE ENTRADA DE PRODUCAO - Retorno de Item de Cesta Basica,"
              "200|E|10|ESTORNO DE ENTRADA DE PRODUCAO - Retorno de Item de Cesta Basica");

    entra("9", "1", {{41, "4"}, {43, "5"}});
    EXPECT_EQ(estado() + " " + lotes(), unicaEntrada);
}

TEST_F(EntradasProducao, AnOrderWithoutAnyRunEnteredIsNotReversed)
{
    criaOrdem("10");
    e.Mostra(7);
    kv::ModalScript script;
    EXPECT_EQ(recusa([&] { e.Estorna(); }), QStringLiteral("Ordem de Produção já estornada"));
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(recusa([&] { kv::EstornaEntradaProducao(7, 10); }), QStringLiteral("Ordem de Produção já estornada"));
    EXPECT_EQ(estado(), "5.00/100.00/50.00 res 20.00/10.00 AA 0.00+0.00");
}

// A partial entry (a run made, or one lost) leaves the order open: its
// deletion is refused, sending the user to the reversal; the reversal
// takes the runs back and keeps the order's status, and then the order is
// deleted with nothing of its entry left in stock.
TEST_F(EntradasProducao, AnOrderWithAPartialEntryIsDeletedOnlyAfterItsReversal)
{
    const struct {
        const char *caso, *status, *qtde, *perda, *depois;
    } casos[] = {
        {"one run made", "AA", "1", nullptr, "9.00/98.00/49.00 res 18.00/9.00 AA 1.00+0.00"},
        {"one run lost, order printed", "SP", "0", "1", "5.00/98.00/49.00 res 18.00/9.00 SP 0.00+1.00"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec("delete from opiicp; delete from opimp; delete from opi; delete from op; delete from opmv; delete from estmv; "
                 "select teste_estoque(estempparcod, estprocod, 'estqtde', 100) from est where estprocod = 100; select teste_estoque(estempparcod, estprocod, 'estqtde', 50) from est where estprocod = "
                 "200; select teste_estoque(estempparcod, estprocod, 'estqtde', 5) from est where estprocod = 800");
        criaOrdem("10", "0", "0", c.status);
        entra(c.qtde, c.perda);
        EXPECT_EQ(estado(), QLatin1String(c.depois));
        EXPECT_EQ(recusa([&] { kv::ExcluiOrdemProducao(7, 10); }), QString::fromUtf8(kv::OrdemComEntrada));
        EXPECT_EQ(estado(), QLatin1String(c.depois));

        e.Mostra(7);
        {
            kv::ModalScript script;
            script.press("&Sim").press("&OK");
            EXPECT_TRUE(e.Estorna());
        }
        EXPECT_EQ(estado(), QStringLiteral("5.00/100.00/50.00 res 20.00/10.00 %1 0.00+0.00").arg(QLatin1String(c.status)));
        kv::ExcluiOrdemProducao(7, 10);
        EXPECT_EQ(estado(), "5.00/100.00/50.00 res 0.00/0.00 EX 0.00+0.00");
    }
}

TEST_F(EntradasProducao, PrintingHandsThePrintManagerTheOrder)
{
    criaOrdem("10");
    e.Mostra(7);
    e.Imprime();
    EXPECT_EQ(impressoes, QStringList{"ENTRADA_PRODUCAO|P_OPCOD=7"});
}

// Two workstations. The other one, having taken the company's stock lock,
// reverses the order too: this reversal waits for the lock before it
// touches the order's row, then finds the order open again and is refused;
// nothing is posted twice. Taking the row first would leave the two
// waiting for each other.
TEST_F(EntradasProducao, ASecondWorkstationReversingTheSameOrderIsRefused)
{
    criaOrdem("10");
    entra("10");
    const QString produzida = estado();
    auto b = outraEstacao();
    b->StartTransaction();
    executaEm(b.get(), QStringLiteral("select f_trava_estoque_empresa(10)"));
    QString erroB;
    std::thread estornaB([&] {
        kv::test::waitForLockWaiter(tdb);
        try {
            executaEm(b.get(), QStringLiteral("update op set opsta = 'AA' where opcod = 7 and opsta = 'PD'; "
                                              "update opi set opiqtdeate = 0, opiqtdeperda = 0 where opiopcod = 7"));
            b->Commit();
        } catch (const kv::BaseException &ex) {
            erroB = ex.message();
            b->Rollback();
        }
    });
    const QString mensagem = recusa([&] { kv::EstornaEntradaProducao(7, 10); });
    estornaB.join();
    EXPECT_EQ(erroB, QString());
    EXPECT_EQ(mensagem, QStringLiteral("Ordem de Produção já estornada"));
    // Only the other workstation's reversal: this one posted nothing.
    EXPECT_EQ(estado(), QString(produzida).replace("PD 10.00", "AA 0.00"));
    EXPECT_EQ(noBanco("select count(*) from estmv where estmvhistorico like 'ESTORNO%'"), "0");
}

// Two workstations entering the last runs of one order at once. The other
// one holds the company's stock lock and posts its runs; this entry, typed
// when 6 of 10 runs were made, waits, reads the runs again and is checked
// against them: refused when the runs left are fewer than typed, posted on
// top of the other's when they are enough. Each run is posted once.
TEST_F(EntradasProducao, TwoWorkstationsEnteringTheLastRunsPostEachRunOnce)
{
    struct Caso {
        const char *runsB, *runsA, *mensagem, *estado;
    } casos[] = {
        {"2", "4", "A Quantidade Produzida deve ser menor ou igual a Quantidade Disponível: CESTA - CESTA!",
         "13.00/100.00/50.00 res 4.00/2.00 AA 8.00+0.00"},
        {"4", "4", "Esta Ordem de Produção já não está mais disponível para entrada de produção.",
         "21.00/100.00/50.00 res 0.00/0.00 PD 10.00+0.00"},
        {"1", "3", "", "21.00/94.00/47.00 res 0.00/0.00 PD 10.00+0.00"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.runsB);
        tdb.exec("delete from opmv; delete from opiicp; delete from opimp; delete from opi; delete from op; "
                 "select teste_estoque(estempparcod, estprocod, 'estqtde', 5) from est where estprocod = 800; select teste_estoque(estempparcod, estprocod, 'estqtde', 100) from est where estprocod = 100;"
                 "select teste_estoque(estempparcod, estprocod, 'estqtde', 50) from est where estprocod = 200");
        criaOrdem("10", "0", "6");
        e.Escolhe(7);
        digita(c.runsA);
        // The other workstation's entry: units in for its runs (its raw
        // materials left out, to tell its posting from this one's).
        auto b = outraEstacao();
        b->StartTransaction();
        executaEm(b.get(), QStringLiteral("select f_trava_estoque_empresa(10)"));
        std::thread entraB([&] {
            kv::test::waitForLockWaiter(tdb);
            const QString runs = QLatin1String(c.runsB);
            for (const QString &sql :
                 {QStringLiteral("select opsta from op where opcod = 7 for update"),
                  QStringLiteral("update opi set opiqtdeate = opiqtdeate + %1 where opiopcod = 7").arg(runs),
                  QStringLiteral("select teste_estoque(estempparcod, estprocod, 'estqtde', estqtde + 4 * %1) from est where estprocod = 800").arg(runs),
                  QStringLiteral("update op set opsta = 'PD' where opcod = 7 and (select opiqtdeate from opi where "
                                 "opiopcod = 7) = 10"),
                  QStringLiteral("select f_tratar_reserva(10)")})
                try {
                    executaEm(b.get(), sql);
                } catch (const kv::BaseException &ex) {
                    ADD_FAILURE() << ex.message().toStdString();
                }
            b->Commit();
        });
        QString mensagem;
        {
            kv::ModalScript script;
            script.press("&Sim");
            mensagem = recusa([&] { e.Grava(QString()); });
        }
        entraB.join();
        EXPECT_EQ(mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(estado(), QLatin1String(c.estado));
        e.Desiste();
    }
}

// The other workstation holds the company's stock lock and then deletes
// the order. The save waits for the lock before the order's row, then finds
// the order deleted and posts nothing.
TEST_F(EntradasProducao, ASaveWaitsForTheCompanysStockLockBeforeTheOrder)
{
    criaOrdem("10");
    e.Escolhe(7);
    digita("10");
    auto b = outraEstacao();
    b->StartTransaction();
    executaEm(b.get(), QStringLiteral("select f_trava_estoque_empresa(10)"));
    QString erroB;
    std::thread excluiB([&] {
        kv::test::waitForLockWaiter(tdb);
        try {
            executaEm(b.get(), QStringLiteral("update op set opsta = 'EX' where opcod = 7 and opsta in ('AA','SP')"));
            b->Commit();
        } catch (const kv::BaseException &ex) {
            erroB = ex.message();
            b->Rollback();
        }
    });
    QString mensagem;
    {
        kv::ModalScript script;
        script.press("&Sim");
        mensagem = recusa([&] { e.Grava(QString()); });
    }
    excluiB.join();
    EXPECT_EQ(erroB, QString());
    EXPECT_EQ(mensagem, QString::fromUtf8(kv::OrdemIndisponivelEntrada));
    EXPECT_EQ(noBanco("select count(*) from estmv"), "0");
    EXPECT_EQ(status(7), "EX");
}

// A basket order written by the basket screens (no finished units per run
// stored) entered and reversed here: the baskets made are the runs entered,
// and the reversal takes back exactly those.
TEST_F(EntradasProducao, ABasketOrderFromTheBasketScreensEntersItsBasketsAndIsReversedExactly)
{
    tdb.exec("insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values (800, 100, 2), (800, 200, 1)");
    kv::OrdemProducaoCesta op;
    op.linhas = {{800, dec("4"), {}}};
    const int ordem = kv::GravaOrdemProducaoCesta(op);
    const auto figuras = [this] {
        return estoque(800, "estqtde") + "/" + estoque(100, "estqtde") + "/" + estoque(200, "estqtde") + " res "
               + estoque(100) + "/" + estoque(200);
    };
    const QString antes = figuras();
    EXPECT_EQ(antes, "5.00/100.00/50.00 res 8.00/4.00");

    e.Escolhe(ordem);
    ASSERT_TRUE(e.QueryOPI.Locate("opiprocod", 800));
    e.QueryOPI.Edit();
    e.QueryOPI.FieldByName("qtde")->SetAsDecimal(dec("3"));
    e.QueryOPI.Post();
    {
        kv::ModalScript script;
        script.press("&Sim");
        ASSERT_TRUE(e.Grava(QString()));
    }
    EXPECT_EQ(figuras(), "8.00/94.00/47.00 res 2.00/1.00");

    e.Mostra(ordem);
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        ASSERT_TRUE(e.Estorna());
    }
    EXPECT_EQ(figuras(), antes);
}

} // namespace
