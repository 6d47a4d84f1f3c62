// The commission recalculation: the server function recomputes the rates
// copied into the items of the company's orders and invoices of the period
// from the current tables, and the screen shows its answer.

#include "commercial/commissions/TFormReCalcCom.h"

#include "commercial/commissions/tests/ApoioComissoes.h"
#include "platform/db/PgResult.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/LockWait.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Orders and invoices of company 1 in March 2026 (and around it), every item
// carrying the stale rate 9.99 until something recomputes it:
//   order 1001 (rep 10, alternative rep 11, collection type 3, 10/03)
//   with products 100 and 101 (the latter with its category stored) and
//   102 (category 7, no rate anywhere); order 1002 on 28/02 late at night;
//   order 1003 cancelled; order 1004 of company 2 (product 103);
//   invoice 2001 (31/03 18:00, rep 10, alt 11, type 3) with product 100;
//   invoice 2002 on 01/04 early morning; invoice 2003 cancelled.
struct Recalculo : ::testing::Test, kv::test::BancoComissoes {
    Recalculo()
    {
        Comissao(1, 5, 1, "3");
        Comissao(2, 5, 1, "1.5");
        Comissao(1, 6, 1, "4");
        Comissao(2, 6, 1, "2.5");
        Comissao(1, 6, 2, "8");
        tdb.exec(R"(
insert into crtc values (1, 1, 3, 2, 0.5, 0.25);
insert into pv (pvempparcod, pvcod, pvsta, pvrcaparcod, pvrcaaltparcod, pvtccod, pvdlanc, pvparcod) values
  (1, 1001, 'AB', 10, 11, 3, '2026-03-10 10:00', 30), (1, 1002, 'AB', 10, 11, 3, '2026-02-28 23:59', 30),
  (1, 1003, 'EX', 10, 11, 3, '2026-03-11 10:00', 30), (2, 1004, 'AB', 10, 11, 3, '2026-03-12 10:00', 30);
insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pvicecod, pvicrceperccom, pvialtcrceperccom, pvicrtcperccom)
values (1, 1001, 100, null, 9.99, 9.99, 9.99), (1, 1001, 101, 6, 9.99, 9.99, 9.99),
       (1, 1001, 102, null, 9.99, 9.99, 9.99), (1, 1002, 100, null, 9.99, 9.99, 9.99),
       (1, 1003, 100, null, 9.99, 9.99, 9.99), (2, 1004, 103, null, 9.99, 9.99, 9.99);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfdtemi, nfrcaparcod, nfrcaaltparcod, nftccod)
values (2001, 1, 30, 1, '1', 'IM', '2026-03-31 18:00', 10, 11, 3),
       (2002, 1, 30, 2, '1', 'IM', '2026-04-01 00:30', 10, 11, 3),
       (2003, 1, 30, 3, '1', 'EX', '2026-03-15 10:00', 10, 11, 3);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfipcrceperccom, nfipaltcrceperccom, nfipcrtcperccom)
values (2001, 100, 1, 9.99, 9.99, 9.99), (2002, 100, 1, 9.99, 9.99, 9.99), (2003, 100, 1, 9.99, 9.99, 9.99);
)");
    }
    // Each item's "product:rep/alternative/collection type" rates, orders
    // first, as the database holds them.
    QString taxas() const
    {
        return noBanco(R"(
select string_agg(x, ' ' order by o) from (
  select 1 as o, pvipvcod * 1000 + pviprocod as k,
         pvipvcod || '.' || pviprocod || ':' || round(pvicrceperccom, 2) || '/' || round(pvialtcrceperccom, 2) || '/'
         || round(pvicrtcperccom, 2) as x from pvi
  union all
  select 2, nfinfcod * 1000 + nfiprocod,
         nfinfcod || '.' || nfiprocod || ':' || round(nfipcrceperccom, 2) || '/' || round(nfipaltcrceperccom, 2) || '/'
         || round(nfipcrtcperccom, 2) from nfi
  order by 1, 2) s)");
    }
};

TEST_F(Recalculo, RecomputesTheItemsOfThePeriodFromTheCurrentRatesAndLeavesTheRest)
{
    const QString antes = taxas();
    EXPECT_EQ(noBanco("select codigo from f_recalcular_comissao(1, '2026-03-01', '2026-03-31')"), "1");
    // In the period: the rep's and the alternative rep's rates of the item's
    // category (stored or the product's), the collection type's rate; an item
    // whose category has no rate keeps its own. Outside the period, cancelled
    // or of another company: untouched.
    EXPECT_EQ(taxas(), "1001.100:3.00/1.50/2.00 1001.101:4.00/2.50/2.00 1001.102:9.99/9.99/2.00 "
                       "1002.100:9.99/9.99/9.99 1003.100:9.99/9.99/9.99 1004.103:9.99/9.99/9.99 "
                       "2001.100:3.00/1.50/2.00 2002.100:9.99/9.99/9.99 2003.100:9.99/9.99/9.99")
        << "before: " << antes.toStdString();
    EXPECT_EQ(noBanco("select pvicrcecrcod || ' ' || pvicrcepercdesc || ' ' || pvicrcepercded || ' ' || pvicrcepercinter "
                      "|| ' ' || pvialtcrcecrcod from pvi where pvipvcod = 1001 and pviprocod = 100"),
              "1 1 0.5 2 2");

    // A rate changed in the commission table reaches the items with the
    // next recalculation of a period holding them.
    tdb.exec("update comissao set comissperccom = 3.5 where comisscatcomcod = 1 and comisscecod = 5 and "
             "comissempparcod = 1");
    tdb.exec("select * from f_recalcular_comissao(1, '2026-03-31', '2026-03-31')");
    EXPECT_TRUE(taxas().startsWith("1001.100:3.00/")) << taxas().toStdString();
    EXPECT_TRUE(taxas().contains("2001.100:3.50/1.50/2.00")) << taxas().toStdString();
    EXPECT_EQ(noBanco("select mens from f_recalcular_comissao(1, '2026-03-31', '2026-03-31')"),
              "Período de 31/03/2026 a 31/03/2026.\nPedidos: 0, itens recalculados: 0 de 0.\nNotas fiscais: 1, "
              "itens recalculados: 1 de 1.\nItens sem comissão configurada para a categoria do R.C.A. mantêm o "
              "percentual gravado.");
}

TEST_F(Recalculo, AnUnknownCompanyOrAMissingDateIsAnsweredWithCodeZeroAndItsReason)
{
    const QString antes = taxas();
    EXPECT_EQ(noBanco("select codigo || ' ' || mens from f_recalcular_comissao(99, '2026-03-01', '2026-03-31')"),
              "0 Empresa 99 não encontrada.");
    EXPECT_EQ(noBanco("select codigo || ' ' || mens from f_recalcular_comissao(1, null, '2026-03-31')"),
              "0 Período não informado.");
    EXPECT_EQ(taxas(), antes);
}

// Two workstations: B changes a rate and recalculates in one transaction it
// keeps open; A recalculates the same company meanwhile. A waits for B and
// then reads the rate B committed, instead of writing back the one it would
// have read before B committed.
TEST_F(Recalculo, TwoRecalculationsAtOnceTheSecondWaitsAndWritesTheCommittedRates)
{
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral("update comissao set comissperccom = 7 where comisscatcomcod = 1 and comisscecod = 5 "
                                    "and comissempparcod = 1"));
    estacaoB.Execute(QStringLiteral("select * from f_recalcular_comissao(1, '2026-03-01', '2026-03-31')"));

    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const QString respostaA =
        noBanco("select codigo || ' ' || mens from f_recalcular_comissao(1, '2026-03-01', '2026-03-31')");
    terminaB.join();
    EXPECT_TRUE(respostaA.startsWith("1 ")) << respostaA.toStdString();
    EXPECT_TRUE(respostaA.contains("Pedidos: 1, itens recalculados: 2 de 3.\nNotas fiscais: 1, itens recalculados: 1 "
                                   "de 1."))
        << respostaA.toStdString();
    EXPECT_TRUE(taxas().startsWith("1001.100:7.00/1.50/2.00")) << taxas().toStdString();
    EXPECT_TRUE(taxas().contains("2001.100:7.00/1.50/2.00")) << taxas().toStdString();
}

struct TelaRecalculo : Recalculo {
    std::unique_ptr<TFormReCalcCom> form;
    TelaRecalculo()
    {
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-03-10 09:00:00-03"));
        form = std::make_unique<TFormReCalcCom>();
        kv::test::showActive(form.get());
    }
};

TEST_F(TelaRecalculo, AsksCallsWithThePeriodAndShowsTheAnswer)
{
    // The screen opens on the server's day: a period of that day only.
    EXPECT_EQ(form->Dtinicio->Date(), QDate(2026, 3, 10));
    EXPECT_EQ(form->Dtfim->Date(), QDate(2026, 3, 10));
    const QString pergunta = QStringLiteral("Deseja realmente recalcular o percentual de comissão para todos os "
                                            "pedidos e notas fiscais lançados neste período?");
    form->MemoRetorno->SetText(QStringLiteral("anterior"));
    EXPECT_EQ(respondendo({"&Não"}, [&] { form->tbCalcular->Click(); }), QStringList{pergunta});
    EXPECT_EQ(form->MemoRetorno->Text(), "anterior");
    EXPECT_TRUE(taxas().startsWith("1001.100:9.99/"));

    EXPECT_EQ(respondendo({"&Sim", "&OK"}, [&] { form->tbCalcular->Click(); }),
              (QStringList{pergunta, "Comissão recalculada."}));
    EXPECT_TRUE(form->MemoRetorno->Text().startsWith("Período de 10/03/2026 a 10/03/2026.\nPedidos: 1, itens "
                                                     "recalculados: 2 de 3."))
        << form->MemoRetorno->Text().toStdString();
    EXPECT_TRUE(taxas().startsWith("1001.100:3.00/1.50/2.00"));
    EXPECT_TRUE(taxas().contains("2001.100:9.99/")) << "the invoice of 31/03 lies outside the day";
}

TEST_F(TelaRecalculo, ACodeZeroIsToldAsARefusalWithItsReasonNeverAsARecalculation)
{
    // Company 5 does not exist: the function answers with code 0 and why.
    CodigoEmpresa = 5;
    EXPECT_EQ(respondendo({"&Sim", "&OK"}, [&] { form->tbCalcular->Click(); }).value(1),
              "Comissão não recalculada.\nEmpresa 5 não encontrada.");
    EXPECT_EQ(form->MemoRetorno->Text(), "Empresa 5 não encontrada.");
    // An answer without a reason shows the fixed text.
    tdb.exec("drop function f_recalcular_comissao(integer, date, date); create function "
             "f_recalcular_comissao(integer, date, date) returns table (codigo integer, mens text) "
             "language sql as $$ select 0, null::text $$");
    EXPECT_EQ(respondendo({"&Sim", "&OK"}, [&] { form->tbCalcular->Click(); }).value(1),
              "Comissão não recalculada.\nErro - Sem mensagem de retorno");
    EXPECT_EQ(form->MemoRetorno->Text(), "Erro - Sem mensagem de retorno");
}

TEST_F(TelaRecalculo, AServerErrorIsShownAndTheSuccessMessageIsNot)
{
    tdb.exec("alter function f_recalcular_comissao(integer, date, date) rename to f_recalcular_comissao_fora");
    const QStringList textos = respondendo({"&Sim", "&OK"}, [&] { form->tbCalcular->Click(); });
    ASSERT_EQ(textos.size(), 2);
    EXPECT_TRUE(textos[1].contains("f_recalcular_comissao")) << textos[1].toStdString();
    EXPECT_FALSE(textos.contains("Comissão recalculada."));
}

} // namespace
