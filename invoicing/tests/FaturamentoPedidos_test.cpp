// The invoicing run of finalised orders, end to end on the database: the
// invoices it writes, what it refuses, what a failure leaves, and the order
// screens invoicing for real through it.

#include "invoicing/run/FaturamentoPedidos.h"

#include "invoicing/tests/ApoioFaturamento.h"
#include "core/ComponentesDiversos.h"
#include "core/TFormAguarde.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Whether the callers' wait window is showing.
bool aguardeAberto()
{
    // The check runs from a modal script's callback, so it tells whether the wait window was still
    // visible when the message opened.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TFormAguarde *>(w) && w->isVisible())
            return true;
    return false;
}

// Wraps the shared helpers. Orders default to status FN, plan 2 and collection 1.
struct FaturamentoRodada : ::testing::Test, kv::test::BancoFaturamento {
    void pedido(int codigo, int cliente, int operacao, const char *status = "FN", int plano = 2, int cobranca = 1)
    {
        kv::test::Pedido(tdb, codigo, cliente, operacao, status, plano, cobranca);
    }
    void item(int pedido, int produto, int embalagem, const char *quantidade, const char *valor)
    {
        kv::test::Item(tdb, pedido, produto, embalagem, quantidade, valor);
    }
    // The invoices as "number/series customer operation status: items".
    QString notas() const
    {
        // Invoices are joined with " | " in number order, giving "" when there are none, so a run
        // that writes nothing compares as empty.
        return valor("select coalesce(string_agg(nfnum || '/' || nfserie || ' ' || nfparcod || ' ' || nfopnfcod || ' ' "
                     "|| nfsta || ': ' || (select count(*) from nfi where nfinfcod = nfcod), ' | ' order by nfnum), '') "
                     "from nf");
    }
};

// The whole path of one order, from header and items through stock, history and the two
// instalments.
TEST_F(FaturamentoRodada, AnOrderBecomesANumberedPostedInvoiceWithItsItemsTaxesHistoryAndReceivable)
{
    // Two boxes at 60 make 120 and three at 25.5 make 76.5, 196.5 in all. 18 % of that is 35.37.
    pedido(700, 50, 211);
    item(700, 1, 101, "2", "60");
    item(700, 2, 201, "3", "25.5");
    tdb.exec("update pv set pvobs = 'ENTREGAR CEDO' where pvcod = 700");
    kv::ModalScript script;
    ASSERT_TRUE(fatura("pvcod in (700)"));
    EXPECT_TRUE(script.shown().empty());

    // The first number from the numbering is 101, in series 1.
    EXPECT_EQ(notas(), "101/1 50 211 FT: 2");
    // Header: 120.00 + 76.50 of products, 18 % ICMS on both, the run's dates.
    EXPECT_EQ(valor("select trim_scale(nfvp) || ' ' || trim_scale(nfvc) || ' ' || trim_scale(nfbcicms) || ' ' || "
                    "trim_scale(nfvicms) || ' ' || nfopnfesp || ' ' || nf_p_form || ' ' || nfmodelo || ' ' || "
                    "nfrcaparcod || ' ' || nffunparcod || ' ' || nfppcod || ' ' || nftccod || ' ' || "
                    "(nfdemi = nfdlan::date) || ' ' || (nfdlan::date between current_date - 1 and current_date + 1) "
                    "from nf"),
              "196.5 196.5 196.5 35.37 NF S 55 60 101 2 1 true true");
    // The order's observation follows the invoice's leading text, after a blank line.
    EXPECT_EQ(valor("select nfobs from nf"), "M1\r\n\r\nENTREGAR CEDO");
    EXPECT_EQ(valor("select string_agg(nfipprocod || ':' || trim_scale(nfiqtde) || 'x' || trim_scale(nfivv) || '=' "
                    "|| trim_scale(nfivt) || ' cfop ' || nfigtcfopcod || ' gt ' || nfigtcod || ' icms ' || "
                    "trim_scale(nfivbcicms) || '@' || trim_scale(nfialiqicms), ', ' order by nfipprocod) from nfi"),
              "1:2x60=120 cfop 5102 gt 1 icms 120@18, 2:3x25.5=76.5 cfop 5102 gt 1 icms 76.5@18");
    // A single history row with no end time: the invoice stays in FT.
    EXPECT_EQ(valor("select string_agg(nfsnfsta || ' ' || (nfsdhf is null), ',') from nfs"), "FT true");
    // The order, invoiced, with its history.
    EXPECT_EQ(valor("select pvsta from pv where pvcod = 700"), "FT");
    EXPECT_EQ(valor("select string_agg(pvspvsta || ':' || pvsobs, ',') from pvs"), "FT:Pedido Faturado pelo sistema.");
    // Stock: the operation moves both kinds; 24 + 30 units out.
    EXPECT_EQ(valor("select string_agg(estprocod || ':' || trim_scale(estqtde) || '/' || trim_scale(estqtdecont), ' ' "
                    "order by estprocod) from est where estempparcod = 10"),
              "1:1176/1176 2:970/970 3:600/600");
    // The receivable: 196.50 over 30 and 60 days.
    EXPECT_EQ(valor("select cprcod || ' ' || cprmodg || ' ' || cprtipo || ' ' || trim_scale(cprvt) || ' ' || "
                    "cprdocnum || '/' || cprdocserie || ' ' || cprdevparcod || ' ' || cprrcaparcod || ' ' || "
                    "cpr_cc_id from cpr"),
              "1 FT CRC 196.5 101/1 50 60 7");
    // 196.5 splits into two instalments of 98.25, due 30 and 60 days after issue, both A.
    EXPECT_EQ(valor("select string_agg(cprpgcod || ':' || trim_scale(cprpgv) || '@' || (cprpgdvenc - (select nfdemi "
                    "from nf)) || cprpgsta, ' ' order by cprpgcod) from cprpg"),
              "1:98.25@30A 2:98.25@60A");
    // The run closes QueryNF after a success.
    EXPECT_FALSE(faturamento->QueryNF.Active());
}


// Each product gets 10 in stock and a one-unit packaging, so every line can be served.
TEST_F(FaturamentoRodada, ALineMoreThanAnInvoiceHoldsSplitsTheOrderAndARunAgainWritesNothing)
{
    // 991 products, one line each, all in one order.
    tdb.exec("insert into pro (procod, prodes) select g, 'P' || g from generate_series(1000, 1990) g;"
             "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) select 10000 + g, g, 'P', 'UN', "
             "'UN', 1 from generate_series(1000, 1990) g;"
             "insert into est (estempparcod, estprocod, estqtde, estqtdecont, estqtderes, estqtdediverg) select 10, g, "
             "10, 10, 0, 0 from generate_series(1000, 1990) g; select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    pedido(700, 50, 211);
    // Every line is 1 unit at 2, so the order is 1982: 1980 on the first invoice and 2 on the
    // second.
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviuveun, pviuvemult, pviqtde, "
             "pviqtdeate, pviqtdeatecar, pvivv, pvivvate) select 10, 700, g, 10000 + g, 'UN', 1, 1, 1, 1, 2, 2 from "
             "generate_series(1000, 1990) g;"
             "update pv set pvvtate = 1982, pvvtatecar = 1982, pvobs = 'OBS', pvfrete = 5 where pvcod = 700;"
             "insert into pvs (pvspvempparcod, pvspvcod, pvspvsta, pvsdhi, pvsobs) values "
             "(10, 700, 'FN', '2024-05-01', 'Pedido Finalizado')");
    ASSERT_TRUE(fatura("pvcod in (700)"));

    // 990 items go on the first invoice and the one line left opens a second, under the same
    // customer and operation.
    EXPECT_EQ(notas(), "101/1 50 211 FT: 990 | 102/1 50 211 FT: 1");
    // Both headers alike but for their number, items and totals.
    EXPECT_EQ(valor("select count(distinct (nfparcod, nfopnfcod, nfrcaparcod, nfdemi, nfdsai, nfdlan, nfhlan, nfppcod, "
                    "nftccod, nfsta, nffunparcod)) from nf"),
              "1");
    // The order's observation and freight go to its first invoice only.
    EXPECT_EQ(valor("select string_agg(trim_scale(nfvp) || ' ' || trim_scale(nfvf) || ' ' || coalesce(nfobs, '-'), ' | ' "
                    "order by nfnum) from nf"),
              "1980 5 M1\r\n\r\nOBS | 2 0 M1\r\n");
    // The FN row is closed and the new FT row stays open.
    EXPECT_EQ(valor("select string_agg(pvspvsta || ':' || (pvsdhf is null), ',' order by pvsdhi) from pvs"),
              "FN:false,FT:true");
    // One receivable is written per invoice.
    EXPECT_EQ(linhas("cpr"), 2);

    // The same selection again finds the order invoiced.
    const QString antes = escrito();
    kv::ModalScript script;
    EXPECT_TRUE(fatura("pvcod in (700)"));
    EXPECT_EQ(escrito(), antes);
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(FaturamentoRodada, NothingToSelectWritesNothingAndAnswersTrue)
{
    // Order 700 is in status AP, not finished. Order 701 is finished but its pvvtatecar is 0. The
    // empty filter selects neither.
    pedido(700, 50, 211, "AP");
    item(700, 1, 101, "1", "60");
    pedido(701, 50, 211, "FN");
    item(701, 1, 101, "1", "60");
    tdb.exec("update pv set pvvtatecar = 0 where pvcod = 701");
    const QString antes = escrito();
    // Each filter, the empty one too, answers true with no message and leaves the tables as they
    // were.
    for (const char *filtro : {"pvcod in (700)", "pvcod in (701)", ""}) {
        SCOPED_TRACE(filtro);
        kv::ModalScript script;
        EXPECT_TRUE(fatura(QString::fromLatin1(filtro)));
        EXPECT_TRUE(script.shown().empty());
        EXPECT_EQ(escrito(), antes);
    }
}

TEST_F(FaturamentoRodada, ALoadingNoLongerOpenForInvoicingIsRefusedAndNothingIsWritten)
{
    // Loading 5 is MP but its history has a closed FT row, loading 6 is EX, and loading 8 does not
    // exist. The loop refuses all three alike.
    tdb.exec("insert into car (carcod, carempparcod, carsta) values (5, 10, 'MP'), (6, 10, 'EX'), (7, 10, 'MP');"
             "insert into cars (carscarempparcod, carscarcod, carscarsta, carsdhi, carsdhf) values "
             "(10, 5, 'FT', now() - interval '2 days', now() - interval '1 day')");
    pedido(700, 50, 211, "MP");
    item(700, 1, 101, "1", "60");
    tdb.exec("update pv set pvcarcod = 5 where pvcod = 700");
    const QString antes = escrito();
    for (const int carregamento : {5, 6, 8}) {
        SCOPED_TRACE(carregamento);
        // A wait window is opened before the run, so the check below can show the run closes it
        // before its message shows.
        Aguarde(2);
        bool aguardeNaMensagem = true;
        kv::ModalScript script;
        // The callback runs as the dialog shows, before OK is pressed, and records whether the
        // wait window was still visible.
        script.call([&](QDialog &) { aguardeNaMensagem = aguardeAberto(); }).press("&OK");
        EXPECT_TRUE(fatura(QString(), QString(), carregamento));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1),
                  "Este carregamento não mais está disponível para faturamento.");
        EXPECT_EQ(escrito(), antes);
        EXPECT_FALSE(aguardeNaMensagem) << "the message showed over the wait window";
    }
}

// An invoicing screen as the run reads it.
struct TelaDupla : kv::TelaFaturamento {
    QDate DataEmissao() const override { return QDate(2024, 5, 6); }
    QDate DataSaida() const override { return QDate(2024, 5, 7); }
    QTime HoraSaida() const override { return QTime(14, 30); }
    int TipoFrete() const override { return tipoFrete; }
    int CobrancaBoleto() const override { return boleto; }
    int Motorista() const override { return 77; }
    int tipoFrete = 1;
    int boleto = 0;
};

TEST_F(FaturamentoRodada, ALoadingFromTheScreenTakesItsDatesFreightTypeAndDriverAndIsMarkedInvoiced)
{
    tdb.exec("insert into par (parcod, pardes) values (77, 'MOTORISTA'), (88, 'TRANSPORTADORA');"
             "insert into mot (motparcod) values (77); insert into vei (veicod, veides) values (3, 'CAMINHAO');"
             "insert into car (carcod, carempparcod, carsta, carparcod) values (5, 10, 'MP', 88);"
             "insert into cars (carscarempparcod, carscarcod, carscarsta, carsdhi) values (10, 5, 'MP', '2024-05-01')");
    // Both orders sit on loading 5, for customers 50 and 51.
    for (const int p : {700, 701}) {
        pedido(p, p == 700 ? 50 : 51, 211, "MP");
        item(p, 1, 101, "1", "60");
    }
    tdb.exec("update pv set pvcarcod = 5");
    TelaDupla tela;
    // The run takes its dates, freight type and driver from the screen registered for Pedidos.
    kv::RegistraTelaFaturamento(kv::TelaDeFaturamento::Pedidos, &tela);
    // Runs loading 5 of company 10 with the carrier, vehicle and driver rows inserted above.
    ASSERT_TRUE(FaturaPedidos(5, 10, 88, 3, 77, QString(), QString(), false));

    // Route order: BAR DO RIO (locality sequence 1) before MERCADO AZUL.
    EXPECT_EQ(notas(), "101/1 51 211 FT: 1 | 102/1 50 211 FT: 1");
    // distinct yields one line only if both invoices share the screen's dates, freight, loading,
    // carrier and driver.
    EXPECT_EQ(valor("select distinct nfdemi || ' ' || nfdsai || ' ' || nfhsai || ' ' || nftf || ' ' || nfpvcarcod || "
                    "' ' || nftranspcod || ' ' || nfmotcod from nf"),
              "2024-05-06 2024-05-07 14:30:00 F 5 88 77");
    // The earlier MP row is closed and a new FT row opens.
    EXPECT_EQ(valor("select string_agg(carscarsta || ':' || coalesce(carsobs, '') || ':' || (carsdhf is null), ',' "
                    "order by carsdhi) from cars"),
              "MP::false,FT:Carregamento Faturado.:true");
    // The driver to its own column; the carrier stays.
    EXPECT_EQ(valor("select carsta || ' ' || cartf || ' ' || carmotparcod || ' ' || carparcod from car"), "FT F 77 88");

    // Invoiced, the loading is refused from then on.
    kv::ModalScript script;
    // The refusal of an invoiced loading shows one message, and the run still answers true.
    script.press("&OK");
    EXPECT_TRUE(FaturaPedidos(5, 10, 88, 3, 77, QString(), QString(), false));
    EXPECT_EQ(script.shown().size(), 1u);
}

// Another workstation holds the loading as the writers that lock a loading
// and then its orders do (a blind check's release): the run of that loading
// from the screen waits for it before it takes any of its orders, so the
// other can still take them (the run took the orders first and waited for
// the loading only at its end: the two waited for each other).
TEST_F(FaturamentoRodada, TheRunWaitsForTheLoadingBeforeItTakesItsOrders)
{
    tdb.exec("insert into par (parcod, pardes) values (77, 'MOTORISTA'), (88, 'TRANSPORTADORA');"
             "insert into mot (motparcod) values (77); insert into vei (veicod, veides) values (3, 'CAMINHAO');"
             "insert into car (carcod, carempparcod, carsta, carparcod) values (5, 10, 'MP', 88)");
    for (const int p : {700, 701}) {
        pedido(p, p == 700 ? 50 : 51, 211, "MP");
        item(p, 1, 101, "1", "60");
    }
    tdb.exec("update pv set pvcarcod = 5");
    TelaDupla tela;
    kv::RegistraTelaFaturamento(kv::TelaDeFaturamento::Pedidos, &tela);
    // A second connection locks loading 5 in a transaction it keeps open until the thread rolls
    // back.
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("select carcod from car where carcod = 5 and carempparcod = 10 for update"));
    bool pedidosLivres = false;
    // The thread waits until the run blocks on the loading, then tries the orders with nowait.
    // That succeeds only if the run has not locked them yet. The rollback then frees the loading
    // for the run.
    std::thread liberacao([&] {
        kv::test::waitForLockWaiter(tdb);
        try {
            outra.Execute(QStringLiteral("select pvcod from pv where pvcarcod = 5 order by pvcod for update nowait"));
            pedidosLivres = true;
        } catch (const std::exception &) {
            // The run holds them: without this lock order the two would
            // now wait for each other.
        }
        outra.Rollback();
    });
    EXPECT_TRUE(FaturaPedidos(5, 10, 88, 3, 77, QString(), QString(), false));
    liberacao.join();
    // The orders were still free while the run waited, so the run locks the loading before its
    // orders.
    EXPECT_TRUE(pedidosLivres);
    EXPECT_EQ(notas(), "101/1 51 211 FT: 1 | 102/1 50 211 FT: 1");
    EXPECT_EQ(valor("select carsta from car"), "FT");
}

TEST_F(FaturamentoRodada, AFailureInTheThirdInvoiceLeavesNothingAndTheNextRunStartsClean)
{
    // Three orders for customers 50, 51 and 52, each with one box of product 1.
    for (const int p : {700, 701, 702}) {
        pedido(p, 50 + (p - 700), 211);
        item(p, 1, 101, "1", "60");
    }
    // A batch of 100 for product 1 lets the final check count what three boxes took from it.
    tdb.exec("insert into lote (ltid, ltnumero, ltprocod, ltempparcod, ltestoque, ltvalidade) values "
             "(1, 'L1', 1, 10, 100, '2030-01-01')");
    // The numbering raises on its third call in any transaction.
    tdb.exec(R"(create sequence tst_chamadas;
alter function f_elseqserie(integer, integer) rename to tst_elseqserie;
create function f_elseqserie(p_empresa integer, p_operacao integer) returns text language plpgsql as $$
begin
  if nextval('tst_chamadas') = 3 then
    raise exception 'numeração indisponível';
  end if;
  return tst_elseqserie(p_empresa, p_operacao);
end $$)");
    const QString antes = escrito();
    Aguarde(2);
    bool aguardeNaMensagem = true;
    kv::ModalScript script;
    script.call([&](QDialog &) { aguardeNaMensagem = aguardeAberto(); }).press("&OK");
    // The third invoice fails and the run answers false. The first two invoices are gone with it.
    EXPECT_FALSE(fatura("pvcod in (700,701,702)"));
    EXPECT_FALSE(aguardeNaMensagem) << "the message showed over the wait window";
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].flags, 4);
    // The message's line break (CR LF) shows as a new line.
    EXPECT_EQ(script.shown()[0].text.section('\n', 1),
              "Problema no faturamento! Contate o suporte técnico.\nnumeração indisponível");
    EXPECT_EQ(escrito(), antes);
    // Every order is still FN, so the same selection can run again.
    EXPECT_EQ(valor("select string_agg(pvsta, ',' order by pvcod) from pv"), "FN,FN,FN");
    EXPECT_FALSE(faturamento->QueryNF.Active());
    // Pending updates left in QueryNFI would carry into the next run; none are left.
    EXPECT_FALSE(faturamento->QueryNFI.UpdatesPending());

    // Mended, the same selection goes through whole.
    EXPECT_TRUE(fatura("pvcod in (700,701,702)"));
    // A sequence ignores rollbacks, so tst_chamadas is past 3 and calls 4 to 6 go through. The
    // numbers 101 to 103 were not kept by the failed run.
    EXPECT_EQ(notas(), "101/1 51 211 FT: 1 | 102/1 50 211 FT: 1 | 103/1 52 211 FT: 1");
    // Three boxes of 12 take 36 from the batch: 100 - 36 = 64.
    EXPECT_EQ(valor("select trim_scale(ltestoque) from lote"), "64");
}

} // namespace
