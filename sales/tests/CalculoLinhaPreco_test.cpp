// The figures of a price row of the pricing screen: the accounting cost with
// the ICMS benefit in place of the credit, the ideal and zero-margin prices,
// the margins at a price, and the final price with IPI, IBS and CBS.

#include "ApoioPreco.h"
#include "sales/pricing/CalculoLinhaPreco.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::EntradaLinhaPreco;

// Cost 40 and deductions of 50 %: commission, freight, commercial and other
// expenses 5 each, ICMS 18, PIS 1.65, COFINS 7.6, fixed expenses 2.75; IRPJ
// and CSLL do not count.
EntradaLinhaPreco base()
{
    EntradaLinhaPreco e;
    e.vlNota = d("40");
    e.comissao = e.freteSaida = e.comercial = e.outrasVenda = d("5");
    e.icms = d("18");
    e.pis = d("1.65");
    e.cofins = d("7.6");
    e.despFixa = d("2.75");
    e.irpj = d("15");
    e.csll = d("9");
    e.margemIdeal = d("10");
    return e;
}

TEST(CalculoLinhaPreco, IdealPriceZeroMarginPriceAndMargins)
{
    const struct {
        const char *caso;
        std::function<void(EntradaLinhaPreco &)> muda;
        const char *custo, *ideal, *pmz, *margemFuturo, *margemAtual;
    } casos[] = {
        {"future 100, current 80", [](EntradaLinhaPreco &e) { e.precoFuturo = d("100"); e.precoAtual = d("80"); },
         "40", "100.0000", "90", "10", "0"},
        {"prices of 0 give margin 0", [](EntradaLinhaPreco &) {}, "40", "100.0000", "90", "0", "0"},
        {"a price below cost gives a negative margin",
         [](EntradaLinhaPreco &e) { e.precoFuturo = d("50"); e.precoAtual = d("-1"); }, "40", "100.0000", "90", "-30",
         "0"},
        {"the ideal price rounds halves to even",
         [](EntradaLinhaPreco &e) {
             e.vlNota = d("0.0001"); // 0.0001 / 0.4 = 0.00025
         },
         "0.0001", "0.0002", "0.00020", "0", "0"},
        {"ICMS credit used", [](EntradaLinhaPreco &e) { e.vlCredICMS = d("4"); e.aproveitaICMS = true; }, "36",
         "90.0000", "81", "0", "0"},
        {"a benefit replaces the credit when it is used",
         [](EntradaLinhaPreco &e) {
             e.vlCredICMS = d("4");
             e.percBenefICMS = d("25"); // 10 on the invoice value
             e.aproveitaICMS = true;
         },
         "30", "75.0000", "67.5", "0", "0"},
        {"neither without the ICMS credit",
         [](EntradaLinhaPreco &e) {
             e.vlCredICMS = d("4");
             e.percBenefICMS = d("25");
         },
         "40", "100.0000", "90", "0", "0"},
        {"PIS/COFINS and IPI credits with their switches",
         [](EntradaLinhaPreco &e) {
             e.vlCredPisCofins = d("2");
             e.vlCredIPI = d("6");
             e.aproveitaPisCofins = true;
             e.aproveitaIPI = true;
         },
         "32", "80.0000", "72", "0", "0"},
        {"the invoice's components count in full",
         [](EntradaLinhaPreco &e) {
             e.vlFrete = d("2");
             e.vlIPI = d("1");
             e.vlST = d("3");
             e.vlOutras = d("1.5");
             e.vlOutrasForn = d("0.5");
             e.vlDesc = d("8");
         },
         "40", "100.0000", "90", "0", "0"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EntradaLinhaPreco e = base();
        c.muda(e);
        const kv::FigurasLinhaPreco r = kv::CalculaLinhaPreco(e);
        comoEscrito(r.custoContabil, c.custo);
        ASSERT_TRUE(r.precoIdeal && r.pmz);
        EXPECT_EQ(r.precoIdeal->toString(), d(c.ideal).toString());
        comoEscrito(*r.pmz, c.pmz);
        comoEscrito(r.margemFuturo, c.margemFuturo);
        comoEscrito(r.margemAtual, c.margemAtual);
        comoEscrito(r.percFederal, "9.25");
    }
}

TEST(CalculoLinhaPreco, FinalPriceAddsIPIAndTheConsumptionTaxesLessPositiveReductions)
{
    const struct {
        const char *caso;
        const char *reducaoMun, *reducaoUF, *reducaoCbs;
        const char *final;
    } casos[] = {
        // Ideal 100: IPI 10 + IBS municipal 1 + IBS state 17 + CBS 9.
        {"no reduction", "0", "0", "0", "137"},
        {"reductions of 50, 10 and 100", "50", "10", "100", "125.8"},
        {"a negative reduction is no reduction", "-50", "0", "0", "137"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EntradaLinhaPreco e = base();
        e.ipi = d("10");
        e.ibsMun = d("1");
        e.ibsUF = d("17");
        e.cbs = d("9");
        e.redIbsMun = d(c.reducaoMun);
        e.redIbsUF = d(c.reducaoUF);
        e.redCbs = d(c.reducaoCbs);
        const kv::FigurasLinhaPreco r = kv::CalculaLinhaPreco(e);
        ASSERT_TRUE(r.precoFinalComIBS);
        comoEscrito(*r.precoFinalComIBS, c.final);
        // IPI, IBS and CBS are added to the price, never deducted from it.
        EXPECT_EQ(r.precoIdeal->toString(), d("100.0000").toString());
    }
}

TEST(CalculoLinhaPreco, DeductionsAndMarginOf100LeaveNoIdealPrice)
{
    EntradaLinhaPreco e = base();
    e.margemIdeal = d("50");
    e.precoFuturo = d("100");
    const kv::FigurasLinhaPreco r = kv::CalculaLinhaPreco(e);
    EXPECT_FALSE(r.precoIdeal);
    EXPECT_FALSE(r.pmz);
    EXPECT_FALSE(r.precoFinalComIBS);
    // The margins need no ideal price.
    comoEscrito(r.margemFuturo, "10");
}

} // namespace
