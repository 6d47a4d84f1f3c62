// The summary of sales to consumers: the four sums (consumers are tax
// numbers of at most 11 characters; the period applies to invoices only;
// the order statuses), the percentages and their zero divisors, the page's
// lines, and one run of the screen into a landscape PDF.
#include "reports/RegistroRelatorios.h"
#include "reports/RelTotalVenCPF.h"
#include "reports/TFormRelTotalVenCPF.h"
#include "reports/tests/ApoioDesenho.h"

#include "core/tests/ApoioTelas.h"
#include "platform/ui/ComCtrls.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;
using kv::test::TextoDesenhado;

// Partner 7 is a consumer, 9 a company. Invoices of February 2026: 100 to 7,
// 300 to 9, 50 to 7 deleted ('EX'); 1000 to 7 in January. Orders: 40 (7,
// 'AA'), 60 (9, 'MT'), 10 (7, 'FN'), 500 (7, invoiced).
void vendasConsumidor(const kv::test::TestDatabase &tdb)
{
    // Sets up company 1, on which the period, partner and total checks below rely, before the
    // partners, the sale operation, the invoices and the orders are inserted.
    tdb.exec(kv::test::EmpresaDesenho());
    tdb.exec("insert into par (parcod, pardes, parcnpjcpf) values (7, 'JOAO', '12345678901'), "
             "(9, 'ACME LTDA', '11222333000181');"
             "insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
             "(5, 1, 'VENDA', 'VE', 'S', 'NF', 'GC');"
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdlan, nfvc) values "
             "(1, 1, 7, 1, '1', 'FT', 5, '2026-02-10', 100), (2, 1, 9, 2, '1', 'FT', 5, '2026-02-11', 300), "
             "(3, 1, 7, 3, '1', 'EX', 5, '2026-02-12', 50), (4, 1, 7, 4, '1', 'FT', 5, '2026-01-10', 1000);"
             "insert into pv (pvcod, pvempparcod, pvcliparcod, pvopnfcod, pvsta, pvvtate) values "
             "(10, 1, 7, 5, 'AA', 40), (11, 1, 9, 5, 'MT', 60), (12, 1, 7, 5, 'FN', 10), (13, 1, 7, 5, 'FT', 500)");
}

// Each test runs with company 1 as the current company, and the destructor puts it back to 0 so no
// later test inherits it.
struct RelTotalVenCPFTest : ::testing::Test, kv::test::BancoDeTela {
    RelTotalVenCPFTest()
    {
        CodigoEmpresa = 1;
    }
    ~RelTotalVenCPFTest() override { CodigoEmpresa = 0; }
};

TEST_F(RelTotalVenCPFTest, ConsumersAreShortTaxNumbersAndThePeriodLimitsOnlyTheInvoices)
{
    vendasConsumidor(tdb);
    // Invoices: 100 + 300 = 400 overall and 100 for partner 7, since 9's tax number has 14
    // characters; the deleted 50 and January's 1000 stay out. Orders ignore the period: 40 + 60 +
    // 10 = 110 and, for partner 7, 40 + 10 = 50; the invoiced order of 500 counts in neither.
    const kv::TotaisVendaCPF t = kv::LeTotaisVendaCPF(QDate(2026, 2, 1), QDate(2026, 2, 28), 1);
    EXPECT_EQ(t.faturado, Decimal(400));
    EXPECT_EQ(t.faturadoCPF, Decimal(100));
    EXPECT_EQ(t.pedidos, Decimal(110));
    EXPECT_EQ(t.pedidosCPF, Decimal(50));
    // Company 2 has no invoices and no orders in the fixture, so both sums must come back zero.
    const kv::TotaisVendaCPF outra = kv::LeTotaisVendaCPF(QDate(2026, 2, 1), QDate(2026, 2, 28), 2);
    EXPECT_EQ(outra.faturado + outra.pedidos, Decimal());
}

// The consumers' orders take every outgoing operation but adjustments, the
// overall total only sales: a consumer's bonus shipment counts in the first
// and not in the second, an adjustment and an incoming operation in neither.
TEST_F(RelTotalVenCPFTest, TheConsumersOrdersTakeEveryOutgoingOperationButAdjustments)
{
    vendasConsumidor(tdb);
    tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
             "(6, 1, 'BONIFICACAO', 'BO', 'S', 'NF', 'GC'), (7, 1, 'AJUSTE', 'AJ', 'S', 'NF', 'GC'), "
             "(8, 1, 'DEVOLUCAO', 'DV', 'E', 'NF', 'GC');"
             "insert into pv (pvcod, pvempparcod, pvcliparcod, pvopnfcod, pvsta, pvvtate) values "
             "(14, 1, 7, 6, 'AA', 90), (15, 1, 7, 7, 'AA', 700), (16, 1, 7, 8, 'AA', 800), (17, 1, 9, 6, 'AA', 30)");
    // The overall order sum stays 110 because bonuses, adjustments and incoming operations all
    // stay out of it. The consumers' sum grows from 50 to 140 through partner 7's bonus of 90;
    // partner 9's bonus of 30 adds nothing because 9 is not a consumer.
    const kv::TotaisVendaCPF t = kv::LeTotaisVendaCPF(QDate(2026, 2, 1), QDate(2026, 2, 28), 1);
    EXPECT_EQ(t.pedidos, Decimal(110));
    EXPECT_EQ(t.pedidosCPF, Decimal(140));
    // A consumer sum above the total is not capped: 140 / 110 prints 127,27 %.
    EXPECT_EQ(kv::PercentualRave(t.pedidosCPF, t.pedidos), QStringLiteral("127,27 %"));
}

TEST(RelTotalVenCPFPercentual, AZeroTotalGivesZeroPercent)
{
    struct Caso {
        int parte, total;
        const char *esperado;
    } casos[] = {{100, 400, "25,00 %"}, {50, 110, "45,45 %"}, {0, 0, "0,00 %"}, {5, 0, "0,00 %"}};
    for (const Caso &c : casos)
        EXPECT_EQ(kv::PercentualRave(Decimal(c.parte), Decimal(c.total)), c.esperado) << c.parte << "/" << c.total;
}

TEST_F(RelTotalVenCPFTest, EachAmountSharesItsLabelsLineOnOnePage)
{
    // A landscape A4 page, 297 by 210 mm.
    kv::CanvasGravacao canvas(2.54, QSizeF(kv::Mm(297), kv::Mm(210)));
    kv::TotaisVendaCPF t{Decimal(400), Decimal(100), Decimal(110), Decimal(50)};
    // The sums are given directly, so this test needs no database rows.
    kv::DesenhaTotalVendaCPF(canvas, t, QDate(2026, 2, 1), QDate(2026, 2, 28), QStringLiteral("SAO PAULO, hoje"));
    const std::vector<TextoDesenhado> textos = kv::test::TextosDesenhados(canvas);
    QStringList linhas;
    // The start value of -1 matches no drawn Y, so the first text always opens a line and
    // linhas.last() is never called on an empty list.
    double y = -1;
    for (const TextoDesenhado &e : textos) {
        EXPECT_EQ(e.pagina, 1);
        EXPECT_LT(e.y, 15.0);
        // Texts drawn one after another at the same Y are joined into one line with " | "; a
        // change of Y starts a new line.
        if (!qFuzzyCompare(e.y, y))
            linhas << QString();
        y = e.y;
        linhas.last() += (linhas.last().isEmpty() ? QString() : QStringLiteral(" | ")) + e.texto.trimmed();
    }
    // The forecast lines add invoices and orders: 400 + 110 = 510 and 100 + 50 = 150, and 150 /
    // 510 = 29,41 %.
    EXPECT_EQ(linhas, (QStringList{
                          "Relatório Total de Vendas para CPF | SAO PAULO, hoje",
                          "Pagina: 0001",
                          "Periodo: 01/02/2026 até 28/02/2026",
                          "Total de Notas Fiscais Faturadas: | 400,00",
                          "Total de Notas Fiscais Faturadas para CPF: | 100,00 | 25,00 %",
                          "Total de Pedidos Aprovados até o momento: | 110,00",
                          "Total de Pedidos Aprovados até o momento para CPF: | 50,00 | 45,45 %",
                          "Previsão de Faturamento até o momento : | 510,00",
                          "Previsão de Faturamento até o momento para CPF: | 150,00 | 29,41 %",
                      }));
}

// Registers the report screens so they can be opened, and the destructor deletes the screen's
// global form and clears the registry so the next test starts without it.
struct TelaRelTotalVenCPF : RelTotalVenCPFTest {
    TelaRelTotalVenCPF() { kv::RegistraTelasRelatorios(); }
    ~TelaRelTotalVenCPF() override
    {
        delete FormRelTotalVenCPF;
        kv::LimpaRegistroTelas();
    }
};

TEST_F(TelaRelTotalVenCPF, TheClassicItemOpensTheScreenWhoseRunGivesALandscapePdf)
{
    vendasConsumidor(tdb);
    kv::test::PdfDesenho pdf;
    // The screen is reached through its classic menu entry rather than by its class name.
    for (const kv::ItemMenuClassico &item : kv::ItensMenuClassico())
        if (item.nome == QLatin1String("RelReltotalVenCpf"))
            kv::MostraTela(item.tela);
    ASSERT_TRUE(FormRelTotalVenCPF);
    EXPECT_TRUE(FormRelTotalVenCPF->Caption().startsWith("Reltório Total de Vendas para CPF"));
    FormRelTotalVenCPF->DtmI->SetDate(QDate(2026, 2, 1));
    FormRelTotalVenCPF->DtmF->SetDate(QDate(2026, 2, 28));
    // With the February dates set, one click has to give exactly one PDF run.
    FormRelTotalVenCPF->ToolButton1->Click();
    ASSERT_EQ(pdf.execucoes, 1);
    EXPECT_EQ(pdf.paginas, 1);
    EXPECT_TRUE(pdf.paisagem());
    // An empty result from FaltaEmOrdem means every listed text was found in this order; otherwise
    // the PDF text is printed to help find the gap.
    EXPECT_EQ(pdf.FaltaEmOrdem({"Relatório Total de Vendas para CPF", "SAO PAULO", "Pagina: 0001",
                                "Periodo: 01/02/2026 até 28/02/2026", "Faturadas:", "400,00", "para CPF:", "100,00",
                                "25,00 %", "momento:", "110,00", "50,00", "45,45 %", "510,00", "150,00", "29,41 %"}),
              QString())
        << pdf.texto().toStdString();
}

TEST_F(TelaRelTotalVenCPF, NoSalesPrintZeroPercentages)
{
    // Only the company exists: with no invoices or orders, every sum is zero.
    tdb.exec(kv::test::EmpresaDesenho());
    kv::test::PdfDesenho pdf;
    kv::MostraTela(QStringLiteral("TFormRelTotalVenCPF"));
    ASSERT_TRUE(FormRelTotalVenCPF);
    FormRelTotalVenCPF->ToolButton1->Click();
    // Each of the three percentage lines has to print 0,00 %.
    EXPECT_EQ(pdf.texto().count(QStringLiteral("0,00 %")), 3) << pdf.texto().toStdString();
}

} // namespace
