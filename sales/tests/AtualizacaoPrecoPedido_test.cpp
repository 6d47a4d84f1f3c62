// Re-pricing of open orders: which orders the filters select, the summary
// per product, the new prices and totals with the running log, a failure in
// the last order undoing all, and an order saved elsewhere at the same time.

#include "core/tests/ApoioSessao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/AtualizacaoPrecoPedido.h"
#include "sales/orders/TFormAtuPrecPed.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"

#include <QDate>

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Book 5 of company 10 prices rice (product 1, boxes: packaging 101) and
// beans (product 2, packaging 102, no brand registered). Plan 7 selects
// column 2, plan 8 column 1. Telemarketing column 2: rice 24, beans 10;
// counter column 1: rice 26. Open orders of company 10:
//   1001 "AA" channel "TA", customer 50, plan 7: 2 rice and 1 beans served;
//   1002 "MP" channel "BL", customer 50, plan 8: rice, nothing served;
//   1003 "FN" channel "TP", customer 51, plan 7, entered yesterday: 3 rice.
// Never listed: 1004 invoiced, 1005 open for typing, 1006 of company 11.
// Every item starts at unit value 1 and every order at total 9.
struct RepreciaPedidos : kv::test::SessaoTest {
    RepreciaPedidos()
    {
        tdb.exec("insert into clp (clpcod, clpdes) values (1, 'A VISTA'), (2, 'TRINTA')");
        tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (5, 'LIVRO CINCO', 10)");
        tdb.exec("insert into plpg (plpgcod, plpgdes, plpgcol) values (7, 'PRAZO 30', 2), (8, 'A VISTA', 1)");
        tdb.exec("insert into tc (tccod, tcdes) values (1, 'BOLETO')");
        tdb.exec("insert into par (parcod, pardes) values (50, 'MERCADO SOL'), (51, 'MERCADO LUA'), "
                 "(60, 'VENDEDOR')");
        tdb.exec("insert into cli (cliparcod, clicontricms, clilpcod) values (50, 'S', 5), (51, 'S', 5)");
        tdb.exec("insert into rca (rcaparcod) values (60)");
        tdb.exec("insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'FEIJAO')");
        tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'TIO')");
        tdb.exec("insert into sseg (ssegcod, ssegdes) values (101, 'CX 12'), (102, 'SC 1')");
        tdb.exec("insert into pro (procod, prodes, prosegcod, promarcascod) values (1, 'ARROZ TIO', 1, 1), "
                 "(2, 'FEIJAO', 2, null)");
        tdb.exec("insert into uve (uvecod, uveestprocod, uveestempparcod, uvessegcod, uvemult) values "
                 "(9101, 1, 10, 101, 12), (9102, 2, 10, 102, 1)");
        tdb.exec("insert into tabelas_preco (tp_lp_codigo, tp_pro_codigo, tp_disp) values (5, 1, 'S'), (5, 2, 'S')");
        // The column-1 telemarketing prices (20 and 9) and the counter column 2 (30) appear in no
        // expected result, so a wrong column choice shows up as 20, 9 or 30.
        tdb.exec("insert into tp_tl (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_1, tp_cl_2) values "
                 "(5, 1, 101, 20, 24), (5, 2, 102, 9, 10)");
        tdb.exec("insert into tp_bl (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_1, tp_cl_2) values "
                 "(5, 1, 101, 26, 30)");
        // Orders 1001 and 1002 are programmed three days ahead and 1003 was entered yesterday, so
        // "entered today" and "programmed today" split them. Orders 1004 to 1006 carry today's
        // dates, so only their status or company keeps them out.
        tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvca, pvcliparcod, pvppcod, pvparcod, pvtccod, "
                 "pvdlanc, pvdprog, pvvt, pvvtate, pvvtatecar) values "
                 "(10, 1001, 'AA', 'TA', 50, 7, 60, 1, now(), current_date + 3, 9, 9, 9), "
                 "(10, 1002, 'MP', 'BL', 50, 8, 60, 1, now(), current_date + 3, 9, 9, 9), "
                 "(10, 1003, 'FN', 'TP', 51, 7, 60, 1, now() - interval '1 day', current_date, 9, 9, 9), "
                 "(10, 1004, 'FT', 'TA', 50, 7, 60, 1, now(), current_date, 9, 9, 9), "
                 "(10, 1005, 'AB', 'TA', 50, 7, 60, 1, now(), current_date, 9, 9, 9), "
                 "(11, 1006, 'AA', 'TA', 50, 7, 60, 1, now(), current_date, 9, 9, 9)");
        // pviqtdeate is the served quantity that prices the total: 2 and 1 for 1001, 0 for 1002, 3
        // for 1003.
        tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvessegcod, pviqtdeate, pvivv, "
                 "pvivvate, pvi_val_vendido) values "
                 "(10, 1001, 1, 1, 101, 2, 1, 1, 1), (10, 1001, 2, 2, 102, 1, 1, 1, 1), "
                 "(10, 1002, 1, 1, 101, 0, 1, 1, 1), (10, 1003, 1, 1, 101, 3, 1, 1, 1), "
                 "(10, 1004, 1, 1, 101, 1, 1, 1, 1), (10, 1005, 1, 1, 101, 1, 1, 1, 1), "
                 "(11, 1006, 1, 1, 101, 1, 1, 1, 1)");
    }

    // Builds the statement with MontaPedidosAtuPrecPed and returns the order codes sorted, so the
    // cases do not depend on the query's row order.
    QList<int> seleciona(const kv::FiltroAtuPrecPed &filtro)
    {
        TQuery q;
        q.SetDatabase(&database);
        kv::MontaPedidosAtuPrecPed(q, filtro);
        q.Open();
        QList<int> r;
        for (; !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("pvcod"))->AsInteger();
        std::sort(r.begin(), r.end());
        return r;
    }
    // Each order's total and its items' three values, "total: v/v/v ...".
    QString situacao(int pedido)
    {
        // Fixed to company 10, so order 1006 of company 11 cannot be read through this and is
        // checked directly instead.
        return tdb.scalar(QStringLiteral("select pvvt || ':' || pvvtate || ':' || pvvtatecar || ' ' || "
                                         "(select string_agg(pvivv || '/' || pvivvate || '/' || pvi_val_vendido, ' ' "
                                         "order by pviseq) from pvi where pvipvempparcod = pvempparcod and "
                                         "pvipvcod = pvcod) from pv where pvempparcod = 10 and pvcod = %1")
                              .arg(pedido));
    }
};

TEST_F(RepreciaPedidos, OnlyOpenOrdersOfTheCompanyAreSelectedWhateverTheFilters)
{
    // Today is read from the database so the date filters compare against the same current_date
    // that stamped pvdlanc and pvdprog.
    const QDate hoje = QDate::fromString(tdb.scalar("select current_date"), Qt::ISODate);
    // Each case starts from a filter whose start and end are both today, and its lambda then
    // changes only the fields that case is about.
    const auto filtro = [&](auto ajusta) {
        kv::FiltroAtuPrecPed f;
        f.inicio = f.fim = hoje;
        ajusta(f);
        return f;
    };
    using F = kv::FiltroAtuPrecPed;
    const struct {
        const char *caso;
        F filtro;
        QList<int> pedidos;
    } casos[] = {
        {"any date", filtro([](F &f) { f.qualquerData = true; }), {1001, 1002, 1003}},
        {"entered today", filtro([](F &) {}), {1001, 1002}},
        {"programmed today", filtro([](F &f) { f.porProgramacao = true; }), {1003}},
        {"customer", filtro([](F &f) { f.qualquerData = true; f.cliente = 50; }), {1001, 1002}},
        {"plan", filtro([](F &f) { f.qualquerData = true; f.plano = 8; }), {1002}},
        {"representative and collection",
         filtro([](F &f) { f.qualquerData = true; f.rca = 60; f.cobranca = 1; }), {1001, 1002, 1003}},
        {"operation nobody has", filtro([](F &f) { f.qualquerData = true; f.operacao = 3; }), {}},
        {"typed text that is no code",
         filtro([](F &f) { f.qualquerData = true; f.cliente = kv::CodigoFiltroAtuPrecPed("5,0"); }), {}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(seleciona(c.filtro), c.pedidos) << c.caso;
    // Blank typed text gives no code at all, while "5,0" gives a code that matches no customer.
    EXPECT_EQ(kv::CodigoFiltroAtuPrecPed("  "), std::nullopt);

    TQuery q;
    q.SetDatabase(&database);
    // A product summary over the three listed orders. The average is 1.00 because every item
    // starts at unit value 1.
    kv::MontaProdutosAtuPrecPed(q, {1001, 1002, 1003});
    q.Open();
    QStringList linhas;
    for (; !q.Eof(); q.Next())
        linhas << q.FieldByName("pviprocod")->AsString() + " " + q.FieldByName("prodes")->AsString() + " " +
                      q.FieldByName("valor")->AsString() + " " + q.FieldByName("qtde_pedidos")->AsString() + " " +
                      q.FieldByName("valor_medio")->AsDecimal().toString(2);
    // Sorted as text so the comparison does not rely on the query's order.
    linhas.sort();
    EXPECT_EQ(linhas, (QStringList{"1 ARROZ TIO CX 12 3 3 1.00", "2 FEIJAO  SC 1 1 1 1.00"}));
}

TEST_F(RepreciaPedidos, EveryItemIsPricedAgainAndTheTotalFollowsTheServedQuantities)
{
    QStringList log;
    // Each log line is handed to the callback as it is produced and collected here in arrival
    // order.
    kv::AtualizaPrecosPedidos({1001, 1002, 1003}, [&](const QString &l) { log << l; });
    // "TA" and "TP" take the telemarketing column; the counter order its own.
    EXPECT_EQ(situacao(1001), "58:58:58 24/24/24 10/10/10");
    // Nothing was served on 1002, so its item takes 26 and the total is 0 × 26 = 0. Order 1001
    // gives 2 × 24 + 1 × 10 = 58, and 1003 gives 3 × 24 = 72.
    EXPECT_EQ(situacao(1002), "0:0:0 26/26/26");
    EXPECT_EQ(situacao(1003), "72:72:72 24/24/24");
    // Orders that were not passed in keep the starting total of 9 and unit value of 1.
    for (int outro : {1004, 1005})
        EXPECT_EQ(situacao(outro), "9:9:9 1/1/1") << outro;
    EXPECT_EQ(tdb.scalar("select pvvt from pv where pvempparcod = 11"), "9");
    // A line of 76 dashes closes each order's block in the log.
    const QString traco(76, QLatin1Char('-'));
    EXPECT_EQ(log.mid(0, 7), (QStringList{"Atualizando pedido: 1001", "produto: 1 - ARROZ TIO CX 12", "preço: 24,00",
                                          "produto: 2 - FEIJAO  SC 1", "preço: 10,00",
                                          "preço final do pedido: 58,00", traco}));
    // 1001 writes 7 lines (header, two product/price pairs, final price, dashes). 1002 and 1003
    // write 5 each, so 7 + 5 + 5 = 17.
    EXPECT_EQ(log.size(), 17);
}

// An order open at another clerk's screen is his: re-pricing it would be
// undone by his save. It is left out and the log says who holds it; a mark
// left by a session that is gone holds nothing.
TEST_F(RepreciaPedidos, AnOrderOpenAtAnotherClerksScreenIsLeftOutAndTheLogNamesHim)
{
    // Clerk 102 has a usuonline row at company 10 and 103 has none, so only 1001's mark belongs to
    // a live session.
    tdb.exec("insert into par (parcod, pardes) values (102, 'BETO OPERADOR'), (103, 'CAIO OPERADOR');"
             "insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 102);"
             "update pv set pvusuparcodalterando = 102 where pvcod = 1001;"
             "update pv set pvusuparcodalterando = 103 where pvcod = 1003");
    QStringList log;
    kv::AtualizaPrecosPedidos({1001, 1003}, [&](const QString &l) { log << l; });
    EXPECT_EQ(situacao(1001), "9:9:9 1/1/1 1/1/1");
    // The mark of 103 is stale, so 1003 is re-priced: 3 × 24 = 72.
    EXPECT_EQ(situacao(1003), "72:72:72 24/24/24");
    // The refusal names the holder by his pardes and comes first because 1001 is the first order
    // passed in.
    EXPECT_EQ(log.value(0), "Pedido 1001 não atualizado: está sendo alterado pelo usuário BETO OPERADOR.");
    EXPECT_FALSE(log.contains("Atualizando pedido: 1001"));
    EXPECT_TRUE(log.contains("Atualizando pedido: 1003"));
}

TEST_F(RepreciaPedidos, AnItemTheBookNoLongerPricesKeepsItsValueAndIsReported)
{
    // The beans of order 1001 were sold at 8.00 and have lost their price.
    tdb.exec("update pvi set pvivv = 8, pvivvate = 8, pvi_val_vendido = 8 where pvipvcod = 1001 and pviprocod = 2");
    // With beans gone from the telemarketing table, order 1001 (plan 7, column 2) finds no beans
    // price.
    tdb.exec("delete from tp_tl where tp_cl_procod = 2");
    auto *f = new TFormAtuPrecPed;
    f->CBQDataAb->SetChecked(true);
    f->Cliente.codigo->SetText(QStringLiteral("50"));
    f->ToolButton3->Click();
    kv::ModalScript script;
    // The script answers the dialogs in turn: "&Sim" confirms the re-pricing and "OK" closes the
    // result message.
    script.press("&Sim").press("OK");
    f->tbGravar->Click();
    // Carriage returns are stripped so the two-line message compares the same whatever line ending
    // the dialog uses.
    EXPECT_EQ(corpo(script.last()).remove(u'\r'), "Preços atualizados com sucesso.\n"
                                                  "1 item(ns) sem preço no livro mantido(s) como estava(m).");
    // The rice is re-priced; the beans keep 8.00 and count in the total so.
    EXPECT_EQ(situacao(1001), "56:56:56 24/24/24 8/8/8");
    const QStringList log = f->Memo1->Lines();
    const int feijao = log.indexOf(QStringLiteral("produto: 2 - FEIJAO  SC 1"));
    // Asserting here stops the next line from reading an index computed from -1, and prints the
    // whole log when it fails.
    ASSERT_GE(feijao, 0) << log.join('\n').toStdString();
    EXPECT_EQ(log.value(feijao + 1), "sem preço no livro: item não reprecificado, mantido em 8,00");
    EXPECT_TRUE(log.contains("preço final do pedido: 56,00"));
    delete f;
}

TEST_F(RepreciaPedidos, TheScreenListsTheSelectionAndAFailureInTheLastOrderChangesNothing)
{
    auto *f = new TFormAtuPrecPed;
    {
        kv::ModalScript script;
        script.press("OK");
        // Saving before any search only warns; the script closes that warning with "OK".
        f->tbGravarClick(nullptr);
        EXPECT_EQ(corpo(script.last()), "Selecione pelo menos um pedido.");
    }
    f->CBQDataAb->SetChecked(true);
    // Customer 99 has no open orders, so the search leaves saving disabled.
    f->Cliente.codigo->SetText(QStringLiteral("99"));
    f->ToolButton3->Click();
    EXPECT_FALSE(f->tbGravar->isEnabled());
    f->Cliente.codigo->SetText(QString());
    f->ToolButton3->Click();
    QList<int> pedidos = f->Pedidos();
    std::sort(pedidos.begin(), pedidos.end());
    EXPECT_EQ(pedidos, (QList<int>{1001, 1002, 1003}));
    // Order 1001 is the current row after the search; pardes_1 is the name of party 60.
    EXPECT_EQ(f->QPv.FieldByName("pardes_1")->AsString(), "VENDEDOR");
    EXPECT_EQ(f->QueryProd.RecordCount(), 2);
    ASSERT_TRUE(f->tbGravar->isEnabled());
    // The orders are re-priced in the order listed; the last one fails.
    const int ultimo = f->Pedidos().last();
    // The trigger raises on any item update of that order, so every earlier order has already been
    // written in the same run when it fails.
    tdb.exec(QStringLiteral("create function t_falha() returns trigger language plpgsql as $$ begin "
                            "if new.pvipvcod = %1 then raise exception 'falha'; end if; return new; end $$")
                 .arg(ultimo));
    tdb.exec("create trigger t_falha before update on pvi for each row execute function t_falha()");
    {
        kv::ModalScript script;
        // Answering "&Não" to the confirmation leaves the orders page showing and runs nothing.
        script.press("&Não");
        f->tbGravar->Click();
        EXPECT_EQ(f->PageControl1->ActivePage(), f->tsPedidos);
    }
    kv::ModalScript script;
    script.press("&Sim").press("OK");
    f->tbGravar->Click();
    EXPECT_EQ(corpo(script.last()), "Houve um erro na atualização dos preços do pedidos.");
    EXPECT_EQ(f->PageControl1->ActivePage(), f->tsProcessamento);
    EXPECT_TRUE(f->Memo1->Lines().contains(QStringLiteral("Atualizando pedido: %1").arg(ultimo)));
    // All three orders are still at 9 and 1, so the writes of the orders processed before the
    // failure were undone with it.
    for (int pedido : {1001, 1002, 1003})
        EXPECT_EQ(situacao(pedido), pedido == 1001 ? "9:9:9 1/1/1 1/1/1" : "9:9:9 1/1/1") << pedido;

    // Without the trigger the same selection is saved again on the same screen.
    tdb.exec("drop trigger t_falha on pvi");
    script.press("&Sim").press("OK");
    f->tbGravar->Click();
    EXPECT_EQ(corpo(script.last()), "Preços atualizados com sucesso.");
    EXPECT_EQ(f->Memo1->Lines().first(), QStringLiteral("Atualizando pedido: %1").arg(f->Pedidos().first()));
    EXPECT_EQ(situacao(1003), "72:72:72 24/24/24");
    delete f;
}

TEST_F(RepreciaPedidos, AnOrderSavedElsewhereMeanwhileIsPricedAfterThatSave)
{
    // Workstation B serves 5 rice on order 1001 and invoices order 1002, and
    // has not committed when the re-pricing reaches them.
    TDatabase estacaoB;
    // A second connection to the same database, standing for another workstation.
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    // The open transaction holds the rows of 1001 and 1002, so the re-pricing has to wait on them.
    estacaoB.StartTransaction();
    estacaoB.Execute("update pvi set pviqtdeate = 5 where pvipvcod = 1001 and pviprocod = 1");
    estacaoB.Execute("update pv set pvvt = 5 where pvcod = 1001");
    estacaoB.Execute(KV_CARGA_STATUS "update pv set pvsta = 'FT' where pvcod = 1002");
    // Commits only once the main connection is seen waiting on a lock, so the re-pricing has
    // already reached the held rows and reads them after B's commit.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    QStringList log;
    kv::AtualizaPrecosPedidos({1001, 1002}, [&](const QString &l) { log << l; });
    terminaB.join();
    // The committed 5 served rice are priced: 5 × 24 + 1 × 10 = 130, not B's total of 5.
    EXPECT_EQ(situacao(1001), "130:130:130 24/24/24 10/10/10");
    EXPECT_EQ(situacao(1002), "9:9:9 1/1/1");  // invoiced first: left as it is
    // Order 1002 is invoiced once B commits, so it gets no header line in the log.
    EXPECT_FALSE(log.contains("Atualizando pedido: 1002"));
}

} // namespace
