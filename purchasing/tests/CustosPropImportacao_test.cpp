/*
 * Tests the import-proposal cost figures. Pure computations are compared with values worked out by
 * hand, zero divisors must be refused, and expense types are computed from a proposal header plus
 * company data in the test database. Every table row carries a label that is streamed into failure
 * output, so a failing row names itself. The fixture builds a new header for each row, so one
 * row's alteration never reaches the next.
 */
#include "purchasing/import/CustosPropImportacao.h"

#include "purchasing/tests/ApoioProposta.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::Decimal;

// Expected values are parsed from text, so they are exact decimals rather than binary floating
// point.
Decimal d(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

// Each case's figure next to the value worked out by hand.
TEST(CustosPropImportacao, EachComputationMatchesTheValueWorkedOutByHand)
{
    // With these inputs the adjusted rate is 5.1; later rows use it both as a divisor for the
    // freight in currency and as a multiplier for storage.
    const Decimal ajustada = kv::CambioFreteAjustado(d("5"), d("2"));
    // Computed once and checked three ways: the valor row is 18 % of the base 1637.2, which is
    // 294.696 and rounds to 294.7.
    const kv::ICMSPorDentro icms =
        kv::CalculaICMSPorDentro(d("10"), d("1000"), d("140"), d("50"), d("21"), d("96.5"), d("25"), d("18"), d("900"));
    const kv::ICMSPorDentro icmsOutros =
        kv::CalculaICMSPorDentro(d("0"), d("100"), d("0"), d("0"), d("0"), d("0"), d("0"), d("12"), d("150"));
    // The two storage types differ only in the per-weight figure, which decides whether the 300
    // minimum applies: 0.1 gives T = 2, below it, and 2 gives T = 400, above it.
    const kv::TipoArmazenagem armazenagem{d("0.5"), d("0.1"), d("300")};
    const kv::TipoArmazenagem porPeso{d("0.5"), d("2"), d("300")};
    const struct {
        const char *caso;
        Decimal calculado;
        const char *esperado;
    } casos[] = {
        // 10 x 2 kg against 10 x 60 000 cm3 / 5000 = 120.
        {"peso volumetrico", kv::PesoTaxavel(d("10"), d("2"), d("60000")), "120"},
        // 10 x 20 kg against 10 x 5000 / 5000 = 10.
        {"peso real", kv::PesoTaxavel(d("10"), d("20"), d("5000")), "200"},
        {"frete da zona com fuel", kv::FreteComFuel(d("100"), d("10")), "110"},
        {"cambio frete com ptax", ajustada, "5.1"},
        // 110 / 5.10 = 21.568...
        {"frete em moeda", kv::ArredondaProposta(Decimal(110).divide(ajustada)), "21.57"},
        // (10 + 1000 + 140 + 50 + 21 + 96.5 + 25) / 0.82 = 1637.195...
        {"base ICMS por dentro", icms.base, "1637.2"},
        {"valor ICMS", icms.valor, "294.7"},
        {"outros ICMS negativo vira zero", icms.outros, "0"},
        // 100 / 0.88 = 113.636... -> 113.64; 150 - 113.64.
        {"outros ICMS", icmsOutros.outros, "36.36"},
        // A = 0.5 % of 1000 = 5; T = 2 x 10 x 0.1 = 2 against the minimum
        // 300 reais / 5 = 60; (5 + 60) x 1.6 x 5.10.
        {"armazenagem com minimo", kv::ArmazenagemItem(armazenagem, d("2"), d("10"), d("1000"), d("5"), ajustada),
         "530.4"},
        // T = 20 x 10 x 2 = 400 above the minimum; (5 + 400) x 1.6 x 5.10.
        {"armazenagem sem minimo", kv::ArmazenagemItem(porPeso, d("20"), d("10"), d("1000"), d("5"), ajustada),
         "3304.8"},
        // V + F = 800; S1 = 80; S2 = 88; (800 + 80 + 88 + 100) x 0.0015.
        {"seguro estrangeiro", kv::SeguroItem(true, d("600"), d("0"), d("200"), d("100")), "1.602"},
        {"seguro nacional", kv::SeguroItem(false, d("600"), d("0"), d("200"), d("100")), "0"},
        // 600 / 1000 x 50 = 30; a half cent goes to the even cent.
        {"participacao taxa origem", kv::ParticipacaoTaxaOrigem(d("600"), d("1000"), d("50")), "30"},
        {"participacao sem valor de produtos", kv::ParticipacaoTaxaOrigem(d("600"), d("0"), d("50")), "0"},
        {"meio centavo para o par abaixo", kv::ValorAliquota(d("10"), d("0.25")), "0.02"},
        {"meio centavo para o par acima", kv::ValorAliquota(d("10"), d("0.35")), "0.04"},
        {"valor aduaneiro", kv::ValorAduaneiro(d("200"), d("600"), d("10"), d("30")), "840"},
    };
    // Comparison uses Decimal equality against the parsed text, so "5.1" and a computed 5.10
    // compare equal.
    for (const auto &c : casos)
        EXPECT_EQ(c.calculado, d(c.esperado)) << c.caso;
}

TEST(CustosPropImportacao, AZeroDivisorIsRefusedNamingTheFigure)
{
    const kv::TipoArmazenagem armazenagem{d("0.5"), d("0.1"), d("300")};
    try {
        // The FOB rate of zero is the fifth argument, and it divides the minimum here (300 / 5 in
        // the earlier table).
        kv::ArmazenagemItem(armazenagem, d("2"), d("10"), d("1000"), d("0"), d("5.1"));
        ADD_FAILURE() << "computed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Informe o Cambio FOB.");
    }
    // Above the minimum the FOB rate divides nothing: (5 + 200 x 10 x 2) x 1.6.
    const kv::TipoArmazenagem porPeso{d("0.5"), d("2"), d("300")};
    // Weight 200 gives T = 200 x 10 x 2 = 4000, so (5 + 4000) x 1.6 = 6408; a freight rate of 1
    // leaves the product unscaled.
    EXPECT_EQ(kv::ArmazenagemItem(porPeso, d("200"), d("10"), d("1000"), d("0"), d("1")), d("6408"));
}

// Combines a gtest fixture with the proposal database support, so each test runs against the
// shared tables that BancoProposta provides.
struct DespesasProposta : ::testing::Test, kv::test::BancoProposta {
    kv::CabecalhoDespesa cabecalho()
    {
        kv::CabecalhoDespesa c;
        c.valorNota = d("10000");
        c.valorProdutos = d("1000");
        c.pesoBruto = d("1000");
        c.cambioFOB = d("5");
        c.cambioFrete = d("5");
        // A zero ptax is deliberate: the monthly fee row checks the result when no ptax is given.
        c.ptax = d("0");
        c.valorAduaneiro = d("2000");
        return c;
    }
};

// The second invoice, 60 days back and worth 77, must not count, because the expected 10 rests on
// the 500 000 alone.
TEST_F(DespesasProposta, ComputedTypesMatchTheValueWorkedOutByHand)
{
    // Last month's invoices of the company: 500 000, so the fixed cost of
    // 50 000 a month is 10 % and 10 000 x 10 / 100 = 10.
    tdb.exec(R"(
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdtemi) values
  (900, 10, 30, 1, '1', 'IM', 40, current_date - 10), (901, 10, 30, 2, '1', 'IM', 40, current_date - 60);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfivl) values (900, 1, 11, 1, 500000), (901, 1, 11, 1, 77);
)");
    const struct {
        const char *caso;
        int tipo;
        std::function<void(kv::CabecalhoDespesa &)> altera;
        const char *esperado; // empty: nothing computed
    } casos[] = {
        {"custo fixo", 4, {}, "10"},
        // 1000 x 5 x 0.02096241 = 104.812...
        {"taxa nimb mensal com ptax zero", 2, {}, "104.81"},
        // 10 000 x 5 x (5000 - 1000) / 200 000 / 0.8875 = 1126.760...
        {"taxa nimb trimestral", 3, {}, "1126.76"},
        // B = 0.5 % of 5 x 2000 = 50; T = the minimum 300 above 1000 x 0.1.
        {"armazenagem", 1, {}, "560"},
        {"armazenagem sem percentual", 6, {}, ""},
        {"taxa destino digitada", 5, {}, ""},
    };
    for (const auto &c : casos) {
        auto cab = cabecalho();
        if (c.altera)
            c.altera(cab);
        // Company 10 is the company the invoices above were inserted under.
        const auto valor = kv::ValorDespesaCalculada(c.tipo, cab, 10);
        // An empty expected string means the type yields no value, so the optional must be empty.
        if (*c.esperado)
            EXPECT_EQ(valor, std::optional<Decimal>(d(c.esperado))) << c.caso;
        else
            EXPECT_FALSE(valor) << c.caso;
    }
}

TEST_F(DespesasProposta, AMissingFigureOrAZeroDivisorIsRefusedWithItsMessage)
{
    const struct {
        const char *caso;
        int tipo;
        std::function<void(kv::CabecalhoDespesa &)> altera;
        const char *sql;
        const char *mensagem;
        const char *coluna; // the header field focused; empty for a company figure
    } casos[] = {
        {"sem peso bruto", 1, [](kv::CabecalhoDespesa &c) { c.pesoBruto.reset(); }, "",
         "Informe o Peso Bruto da proposta.", "pipesobruto"},
        {"sem valor de produtos", 2, [](kv::CabecalhoDespesa &c) { c.valorProdutos.reset(); }, "",
         "Informe o valor total dos produtos.", "pivlpro"},
        {"sem valor da nota", 3, [](kv::CabecalhoDespesa &c) { c.valorNota.reset(); }, "",
         "Informe o valor total da proposta.", "pivl"},
        {"mes sem faturamento", 4, {}, "", "Não há faturamento no último mês para calcular o custo fixo.", ""},
        {"estimativa zero",
         3,
         {},
         "update emp set empvlestproxtrimestre = 0",
         "Informe a Estimativa Prox.Trimestre no cadastro da empresa.",
         ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // The SQL is not undone between rows, so a row that changes company data must stay after
        // the rows that need the original figure.
        if (*c.sql)
            tdb.exec(QString::fromLatin1(c.sql));
        auto cab = cabecalho();
        if (c.altera)
            c.altera(cab);
        // A header figure's refusal carries the column to focus. Any other Exception must belong
        // to a row whose expected column is empty.
        try {
            kv::ValorDespesaCalculada(c.tipo, cab, 10);
            ADD_FAILURE() << "computed";
        } catch (const kv::ECampoProposta &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
            EXPECT_STREQ(e.Coluna, c.coluna);
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
            EXPECT_STREQ("", c.coluna);
        }
    }
}

TEST_F(DespesasProposta, ZoneBandsAndSiscomexComeFromTheirTables)
{
    // Partner 40 falls in zone 3 and partner 20 in none, which reads as 0.
    EXPECT_EQ(kv::ZonaFreteFornecedor(40), 3);
    EXPECT_EQ(kv::ZonaFreteFornecedor(20), 0);
    // 0.5 x 0.4 x 0.3 m = 60 000 cm3, 2 kg.
    EXPECT_EQ(kv::CubagemEmbalagem(1, 11), d("60000"));
    EXPECT_EQ(kv::PesoBrutoEmbalagem(1, 11), d("2"));
    const struct {
        int zona;
        const char *peso, *valor;
    } faixas[] = {
        {3, "50", "50"},
        {3, "100", "50"},
        // Two bands hold 120: the highest code whose value is positive.
        {3, "120", "100"},
        {3, "600", "0"},
        {4, "120", "999"},
        {9, "1", "0"},
    };
    // Weights 50 and 100 share a band. Weight 120 lies in two bands, so the highest code with a
    // positive value wins. Weight 600 in zone 3, and any weight in zone 9, give zero rather than
    // an error.
    for (const auto &f : faixas)
        EXPECT_EQ(kv::ValorZonaFrete(f.zona, d(f.peso)), d(f.valor)) << f.zona << " " << f.peso;
    EXPECT_EQ(kv::TaxaSiscomex(2), d("257.4"));
    // An argument without a fee gives the default zero Decimal instead of a refusal.
    EXPECT_EQ(kv::TaxaSiscomex(5), Decimal());
}

} // namespace
