// The taxes of an item of the invoicing run, checked against hand
// computations; the choice of tax group and CFOP; freight retention and the
// TARE rate.

#include "invoicing/run/ImpostosItem.h"

#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/Exceptions.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::Decimal;

// Parses a decimal from Latin-1 text, so each expected column below is written as a literal such
// as "10.9998" and compared exactly, including digits beyond the cent.
Decimal d(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

// Contributor columns of a tax group of 18 % and the rest empty.
kv::GrupoTributacao grupo18()
{
    // Only codigo and the two ICMS rates are set. Every other column keeps its default, so each
    // row of the table below turns on just the columns its prepara lambda touches.
    kv::GrupoTributacao g;
    g.codigo = 1;
    g.contribuinte.aliqICMS = d("18");
    g.naoContribuinte.aliqICMS = d("12");
    return g;
}

// One row of the table: a name for SCOPED_TRACE, a lambda that edits the default group and input
// before the calculation, and the expected results as decimal text.
struct CasoImposto {
    const char *nome;
    // Runs after the loop has set its defaults and before e.grupo is pointed at the group, so a
    // row may override any default, such as contribuinte, valorItem, quantidade or statusOperacao.
    std::function<void(kv::GrupoTributacao &, kv::EntradaImpostosItem &)> prepara;
    // Expected: base, rate, header ICMS, other (item), other (header),
    // exempt (item), exempt (header), IPI, ST base, ST, Simples credit ("-"
    // when none).
    const char *base, *aliquota, *icms, *outros, *somaOutros, *isento, *somaIsento, *ipi, *baseST, *st, *creditoSN;
};

TEST(ImpostosItemCalculo, EachRuleGivesTheHandComputedColumnsAndSums)
{
    // Every row starts from the same baseline: the 18 %/12 % group, item and total value 100,
    // quantity 10, a contributor and status "GC". The worked numbers in the rows are traced from
    // that baseline.
    const CasoImposto casos[] = {
        // 18 % of 100.00.
        {"plain ICMS of a contributor", [](auto &, auto &) {}, "100", "18", "18", "0", "0", "0", "0", "0", "0", "0",
         "0"},
        // A non-contributor reads its own columns: 12 % of 100.00, no credit.
        {"non-contributor columns",
         [](kv::GrupoTributacao &g, kv::EntradaImpostosItem &e) {
             // A Simples credit percentage is set here too, yet the row expects no credit flag.
             // With the same 2.5 % the last row, a contributor, gets a credit of 2.5.
             e.contribuinte = false;
             g.percCreditoSN = d("2.5");
         },
         "100", "12", "12", "0", "0", "0", "0", "0", "0", "0", "-"},
        // 61.11 % of 100.00 = 61.11; 18 % of it = 10.9998, left unrounded;
        // the other 38.89 go to other amounts.
        {"reduced base", [](kv::GrupoTributacao &g, auto &) { g.contribuinte.percReducaoBC = d("61.11"); }, "61.11",
         "18", "10.9998", "38.89", "38.89", "0", "0", "0", "0", "0", "0"},
        // 10 units at a unit base of 2.50 = 25.00 whatever the value; 12 %
        // of it = 3.00.
        {"unit base",
         [](kv::GrupoTributacao &g, kv::EntradaImpostosItem &e) {
             g.contribuinte.pauta = d("2.50");
             g.contribuinte.aliqICMS = d("12");
             // The values drop to 80 while the expected base stays 25. With a unit base the value
             // is ignored: 10 units x 2.50 = 25, and 12 % of that is 3.
             e.valorTotal = e.valorItem = d("80");
         },
         "25", "12", "3", "0", "0", "0", "0", "0", "0", "0", "0"},
        // B = 1.40 x 100.00 = 140.00; 18 % of 140 - 12 % of 100 = 13.20.
        {"ST from IVA and own ICMS",
         [](kv::GrupoTributacao &g, auto &) {
             g.contribuinte.aliqICMS = d("12");
             g.contribuinte.aliqST = d("18");
             // An iva of 40 marks the value up: 100 x 1.40 = 140. The ST is 18 % of 140 = 25.20,
             // less the item's own 12 % ICMS of 12.00, which gives 13.20.
             g.contribuinte.iva = d("40");
         },
         "100", "12", "12", "0", "0", "0", "0", "0", "140", "13.2", "0"},
        // With the IPI in the base: IPI 10 % = 10.00; B = 1.40 x 110.00 =
        // 154.00; 27.72 - 12.00 = 15.72.
        {"ST with the IPI in its base",
         [](kv::GrupoTributacao &g, auto &) {
             g.contribuinte.aliqICMS = d("12");
             g.contribuinte.aliqST = d("18");
             g.contribuinte.iva = d("40");
             g.contribuinte.aliqIPI = d("10");
             // stComIPI adds the item's IPI to the ST base before the markup. The IPI is 10 % of
             // 100 = 10, so the base is 110 x 1.40.
             g.contribuinte.stComIPI = true;
         },
         "100", "12", "12", "0", "0", "0", "0", "10", "154", "15.72", "0"},
        // The ST unit base is the base itself, not per unit: 18 % of 5.00.
        {"ST unit base",
         [](kv::GrupoTributacao &g, kv::EntradaImpostosItem &e) {
             // With an ICMS rate of 0 the item's 100 goes to other amounts, while the ST still
             // runs on its own rate.
             g.contribuinte.aliqICMS = d("0");
             g.contribuinte.aliqST = d("18");
             g.contribuinte.pautaST = d("5");
             // The quantity is moved from 10 to 7, so a per-unit ST base would show as 35. The
             // expected base is 5, the pauta alone.
             e.quantidade = d("7");
         },
         "0", "0", "0", "100", "100", "0", "0", "0", "5", "0.9", "0"},
        // 33.333 % reduced ST base of 100 x 1.40: B = 46.6662; 18 % of it
        // 8.399916 - 0 = 8.40, halves to even at the cent.
        {"ST rounded to cents",
         [](kv::GrupoTributacao &g, auto &) {
             g.contribuinte.aliqICMS = d("0");
             g.contribuinte.aliqST = d("18");
             g.contribuinte.iva = d("40");
             // The ST base keeps 33.333 % of the marked-up 140: 140 x 0.33333 = 46.6662, kept to
             // four places. Only the ST value is cut to cents.
             g.contribuinte.percReducaoBCST = d("33.333");
         },
         "0", "0", "0", "100", "100", "0", "0", "0", "46.6662", "8.4", "0"},
        // A managerial operation: no ST and no Simples credit, ICMS and IPI
        // still computed.
        {"operation status G",
         [](kv::GrupoTributacao &g, kv::EntradaImpostosItem &e) {
             // "G" without "C" drops ST and the Simples credit although their rates are set. ICMS
             // stays 18 and IPI is 5 % of 100 = 5.
             e.statusOperacao = QStringLiteral("G");
             g.percCreditoSN = d("3");
             g.contribuinte.aliqIPI = d("5");
             g.contribuinte.aliqST = d("18");
             g.contribuinte.iva = d("40");
         },
         "100", "18", "18", "0", "0", "0", "0", "5", "0", "0", "-"},
        // Exempt: the item's value to exempt amounts (the header the value
        // sold), no IPI however its rate is set.
        {"exempt item",
         [](kv::GrupoTributacao &g, kv::EntradaImpostosItem &e) {
             // An item value of 110 against a total of 100 shows that the item column takes
             // valorItem and the header sum takes valorTotal. The 10 % IPI rate yields 0 because
             // the item is exempt.
             g.contribuinte.isento = true;
             g.contribuinte.aliqIPI = d("10");
             e.valorItem = d("110");
         },
         "0", "0", "0", "0", "0", "110", "100", "0", "0", "0", "0"},
        // No rate: the item's value to other amounts, the header the value
        // sold.
        {"no ICMS rate",
         [](kv::GrupoTributacao &g, kv::EntradaImpostosItem &e) {
             // The same split as for an exempt item, but into other amounts: 110 from valorItem
             // for the item, 100 from valorTotal for the header.
             g.contribuinte.aliqICMS = d("0");
             e.valorItem = d("110");
         },
         "0", "0", "0", "110", "100", "0", "0", "0", "0", "0", "0"},
        // 2.5 % of 100.00 for a contributor under a fiscal operation; the
        // IPI of 3.333 % on 100.00 rounds to 3.33.
        {"Simples credit and IPI in cents",
         [](kv::GrupoTributacao &g, auto &) {
             g.percCreditoSN = d("2.5");
             // 3.333 % of 100 is 3.333, cut to 3.33 in both ipi and somaIPI. The reduced-base row
             // above keeps its ICMS of 10.9998 unrounded.
             g.contribuinte.aliqIPI = d("3.333");
         },
         "100", "18", "18", "0", "0", "0", "0", "3.33", "0", "0", "2.5"},
    };
    for (const CasoImposto &c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh group and input for each row, so no row's prepara carries over to the next.
        kv::GrupoTributacao g = grupo18();
        kv::EntradaImpostosItem e;
        e.valorTotal = e.valorItem = d("100");
        e.quantidade = d("10");
        e.contribuinte = true;
        e.statusOperacao = QStringLiteral("GC");
        c.prepara(g, e);
        // The input only points at the local group, which lives until the end of the iteration,
        // past the Calcula call.
        e.grupo = &g;
        const kv::ImpostosItem r = kv::CalculoImpostosItem::Calcula(e);
        // For a single item the header sums of base, ICMS, IPI and ST must equal the item columns,
        // so one expected value checks both. Other and exempt amounts have separate expectations
        // because the item and the header can differ.
        EXPECT_EQ(r.baseICMS, d(c.base));
        EXPECT_EQ(r.somaBaseICMS, d(c.base));
        EXPECT_EQ(r.aliqICMS, d(c.aliquota));
        EXPECT_EQ(r.somaICMS, d(c.icms));
        EXPECT_EQ(r.outros, d(c.outros));
        EXPECT_EQ(r.somaOutros, d(c.somaOutros));
        EXPECT_EQ(r.isento, d(c.isento));
        EXPECT_EQ(r.somaIsento, d(c.somaIsento));
        EXPECT_EQ(r.ipi, d(c.ipi));
        EXPECT_EQ(r.somaIPI, d(c.ipi));
        EXPECT_EQ(r.baseST, d(c.baseST));
        EXPECT_EQ(r.valorST, d(c.st));
        EXPECT_EQ(r.somaST, d(c.st));
        // "-" means no credit flag at all. This differs from the rows expecting "0", where the
        // flag is set with a zero credit.
        if (QLatin1String(c.creditoSN) == QLatin1String("-")) {
            EXPECT_FALSE(r.temCreditoSN);
        } else {
            EXPECT_TRUE(r.temCreditoSN);
            EXPECT_EQ(r.creditoSN, d(c.creditoSN));
        }
    }
}

TEST(ImpostosItemCalculo, AGroupWithoutARowTaxesNothingAndSendsTheValueToOtherAmounts)
{
    // A default-built group has every rate at zero. All 50 of the item lands in other amounts, and
    // ICMS, IPI and ST all equal a default Decimal.
    const kv::GrupoTributacao vazio;
    kv::EntradaImpostosItem e;
    e.valorTotal = e.valorItem = d("50");
    e.contribuinte = true;
    e.statusOperacao = QStringLiteral("C");
    e.grupo = &vazio;
    const kv::ImpostosItem r = kv::CalculoImpostosItem::Calcula(e);
    EXPECT_EQ(r.outros, d("50"));
    EXPECT_EQ(r.somaICMS, Decimal());
    EXPECT_EQ(r.ipi, Decimal());
    EXPECT_EQ(r.valorST, Decimal());
}

TEST(ImpostosItemCFOP, TheOperationsOwnCFOPsOrTheGroupsByCustomerKindAndState)
{
    // With usaCFOP set, the operation's own codes win. cfopCodE is used within the state for
    // either kind of customer; interstate, cfopCodI is used for a contributor and
    // cfopCodINaoContribuinte for a non-contributor. A default operation falls back to the group's
    // column for the customer kind, whatever the states.
    DadosOperacao fixa;
    fixa.usaCFOP = true;
    fixa.cfopCodE = 5102;
    fixa.cfopCodI = 6102;
    fixa.cfopCodINaoContribuinte = 6108;
    const DadosOperacao livre;
    kv::GrupoTributacao g;
    g.contribuinte.cfop = 5405;
    g.naoContribuinte.cfop = 5403;
    const struct {
        const DadosOperacao *operacao;
        bool contribuinte, interestadual;
        int cfop;
    } casos[] = {{&fixa, true, false, 5102},  {&fixa, false, false, 5102}, {&fixa, true, true, 6102},
                 {&fixa, false, true, 6108},  {&livre, true, true, 5405},  {&livre, false, false, 5403}};
    // The table has no names, so the streamed flags identify a failing row.
    for (const auto &c : casos)
        EXPECT_EQ(kv::CFOPItem(*c.operacao, g, c.contribuinte, c.interestadual), c.cfop)
            << c.contribuinte << c.interestadual << c.operacao->usaCFOP;
}

TEST(ImpostosItemRetencao, FreightRetentionOnlyUnderARuleWithABase)
{
    // Without a rule there is no retention value.
    EXPECT_EQ(kv::CalculaRetencaoFrete(d("1000"), std::nullopt).valor, Decimal());
    // A rule whose base percentage is 0 clears the code as well as the ICMS, so its code 4 is
    // dropped.
    const kv::RetencaoFrete semBase = kv::CalculaRetencaoFrete(d("1000"), kv::RegraRetencaoFrete{4, d("0"), d("12")});
    EXPECT_EQ(semBase.codigo, 0);
    EXPECT_EQ(semBase.icms, Decimal());
    // 20 % of 1234.56 = 246.912 -> 246.91; 12 % of it = 29.6292 -> 29.63.
    const kv::RetencaoFrete r = kv::CalculaRetencaoFrete(d("1234.56"), kv::RegraRetencaoFrete{4, d("20"), d("12")});
    // With a base percentage set, the rule's code passes through, and both the value and its ICMS
    // come out rounded to cents.
    EXPECT_EQ(r.codigo, 4);
    EXPECT_EQ(r.valor, d("246.91"));
    EXPECT_EQ(r.icms, d("29.63"));
}

// Combines the gtest fixture with the invoicing test database base, which supplies tdb,
// CarregaOperacao and valor. operacao reloads the row on every call, so later updates to opnf are
// seen.
struct ImpostosItemBanco : ::testing::Test, kv::test::BancoFaturamento {
    DadosOperacao operacao(int codigo)
    {
        DadosOperacao o;
        CarregaOperacao(codigo, o);
        return o;
    }
};

TEST_F(ImpostosItemBanco, TheTaxGroupComesFromTheOperationTheBenefitTheStatePairOrTheProduct)
{
    // Groups 10 to 19 are created so that each lookup path can point to a group of its own.
    // Operation 211 gets groups 10 and 11; customer 51 gets benefit 7 with groups 12 and 13 for
    // product 1; company 10 gets the SP to RJ pair with group 14 for product 2; product 3 gets
    // groups 15 to 19.
    tdb.exec("insert into gt (gtcod, gtdes) select g, 'G' || g from generate_series(10, 19) g;"
             "update opnf set opnfgt = 'N' where opnfcod in (212, 213);"
             "update opnf set opnftopnfcod = 'MF' where opnfcod = 213;"
             "update opnf set opnfgtcode = 10, opnfgtcodi = 11 where opnfcod = 211;"
             "insert into beneficios (ben_id, ben_des) values (7, 'CESTA BASICA');"
             "update cli set clibeneficio = 7 where cliparcod = 51;"
             "insert into ben_trib (ben_trib_id, ben_trib_ben_id, ben_trib_pro_id, ben_trib_gtest, ben_trib_gtinter) "
             "values (1, 7, 1, 12, 13);"
             "insert into estgt values (10, 2, 'SP', 'RJ', 14);"
             "update est set estgtcode = 15, estgtcodi = 16, estgtcodme = 17, estgtcodmi = 18, estgtcodecf = 19 "
             "where estempparcod = 10 and estprocod = 3");
    // Read top down, the rows give the precedence: the operation's own groups, then the customer's
    // benefit for the product, then the company's state pair, then the product's own groups. For
    // product 2 with no pair to SP, the lookup falls back to group 1. Operation 213 takes the
    // product's 17 and 18 instead of 15 and 16.
    const struct {
        const char *nome;
        int operacao, produto, cliente;
        const char *destino;
        int grupo;
    } casos[] = {
        {"operation, within the state", 211, 1, 50, "SP", 10},
        {"operation, interstate", 211, 1, 51, "RJ", 11},
        {"benefit within the state", 212, 1, 51, "SP", 12},
        {"benefit interstate", 212, 1, 51, "RJ", 13},
        {"state pair", 212, 2, 50, "RJ", 14},
        {"no state pair for that destination: the product's", 212, 2, 50, "SP", 1},
        {"product, within the state", 212, 3, 50, "SP", 15},
        {"product, interstate", 212, 3, 50, "RJ", 16},
        {"manifest operation, within the state", 213, 3, 50, "SP", 17},
        {"manifest operation, interstate", 213, 3, 50, "RJ", 18},
    };
    // Company 10 and origin SP are fixed, so only the destination decides within the state or
    // interstate.
    for (const auto &c : casos)
        EXPECT_EQ(kv::GrupoTributacaoItem(operacao(c.operacao), 10, c.produto, c.cliente, QStringLiteral("SP"),
                                          QString::fromLatin1(c.destino)),
                  c.grupo)
            << c.nome;

    // A coupon operation takes the product's ECF group, and refuses a
    // product without one.
    tdb.exec("update opnf set opnfesp = 'CF' where opnfcod = 212");
    // Product 3 has estgtcodecf 19, so the coupon operation returns 19 instead of the 15 it gave
    // before.
    EXPECT_EQ(kv::GrupoTributacaoItem(operacao(212), 10, 3, 50, QStringLiteral("SP"), QStringLiteral("SP")), 19);
    // Product 2 has no ECF group, so the call must throw. The Exception's message ends with the
    // product code.
    try {
        kv::GrupoTributacaoItem(operacao(212), 10, 2, 50, QStringLiteral("SP"), QStringLiteral("SP"));
        ADD_FAILURE() << "a coupon item without an ECF group was taxed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "É necessário configurar um grupo de tributação ECF para o produto: 2");
    }
}

TEST_F(ImpostosItemBanco, TheGroupRowTheOperationsPisCofinsAndTheTareRate)
{
    // Group 1's ST formula columns hold '1' for the non-contributor and '0' for the contributor.
    // The checks below read them back as stComIPI true and false.
    tdb.exec("update gt set gt_formula_stncontr = '1', gt_formula_st = '0', gtpcredsn = 2.5, gtcsosncod = 101 where "
             "gtcod = 1;"
             "update opnf set opnfpiscofins = 'S', opnfpis = 1.65, opnfpis_cst = '01', opnfcofins = 7.6, "
             "opnfcofins_cst = '01' where opnfcod = 211;"
             "insert into tare_df values ('0001', 2, 3)");
    // Reads group row 1 into the per-kind columns, the Simples percentage and the message.
    const kv::GrupoTributacao g = kv::LeGrupoTributacao(1);
    EXPECT_EQ(g.codigo, 1);
    EXPECT_EQ(g.contribuinte.aliqICMS, d("18"));
    EXPECT_EQ(g.naoContribuinte.aliqICMS, d("12"));
    EXPECT_EQ(g.naoContribuinte.cfop, 5108);
    EXPECT_FALSE(g.contribuinte.stComIPI);
    EXPECT_TRUE(g.naoContribuinte.stComIPI);
    EXPECT_EQ(g.percCreditoSN, d("2.5"));
    EXPECT_EQ(g.mensagem, "M1");
    // An unknown code gives a group with codigo 0 instead of throwing.
    EXPECT_EQ(kv::LeGrupoTributacao(99).codigo, 0);

    // Operation 211 has opnfpiscofins 'S' and returns its rates and CSTs. Operation 212 was left
    // untouched and gives an empty optional.
    const auto daOperacao = kv::PisCofinsOperacao(211);
    ASSERT_TRUE(daOperacao);
    EXPECT_EQ(daOperacao->pis, d("1.65"));
    EXPECT_EQ(daOperacao->cofinsCST, "01");
    EXPECT_FALSE(kv::PisCofinsOperacao(212));

    // The tare_df row '0001' holds two rates; the flag picks the first (2) or the second (3). An
    // unknown code gives zero.
    EXPECT_EQ(kv::AliquotaTare(QStringLiteral("0001"), true), d("2"));
    EXPECT_EQ(kv::AliquotaTare(QStringLiteral("0001"), false), d("3"));
    EXPECT_EQ(kv::AliquotaTare(QStringLiteral("0002"), true), Decimal());
}

} // namespace
