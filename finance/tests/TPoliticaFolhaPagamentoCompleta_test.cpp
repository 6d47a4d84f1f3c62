/*
 * Table-driven tests for the full payroll policy. Each row's 26 inputs are built into a
 * `TPoliticaFolhaPagamentoCompleta`, and each figure it derives is checked against a hand-worked
 * value. A second test builds `TDescontos` directly to show that vouchers are percentages of the
 * base salary alone, while INSS and the total take the contribution base as an argument.
 */
#include "finance/payables/TPoliticaFolhaPagamentoCompleta.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// Builds a `Decimal` from its text form, so expected values are written exactly rather than as
// binary floating point.
Decimal d(const char *t)
{
    return Decimal::fromString(QString::fromLatin1(t));
}

// Every expected figure is worked out by hand from the row.
struct CasoFolhaCompleta {
    const char *nome;
    ValoresFolhaCompleta valores;
    // Advances are not one of the 26 inputs; they are passed to `SalarioLiquido` at check time.
    const char *adiantamentos;
    const char *insalubridade, *base, *inss, *inssEmpregador, *irrf, *fgts, *recebimentos, *descontos, *liquido,
        *gerencial;
};

ValoresFolhaCompleta valores(std::initializer_list<const char *> v)
{
    std::vector<Decimal> n;
    for (const char *t : v)
        n.push_back(d(t));
    // Rows may list fewer than 26 values; resize pads the tail with default-constructed Decimals.
    // The first row gives only 22 values, the third 23.
    n.resize(26);
    return {n[0],  n[1],  n[2],  n[3],  n[4],  n[5],  n[6],  n[7],  n[8],  n[9],  n[10], n[11], n[12],
            n[13], n[14], n[15], n[16], n[17], n[18], n[19], n[20], n[21], n[22], n[23], n[24], n[25]};
}

TEST(PoliticaFolhaCompleta, EachRowGivesItsReceiptsChargesDiscountsAndNet)
{
    const CasoFolhaCompleta casos[] = {
        // Salary 2.000 with 40 % unhealthy-work allowance, INSS 9 %, FGTS 8 %.
        {"insalubridade", valores({"2000", "0", "0", "0", "0", "40", "0", "0", "0", "0", "0", "9", "0", "0", "0", "0",
                                   "0", "0", "0", "0", "0", "8"}),
         "0", "800", "2800", "252", "0", "0", "224", "2800", "252", "2548", "2800"},
        // Every component: salary 3.000, family 50, bonus 200, five-year 100,
        // expenses 150, unhealthy 10 %, overtime 120, attendance 80, night
        // 60, weekly rest 90, commission 250; INSS 11 %, vouchers 6/2/1 %,
        // employer INSS 20 % and vouchers 200/10/5, union 35, IRRF 15 %,
        // FGTS 8 %, deduction 300, dependants 189,59, alimony 400, absences
        // 70; advances 500.
        {"completo", valores({"3000", "50", "200", "100", "150", "10", "120", "80", "60", "90", "250", "11", "6", "2",
                              "1", "20", "200", "10", "5", "35", "15", "8", "300", "189.59", "400", "70"}),
         "500", "300", "3860", "424.6", "772", "186.8715", "308.8", "4400", "1199.6", "2513.5285", "4540"},
        // A deduction larger than the tax leaves no tax.
        {"irrf negativo", valores({"1000", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                   "0", "0", "0", "0", "7.5", "0", "142.8"}),
         "0", "0", "1000", "0", "0", "0", "0", "1000", "0", "1000", "1000"},
    };
    for (const CasoFolhaCompleta &c : casos) {
        SCOPED_TRACE(c.nome);
        const TPoliticaFolhaPagamentoCompleta p(c.valores);
        EXPECT_EQ(p.Recebimentos().ValorInsalubridade(), d(c.insalubridade));
        EXPECT_EQ(p.BaseContribuicao(), d(c.base));
        EXPECT_EQ(p.ValorINSS(), d(c.inss));
        EXPECT_EQ(p.ValorINSSEmpregador(), d(c.inssEmpregador));
        EXPECT_EQ(p.ValorIRRF(), d(c.irrf));
        EXPECT_EQ(p.ValorFGTS(), d(c.fgts));
        EXPECT_EQ(p.TotalRecebimentos(), d(c.recebimentos));
        EXPECT_EQ(p.TotalDescontos(), d(c.descontos));
        // Net takes IRRF apart from `TotalDescontos`. Second row: 4400 − 1199.6 − 186.8715 − 500
        // advances = 2513.5285.
        EXPECT_EQ(p.SalarioLiquido(d(c.adiantamentos)), d(c.liquido));
        EXPECT_EQ(p.SalarioGerencial(), d(c.gerencial));
    }
}

TEST(PoliticaFolhaCompleta, VouchersAreSharesOfTheSalaryAndChargesOfTheBase)
{
    // Overtime raises the base but not the vouchers, which follow S alone.
    const TSalarioBase s(d("1500"));
    const TDescontos descontos(s, d("8"), d("6"), d("2.5"), d("1"), d("20"), d("0"), d("0"), d("0"), d("10"), d("0"),
                               d("0"));
    // Transport, meal and food vouchers come from S = 1500: 6 % gives 90, 2.5 % gives 37.5, 1 %
    // gives 15.
    EXPECT_EQ(descontos.ValeTransporte(), d("90"));
    EXPECT_EQ(descontos.ValeRefeicao(), d("37.5"));
    EXPECT_EQ(descontos.ValeAlimentacao(), d("15"));
    EXPECT_EQ(descontos.INSS(d("2000")), d("160"));
    EXPECT_EQ(descontos.INSSEmpregador(d("2000")), d("400"));
    // Total over base 2000 is INSS 160 plus the three vouchers (142.5) plus the 10 passed in ninth
    // place: 312.5.
    EXPECT_EQ(descontos.Total(d("2000")), d("312.5"));
}

} // namespace
