// What the run's posting of each invoice does to stock, batches, order
// items, the order and the receivable, case by case through the run; the
// instalment rule on its own; and a retail order finalised and invoiced for
// real.

#include "invoicing/run/ReceberNotaFiscal.h"

#include "core/GanchosImpressao.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/ui/ModalScript.h"
#include "sales/orders/FinalizacaoPedidoVarejo.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::Decimal;

// Fixture over the invoicing test database: pedido and item insert an order and its lines through
// the shared helpers, with status FN, plan 2 and collection type 1 by default, and estoque reads a
// product's stock row at company 10 unless told otherwise, as "quantity/accounting quantity res
// reserved div divergence" with trailing zeros trimmed.
struct Postagem : ::testing::Test, kv::test::BancoFaturamento {
    void pedido(int codigo, int cliente, int operacao, const char *status = "FN", int plano = 2, int cobranca = 1)
    {
        kv::test::Pedido(tdb, codigo, cliente, operacao, status, plano, cobranca);
    }
    void item(int pedido, int produto, int embalagem, const char *quantidade, const char *valor)
    {
        kv::test::Item(tdb, pedido, produto, embalagem, quantidade, valor);
    }
    QString estoque(int produto, int empresa = 10) const
    {
        return valor(QStringLiteral("select trim_scale(estqtde) || '/' || trim_scale(estqtdecont) || ' res ' || "
                                    "trim_scale(estqtderes) || ' div ' || trim_scale(estqtdediverg) from est where "
                                    "estprocod = %1 and estempparcod = %2")
                         .arg(produto)
                         .arg(empresa));
    }
};

TEST_F(Postagem, BatchesEarliestValidityFirstAndALaterItemSeesWhatIsLeft)
{
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values (302, 3, 'A', 'UNIDADE', "
             "'UN', 1);"
             "insert into lote (ltid, ltnumero, ltprocod, ltempparcod, ltestoque, ltvalidade, ltclassificacao) values "
             "(1, 'A', 3, 10, 8, '2031-01-01', 'X'), (2, 'B', 3, 10, 6, '2030-01-01', 'Y'), "
             "(3, 'C', 3, 10, 0, '2029-01-01', 'Z'), (4, 'D', 3, 11, 50, '2028-01-01', 'W')");
    // BAR DO RIO comes first on the route: 10 units, then MERCADO AZUL's 2.
    pedido(700, 51, 211);
    item(700, 3, 302, "10", "1");
    pedido(701, 50, 211);
    item(701, 3, 302, "2", "1");
    // Lots at company 10 are A 8 (2031), B 6 (2030) and C 0 (2029); D is company 11's. Invoice
    // 101, for the first order's 10 units, skips the empty C and takes all 6 of B, then 4 of A;
    // invoice 102's 2 units find A at 4 and take 2. Each lot row points to its own invoice.
    ASSERT_TRUE(fatura("pvcod in (700,701)"));
    EXPECT_EQ(valor("select string_agg(nfiltnfnum || ':' || nfiltnumero || '=' || trim_scale(nfiltqtde) || ' ' || "
                    "nfiltvalidade || ' ' || nfiltclassificacao || ' pk ' || nfiltuvessegcod || ' nf ' || "
                    "(nfilotenfcod = (select nfcod from nf where nfnum = nfiltnfnum)), ', ' order by nfiltnfnum, "
                    "nfiltvalidade) from nfilote"),
              "101:B=6 2030-01-01 Y pk 302 nf true, 101:A=4 2031-01-01 X pk 302 nf true, "
              "102:A=2 2031-01-01 X pk 302 nf true");
    // A ends at 8 - 4 - 2 = 2 and B at 0; C and company 11's D are untouched.
    EXPECT_EQ(valor("select string_agg(ltnumero || '=' || trim_scale(ltestoque), ' ' order by ltid) from lote"),
              "A=2 B=0 C=0 D=50");
}

TEST_F(Postagem, AConvertedLineKeepsQuantityTimesValueAndItsFormerPackagingOnlyThatLineChanges)
{
    tdb.exec("update conf set conf_conversao_de_emb_auto = 'S' where confempparcod = 10;"
             "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values (103, 1, 'A', 'FD 6', 'FD', 6);"
             "update uve set uve_conv_ssegcod = 101 where uveestempparcod = 10 and uveestprocod = 1 and uvessegcod = 102");
    pedido(700, 50, 211);
    item(700, 1, 102, "24", "2");
    item(700, 1, 103, "1", "15");
    // With automatic conversion on, 24 units of packaging 102 at 2.00 become 2 boxes of 12 at
    // 24.00, keeping 24 x 2 = 2 x 24 = 48, and the line records 102, its 24 units and 2.00 as its
    // former values; the line in packaging 103 is not converted and keeps no former values. The
    // invoice item carries the same.
    ASSERT_TRUE(fatura("pvcod in (700)"));
    EXPECT_EQ(valor("select string_agg(pviuvessegcod || ' ' || pviuveun || 'x' || trim_scale(pviuvemult) || ' ' || "
                    "trim_scale(pviqtde) || '/' || trim_scale(pviqtdeate) || '/' || trim_scale(pviqtdeatecar) || ' @' || "
                    "trim_scale(pvivv) || '/' || trim_scale(pvivvate) || ' orig ' || coalesce(pvi_orig_uvessegcod || ' "
                    "' || pvi_orig_uveun || 'x' || trim_scale(pvi_orig_uvemult) || ' ' || trim_scale(pvi_orig_qtde) || "
                    "' @' || trim_scale(pvi_orig_vv), '-'), ' | ' order by pviseq) from pvi"),
              "101 CXx12 2/2/2 @24/24 orig 102 UNx1 24 @2 | 103 FDx6 1/1/1 @15/15 orig -");
    EXPECT_EQ(valor("select string_agg(nfipuvessegcod || ' ' || trim_scale(nfiqtde) || 'x' || trim_scale(nfivv) || "
                    "'=' || trim_scale(nfivt) || ' orig ' || coalesce(nfi_orig_uvessegcod || ' ' || "
                    "trim_scale(nfi_orig_qtde) || 'x' || trim_scale(nfi_orig_vv), '-'), ' | ' order by nfipuvessegcod) "
                    "from nfi"),
              "101 2x24=48 orig 102 24x2 | 103 1x15=15 orig -");
}

TEST_F(Postagem, AnUnservedLineGivesItsReservationToDivergenceUnlessItsOperationIsOfTheAccountingStock)
{
    const struct {
        int operacao;
        const char *depois;
    } casos[] = {{212, "1000/1000 res 0 div 30"}, {213, "1000/1000 res 30 div 0"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.operacao);
        // Resets orders, divergence and reservation so both cases start from the same stock.
        tdb.exec("delete from pvi; delete from pv; update est set estqtdediverg = 0; select teste_estoque(estempparcod, estprocod, 'estqtderes', 0) from est");
        // 5 bundles of 6 served, none carried: the order stays as it is.
        pedido(700, 50, c.operacao, "MP");
        // The line is served 5 bundles of 6 but carried none, with 5 x 6 = 30 units reserved for
        // product 2; order 701, for another product, goes through the same run.
        tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviuvemult, pviqtde, pviqtdeate, "
                 "pviqtdeatecar, pvivv, pvivvate) values (10, 700, 2, 201, 6, 5, 5, 0, 10, 10);"
                 "select teste_estoque(estempparcod, estprocod, 'estqtderes', 30) from est where estprocod = 2 and estempparcod = 10");
        pedido(701, 50, 211);
        item(701, 1, 101, "1", "60");
        ASSERT_TRUE(fatura("pvcod in (700,701)"));
        // With operation 212 the 30 reserved units move to divergence; with 213 they stay
        // reserved. In both cases order 700 keeps status MP.
        EXPECT_EQ(estoque(2), c.depois);
        EXPECT_EQ(valor("select pvsta from pv where pvcod = 700"), "MP");
    }
}

TEST_F(Postagem, EachStockKindLowersItsStockAndTheServedButNotCarriedPartIsDivergence)
{
    const struct {
        int operacao;
        const char *esp, *depois;
    } casos[] = {{212, "G", "1152/1200 res 0 div 12"},
                 {213, "C", "1200/1152 res 0 div 0"},
                 {211, "GC", "1152/1152 res 0 div 12"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.esp);
        // Clears invoices, movements, receivables and orders, and puts both stock columns at 1200
        // with no reservation, so each stock kind is measured from the same start.
        tdb.exec("delete from estmv; delete from nfs; delete from nfi; delete from nf; delete from pvs; delete from "
                 "cprpg; delete from cpr; delete from pvi; delete from pv;"
                 "update est set estqtdediverg = 0; select teste_estoque(estempparcod, estprocod, 'estqtde', 1200), teste_estoque(estempparcod, estprocod, 'estqtdecont', 1200), teste_estoque(estempparcod, estprocod, 'estqtderes', 0) from est");
        tdb.exec("delete from estmv");
        // 5 boxes served, 4 carried.
        pedido(700, 50, c.operacao);
        item(700, 1, 101, "5", "60");
        // 4 of the 5 served boxes are carried, and the order's carried value is 4 x 60 = 240.
        tdb.exec("update pvi set pviqtdeatecar = 4; update pv set pvvtatecar = 240; select f_tratar_reserva(10)");
        ASSERT_TRUE(fatura("pvcod in (700)"));
        // 4 carried boxes x 12 = 48: G lowers the first column to 1152, C the accounting one, GC
        // both; the box served but not carried, 12 units, is divergence for G and GC but not for
        // C. The single movement row holds the kind, nature S, 4 x 12, the invoice number, partner
        // 50 and the operation.
        EXPECT_EQ(estoque(1), c.depois);
        EXPECT_EQ(valor("select estmvesp || ' ' || estmvnatcod || ' ' || trim_scale(estmvqtde) || 'x' || "
                        "trim_scale(estmvuvemult) || ' ' || estmvuvedes || ' ' || estmvdoccod || ' ' || estmvparcod "
                        "|| ' ' || estmvopnfcod from estmv"),
                  QStringLiteral("%1 S 4x12 CX 12 %2 50 %3")
                      .arg(QLatin1String(c.esp))
                      .arg(valor("select nfnum from nf"))
                      .arg(c.operacao));
    }
}

TEST_F(Postagem, ATransferLowersTheOtherCompanysStockASaleOfItOnlyItsInvoice)
{
    const struct {
        int operacao;
        const char *estoque11;
    } casos[] = {{220, "1176/1200 res 0 div 0"}, {212, "1200/1200 res 0 div 0"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.operacao);
        tdb.exec("delete from estmv; delete from cprpg; delete from cpr; delete from pvi; delete from pv;"
                 "select teste_estoque(estempparcod, estprocod, 'estqtde', 1200), teste_estoque(estempparcod, estprocod, 'estqtdecont', 1200) from est");
        kv::test::Pedido(tdb, 700, 50, c.operacao, "FN", 2, 1, 11);
        kv::test::Item(tdb, 700, 1, 101, "2", "60", 11);
        ASSERT_TRUE(fatura("pvcod in (700)", QStringLiteral("balcao_pv"), 0, 11));
        // Transfer 220 lowers company 11's stock by 2 x 12 = 24 to 1176 in both columns; sale 212
        // leaves it at 1200; company 10 keeps 1200 either way. The invoice is company 11's, series
        // 7, numbered as company 11's sequence reads after the run.
        EXPECT_EQ(estoque(1, 11), c.estoque11);
        EXPECT_EQ(estoque(1, 10), "1200/1200 res 0 div 0");
        EXPECT_EQ(valor("select nfempparcod || ' ' || nfnum || '/' || nfserie from nf where nfopnfcod = "
                        + QString::number(c.operacao)),
                  "11 " + valor("select elseq from el where elempparcod = 11") + "/7");
    }
}

TEST_F(Postagem, TheCompanionOfSimpleRemittanceCarriesTheItemsWithoutICMS)
{
    const struct {
        int operacao, cliente, acompanhamento;
        const char *gt;
        int cfop;
    } casos[] = {{214, 50, 216, "1 000", 5949}, {211, 51, 270, "2 040", 6950}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.operacao);
        tdb.exec("delete from nfs; delete from nfi; delete from nf; delete from cprpg; delete from cpr; delete from "
                 "estmv; delete from pvs; delete from pvi; delete from pv");
        pedido(700, c.cliente, c.operacao);
        item(700, 1, 101, "2", "60");
        item(700, 2, 201, "1", "30");
        // The order asks for a companion invoice and carries freight 5.
        tdb.exec("update pv set pvacompanhamento = 'S', pvfrete = 5 where pvcod = 700");
        ASSERT_TRUE(fatura("pvcod in (700)"));
        const QString fonte = valor("select nfnum || ' ' || to_char(nfdemi, 'DD/MM/YYYY') from nf where nfopnfcod = "
                                    + QString::number(c.operacao));
        const QString companhia = QStringLiteral("nfopnfcod = %1").arg(c.acompanhamento);
        // The companion is 501, series 2, status FT, with total 2 x 60 + 30 + 5 = 155, all of it
        // "other", no ICMS base or value, freight 5, and emission, departure and posting on one
        // day.
        EXPECT_EQ(valor("select nfnum || '/' || nfserie || ' ' || nfsta || ' ' || nfopnfesp || ' ' || nf_p_form || ' ' "
                        "|| trim_scale(nfvc) || ' ' || trim_scale(nfvoutros) || ' ' || trim_scale(nfvicms) || ' ' || "
                        "trim_scale(nfbcicms) || ' ' || trim_scale(nfvf) || ' ' || nffunparcod || ' ' || "
                        "(nfdemi = nfdsai and nfdlan::date = nfdemi) from nf where "
                        + companhia),
                  "501/2 FT NF S 155 155 0 0 5 101 true");
        // Its observation names the taxed source invoice's number and emission date.
        EXPECT_EQ(valor("select nfobs from nf where " + companhia),
                  "Nota Fiscal de Simples Remessa Referente a Nota Fiscal Tributada de Venda \r\nNo.: "
                      + fonte.section(' ', 0, 0) + " Data: " + fonte.section(' ', 1, 1));
        // Each item goes in at its value as "other" with no ICMS, under the case's group, CST and
        // CFOP, and its message equals the invoice observation.
        EXPECT_EQ(valor("select string_agg(nfipprocod || ' ' || trim_scale(nfivt) || ' ' || trim_scale(nfivoutros) || ' "
                        "' || trim_scale(nfivbcicms) || ' ' || trim_scale(nfialiqicms) || ' ' || nfigtcod || ' ' || "
                        "nfigtcst || ' ' || nfigtcfopcod || ' ' || (nfigtmens = nfobs), ', ' order by nfipprocod) from "
                        "nfi join nf on nfcod = nfinfcod where "
                        + companhia),
                  QStringLiteral("1 120 120 0 0 %1 %2 true, 2 30 30 0 0 %1 %2 true")
                      .arg(QLatin1String(c.gt))
                      .arg(c.cfop));
        // Both the source invoice and the companion get an FT history row.
        EXPECT_EQ(valor("select string_agg(nfsnfnum || nfsnfsta, ',' order by nfsnfnum) from nfs"),
                  fonte.section(' ', 0, 0) + "FT,501FT");
        // No receivable, stock or batch of its own.
        EXPECT_EQ(linhas("cpr"), 1);
        EXPECT_EQ(linhas("estmv"), 2);
        // Puts the companion layout's sequence back at 500, so the next case's companion is again
        // 501.
        tdb.exec("update el set elseq = 500 where ellaycod = 42");
    }
}

// An invoicing screen that lends its bank-slip collection type.
struct TelaBoleto : kv::TelaFaturamento {
    QDate DataEmissao() const override { return {}; }
    QDate DataSaida() const override { return {}; }
    QTime HoraSaida() const override { return {}; }
    int TipoFrete() const override { return -1; }
    // Collection type 3 is what the invoice and its instalments carry below; the other overrides
    // give empty dates and time, -1 and 0.
    int CobrancaBoleto() const override { return 3; }
    int Motorista() const override { return 0; }
};

TEST_F(Postagem, FeesFreightAndInsuranceGoOnTheTotalAndSpreadOverTheItemsTheFirstTakingTheRest)
{
    // Bank-slip fee 3.00 and other expense 2.00 per instalment, two
    // instalments: 10.00 of expenses; freight 10.00, insurance 1.00 over
    // three items of 100.00.
    tdb.exec("update cli set clidespbol = 3, cliodesp = 2 where cliparcod = 50");
    // Plan 2 gives two instalments, so the per-instalment fees make 2 x (3 + 2) = 10 of expenses.
    pedido(700, 50, 211, "FN", 2, 2);
    item(700, 1, 101, "1", "100");
    item(700, 2, 201, "1", "100");
    item(700, 3, 301, "1", "100");
    tdb.exec("update pv set pvfrete = 10, pv_seguro = 1 where pvcod = 700");
    TelaBoleto tela;
    // Registered for the orders screen, this screen's collection type 3 takes the place of the
    // order's 2.
    kv::RegistraTelaFaturamento(kv::TelaDeFaturamento::Pedidos, &tela);
    ASSERT_TRUE(fatura("pvcod in (700)"));
    // Products 300 + expenses 10 + freight 10 + insurance 1 = 321, paid in two instalments of
    // 160.50.
    EXPECT_EQ(valor("select trim_scale(nfvp) || ' ' || trim_scale(nfvodesp) || ' ' || trim_scale(nfvf) || ' ' || "
                    "trim_scale(nfvs) || ' = ' || trim_scale(nfvc) || ' tc ' || nftccod from nf"),
              "300 10 10 1 = 321 tc 3");
    // Each 10.00 over three items is 3.33 truncated, the first taking the rest as 3.34; the 1.00
    // insurance gives 0.33 and 0.34 the same way.
    EXPECT_EQ(valor("select string_agg(trim_scale(nfivdesprat) || '/' || trim_scale(nfi_frete) || '/' || "
                    "trim_scale(nfi_seguro), ' ' order by nfipprocod) from nfi"),
              "3.34/3.34/0.34 3.33/3.33/0.33 3.33/3.33/0.33");
    EXPECT_EQ(valor("select string_agg(trim_scale(cprpgv) || ' tc ' || cprpgtccod, ', ' order by cprpgcod) from cprpg"),
              "160.5 tc 3, 160.5 tc 3");

    // An operation without a receivable takes no fee.
    tdb.exec("delete from nfs; delete from nfi; delete from nf; delete from cprpg; delete from cpr; delete from pvs;"
             KV_CARGA_STATUS "update pv set pvsta = 'FN', pvopnfcod = 230 where pvcod = 700");
    // Operation 230 makes no receivable and so takes no fee: 300 + 10 + 1 = 311.
    ASSERT_TRUE(fatura("pvcod in (700)"));
    EXPECT_EQ(valor("select trim_scale(nfvodesp) || ' = ' || trim_scale(nfvc) from nf"), "0 = 311");
    EXPECT_EQ(linhas("cpr"), 0);
}

TEST_F(Postagem, TheExemptionDiscountRaisesTheItemAndTheHeaderDiscountSoTheTotalCountsTheValueSold)
{
    tdb.exec("update gt set gt_perc_desconto_isencao = 10 where gtcod = 1");
    pedido(700, 50, 211);
    item(700, 1, 101, "1", "100");
    // A 10 % exemption discount on group 1 raises the 100 line to 110 with a discount of 10; the
    // header's products become 110 and its discount 10, so its total stays the 100 sold.
    ASSERT_TRUE(fatura("pvcod in (700)"));
    EXPECT_EQ(valor("select trim_scale(nfivt) || ' ' || trim_scale(nfivdesc) from nfi"), "110 10");
    EXPECT_EQ(valor("select trim_scale(nfvp) || ' ' || trim_scale(nfvodesc) || ' ' || trim_scale(nfvc) from nf"),
              "110 10 100");
}

TEST_F(Postagem, AnOrderWithAProductOnTwoLinesComesAfterTheCustomersOthersInOneInvoice)
{
    pedido(700, 50, 211);
    item(700, 1, 101, "1", "60");
    item(700, 1, 102, "2", "5");
    pedido(701, 50, 211);
    item(701, 2, 201, "1", "30");
    // Both orders are customer 50's: order 701 goes alone on invoice 101, and order 700, with
    // product 1 in packagings 101 and 102, follows on invoice 102 with both lines.
    ASSERT_TRUE(fatura("pvcod in (700,701)"));
    EXPECT_EQ(valor("select string_agg(nfnum || ':' || (select string_agg(distinct nfippcod::text, ',') from nfi where "
                    "nfinfcod = nfcod) || ' ' || (select count(*) from nfi where nfinfcod = nfcod), ' | ' order by "
                    "nfnum) from nf"),
              "101:701 1 | 102:700 2");
}

TEST_F(Postagem, TheObservationIsTheGroupsMessagesThenTheOrders)
{
    const struct {
        const char *produtos;
        const char *obs;
    } casos[] = {{"1,2", "M1\r\nM2\r\n\r\nOBS"}, {"3", "\r\nOBS"}};
    // Product 2 takes group 2 and product 3 the new group 9, inserted with only code and
    // description.
    tdb.exec("update opnf set opnfgt = 'N'; update est set estgtcode = 2 where estprocod = 2;"
             "update est set estgtcode = 9 where estprocod = 3; insert into gt (gtcod, gtdes) values (9, 'SEM')");
    int pedido = 700;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.produtos);
        // this-> is needed because the local counter pedido hides the helper.
        this->pedido(pedido, 50, 211);
        for (const QString &p : QString::fromLatin1(c.produtos).split(','))
            item(pedido, p.toInt(), p.toInt() * 100 + 1, "1", "10");
        tdb.exec(QStringLiteral("update pv set pvobs = 'OBS' where pvcod = %1").arg(pedido));
        ASSERT_TRUE(fatura(QStringLiteral("pvcod in (%1)").arg(pedido)));
        // Products 1 and 2 give their groups' messages M1 and M2, each closed by CRLF, then a CRLF
        // before the order's OBS; product 3's group adds nothing, leaving CRLF and OBS.
        EXPECT_EQ(valor(QStringLiteral("select nfobs from nf join nfi on nfinfcod = nfcod where nfippcod = %1 limit 1")
                            .arg(pedido)),
                  c.obs);
        ++pedido;
    }
}

TEST_F(Postagem, ASaleDatesTheCustomersFirstPurchaseOnceAndHisLastAlways)
{
    tdb.exec("update cli set clidpcomp = '2020-01-01', cliducomp = '2020-01-01' where cliparcod = 50");
    pedido(700, 50, 211);
    item(700, 1, 101, "1", "60");
    pedido(701, 52, 212);
    item(701, 1, 101, "1", "60");
    ASSERT_TRUE(fatura("pvcod in (700,701)"));
    const QString hoje = QStringLiteral("(select max(nfdlan)::date from nf)");
    // Customer 50's 2020 first purchase is kept while the last moves to the posting day; customer
    // 52 gets both. Each records its last invoice, 101/1 and 102/1.
    EXPECT_EQ(valor("select string_agg(cliparcod || ' ' || (clidpcomp::date = " + hoje + ") || ' ' || (cliducomp::date = "
                    + hoje + ") || ' ' || cliultnfnum || '/' || cliultnfserie, ', ' order by cliparcod) from cli where "
                    "cliparcod in (50, 52)"),
              "50 false true 101/1, 52 true true 102/1");
    // Invoice 101 from operation 211 has form S, invoice 102 from 212 has N.
    EXPECT_EQ(valor("select string_agg(nf_p_form, '' order by nfnum) from nf"), "SN");
}

TEST_F(Postagem, TheReceivableFollowsThePlanTheGuarantorAndTheDocumentsAtOnce)
{
    const struct {
        const char *nome;
        std::function<void(Postagem &)> prepara;
        const char *titulo, *parcelas, *documentos;
    } casos[] = {
        {"plan type other than 1: no instalments",
         [](Postagem &t) { t.tdb.exec("update pp set pptipo = 2 where ppcod = 2"); }, "FT 100 50", "", ""},
        {"the customer's own plan row and the guarantor",
         [](Postagem &t) {
             // The customer's own row for plan 2 gives 15 days and the order 3 more of extension,
             // so one instalment of 100 falls 18 days after emission; the guarantor 52 becomes the
             // debtor.
             t.tdb.exec("insert into clipp (clippcliparcod, clippppcod, clipptipo, clippparc) values (50, 2, 1, '15');"
                        "update pv set pvavalparcod = 52, pvclippprorrog = 3");
         },
         "FT 100 52", "1:100@18A", ""},
        {"a counter sale: open instalments, no documents",
         [](Postagem &) {
             ::EfetivarAutomatico = true;
             kv::EfetivacaoAutomaticaFaturamento = false;
         },
         "FT 100 50", "1:50@30A 2:50@60A", ""},
        {"documents at once",
         [](Postagem &) { ::EfetivarAutomatico = true; },
         "FT 100 50", "1:50@30E 2:50@60E",
         "1:CRC LA 50@30 101-1 101-1 50 docs LA, 2:CRC LA 50@60 101-2 101-1 50 docs LA"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears the previous case, puts plan type back to 1 and layout 41's sequence at 100, so
        // every case's invoice is 101.
        tdb.exec("delete from cde; delete from docs; delete from doc; delete from cprpg; delete from cpr; delete from "
                 "nfs; delete from nfi; delete from nf; delete from pvs; delete from pvi; delete from pv; delete from "
                 "clipp; update pp set pptipo = 1; update el set elseq = 100 where ellaycod = 41");
        ::EfetivarAutomatico = false;
        // Both globals start each case at known values before the case's preparation changes them;
        // only with both on are documents written, one per instalment.
        kv::EfetivacaoAutomaticaFaturamento = true;
        pedido(700, 50, 211);
        item(700, 1, 101, "1", "100");
        c.prepara(*this);
        ASSERT_TRUE(fatura("pvcod in (700)"));
        EXPECT_EQ(valor("select cprmodg || ' ' || trim_scale(cprvt) || ' ' || cprdevparcod from cpr"), c.titulo);
        // Due days count from the invoice's emission date.
        EXPECT_EQ(valor("select coalesce(string_agg(cprpgcod || ':' || trim_scale(cprpgv) || '@' || (cprpgdvenc - "
                        "(select nfdemi from nf)) || cprpgsta, ' ' order by cprpgcod), '') from cprpg"),
                  c.parcelas);
        EXPECT_EQ(valor("select coalesce(string_agg(cdecprpgcod || ':' || doctipo || ' ' || docsta || ' ' || "
                        "trim_scale(docv) || '@' || (docdvenc - (select nfdemi from nf)) || ' ' || docnum || ' ' || "
                        "doc_notafiscal || ' ' || docdevparcod || ' docs ' || (select string_agg(docsdocsta, ',') from "
                        "docs where docsdoccod = doccod), ', ' order by cdecprpgcod), '') from cde join doc on doccod "
                        "= cdedoccod"),
                  c.documentos);
    }
}

TEST_F(Postagem, AStoredInvoiceReopensWithItsItemsAndTheirDescriptionsForTheScreensThatFollowIt)
{
    pedido(700, 50, 211);
    item(700, 1, 101, "1", "60");
    item(700, 2, 201, "1", "30");
    ASSERT_TRUE(fatura("pvcod in (700)"));
    bool descricaoPedido = false;
    // The hooks tell the run the screen follows the invoice and record whether order descriptions
    // are enabled.
    faturamento->TelaSegueNota = [] { return true; };
    faturamento->HabilitaDescricaoPedido = [&](bool habilita) { descricaoPedido = habilita; };
    TQuery &nf = faturamento->QueryNF;
    nf.SetDatabase(vuzov);
    // Number, series, partner and company of invoice 101, in the order of the query's parameters.
    const QVariantList chave{101, QStringLiteral("1"), 50, 10};
    for (int i = 0; i < 4; ++i)
        nf.Params[i].SetValue(chave[i]);
    // Opening the header enables order descriptions and opens its two items and its lot query.
    nf.Open();
    EXPECT_TRUE(descricaoPedido);
    TQuery &itens = faturamento->QueryNFI;
    ASSERT_TRUE(itens.Active());
    ASSERT_EQ(itens.RecordCount(), 2);
    itens.First();
    EXPECT_EQ(itens.FieldByName(QStringLiteral("ProDes"))->AsString(), "ARROZ TIO CX 12");
    EXPECT_TRUE(faturamento->QueryNFILote.Active());

    // The loading invoicing screen shows no descriptions.
    struct : kv::TelaFaturamento {
        QDate DataEmissao() const override { return {}; }
        QDate DataSaida() const override { return {}; }
        QTime HoraSaida() const override { return {}; }
        int TipoFrete() const override { return -1; }
        int CobrancaBoleto() const override { return 0; }
        int Motorista() const override { return 0; }
    } carregamento;
    // Registered as the loading screen, it makes the reopened items show an empty description.
    kv::RegistraTelaFaturamento(kv::TelaDeFaturamento::Carregamento, &carregamento);
    nf.Close();
    nf.Open();
    itens.First();
    EXPECT_EQ(itens.FieldByName(QStringLiteral("ProDes"))->AsString(), "");
}

TEST(ReceberNotaParcelas, TheTotalSplitsInTruncatedPartsTheFirstTakingTheRest)
{
    kv::NotaReceber nota;
    nota.emissao = QDate(2024, 5, 2);    // a Thursday
    nota.saida = QDate(2024, 5, 6);
    nota.total = Decimal(100);
    const auto texto = [&](const QString &dias, const kv::RegrasVencimento &regras) {
        QStringList partes;
        for (const Parcela &p : kv::ParcelasNota(nota, 1, dias, regras))
            partes << p.valor.toString() + QLatin1Char('@') + p.vencimento.toString(QStringLiteral("ddd dd/MM"));
        return partes.join(QLatin1Char(' '));
    };
    const kv::RegrasVencimento simples;
    // From Thursday 02/05, 30, 60 and 90 days fall on Sat 01/06, Mon 01/07 and Wed 31/07; 100/3
    // truncates to 33.33 and the first takes the rest, 33.34. A trailing ";" adds no instalment.
    EXPECT_EQ(texto(QStringLiteral("30;60;90"), simples), "33.34@Sat 01/06 33.33@Mon 01/07 33.33@Wed 31/07");
    EXPECT_EQ(texto(QStringLiteral("30;60"), simples), texto(QStringLiteral("30;60;"), simples));
    // A Saturday due date moves to the Monday only when the company says so.
    kv::RegrasVencimento diaUtil;
    diaUtil.diaUtil = true;
    // With diaUtil, Saturday 01/06 moves to Monday 03/06.
    EXPECT_EQ(texto(QStringLiteral("30"), diaUtil), "100@Mon 03/06");
    EXPECT_EQ(texto(QStringLiteral("30"), simples), "100@Sat 01/06");
    // From the departure date, with the extension's days.
    kv::RegrasVencimento saida;
    saida.contaDaSaida = true;
    saida.prorrogacao = 2;
    // From departure 06/05, 10 days plus 2 of extension give 18/05, left on a Saturday without
    // diaUtil.
    EXPECT_EQ(texto(QStringLiteral("10"), saida), "100@Sat 18/05");
    // Plan type 2 gives no instalments.
    EXPECT_TRUE(kv::ParcelasNota(nota, 2, QStringLiteral("30;60"), simples).empty());
}

TEST_F(Postagem, ARetailOrderFinalisedAtTheCounterIsInvoicedForReal)
{
    pedido(700, 50, 211, "AA", 1, 1);
    item(700, 1, 101, "2", "60");
    tdb.exec("update pv set pvvtatecar = 0 where pvcod = 700;"
             "insert into pvs (pvspvempparcod, pvspvcod, pvspvsta, pvsdhi, pvsobs) values "
             "(10, 700, 'AA', '2024-05-01', 'Pedido Aceito e Aprovado');"
             "select f_tratar_reserva(10)");
    QStringList impressas;
    // Collects the filter of each invoice printed at the counter instead of printing it.
    kv::ImprimeNotaFiscalBalcaoHook = [&](const QString &filtro, const QString &) { impressas << filtro; };
    DadosOperacao operacao;
    CarregaOperacao(211, operacao);
    int dono = 0;
    kv::FinalizacaoPV f;
    f.dono = &dono;
    f.empresa = 10;
    f.pedido = 700;
    f.cobranca = 1;
    f.plano = 1;
    f.operacao = &operacao;
    ::EfetivarAutomatico = true;
    kv::ModalScript script;
    // Finalising order 700 with plan 1 and collection type 1 invoices it, prints it once and
    // returns true.
    EXPECT_TRUE(kv::FinalizaPedidoPV(f));
    // Cleared so the capture does not outlive the test.
    kv::ImprimeNotaFiscalBalcaoHook = {};

    EXPECT_EQ(f.filtroNota, "nfnum = 101 and nfserie = '1' and nfparcod = 50 and nfempparcod = 10");
    EXPECT_EQ(impressas, QStringList{f.filtroNota});
    EXPECT_EQ(valor("select pvsta from pv"), "FT");
    // History gains FN and FT after the existing AA, ordered by time, then by physical row.
    EXPECT_EQ(valor("select string_agg(pvspvsta, ',' order by pvsdhi, ctid) from pvs"), "AA,FN,FT");
    // The counter's instalments stay open for the clerk to settle.
    EXPECT_EQ(valor("select string_agg(trim_scale(cprpgv) || cprpgsta, ',') from cprpg"), "120A");
    // Even with EfetivarAutomatico set, the counter writes no document.
    EXPECT_EQ(linhas("doc"), 0);
    // 2 boxes x 12 = 24 leave 1176 in both columns, with nothing reserved.
    EXPECT_EQ(estoque(1), "1176/1176 res 0 div 0");
    // The global automatic-effectuation flag reads true after the finalisation.
    EXPECT_TRUE(kv::EfetivacaoAutomaticaFaturamento);
}

} // namespace
