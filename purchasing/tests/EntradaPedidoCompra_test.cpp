// Receiving goods against one purchase order: the received quantity of a
// line, the items prorated from the order lines, the header totals, the
// instalments from the order's plan with their checks, the payable
// instalments of an entry, and the entry's lots, written with a second
// workstation registering the same new lot at once.

#include "purchasing/orders/EntradaPedidoCompra.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "tests/support/LockWait.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::Decimal;

// Parses a Latin-1 decimal text. The tests write amounts with '.' as the separator.
Decimal d(const char *t) { return Decimal::fromString(QString::fromLatin1(t)); }
// Same value wrapped as a QVariant, for the column maps.
QVariant v(const char *t) { return d(t).toVariant(); }

// An order line of 10 packagings with a value in each prorated column and a
// rate in each copied one.
QVariantMap linhaPedido(const char *entrada, const char *pedida = "10")
{
    // An empty text stands for a column left empty.
    const auto v = [](const char *t) { return *t ? d(t).toVariant() : QVariant(); };
    return {{"pcipccod", 500},         {"pciprocod", 1},           {"pciuvessegcod", 11},
            {"pciqtde", v(pedida)},    {"pciqtdeent", v(entrada)},  {"pciuveun", "FD"},
            {"pciuvemult", v("6")},    {"pciprcompra", v("600")},   {"pci_custo_frete", v("30")},
            {"pci_valor_seguro", v("3")}, {"pcialiqicms", v("18")}, {"pci_valor_vbcicms", v("600")},
            {"pci_valor_visento", v("0")}, {"pci_valor_voutros", v("10")}, {"pci_valor_vbcicmsret", v("700")},
            {"pci_subtrib_subtrib", v("18")}, {"pci_valor_vdesc", v("6")}, {"pci_custo_outras_desp", v("4")},
            {"pci_custo_vipi", v("60")},   {"pcigtcst", "010"},         {"pcigtcfopcod", 1102},
            {"pci_custoadic_desp_fin", v("2")}, {"pcivendor", v("1.5")}, {"pcigtpauta", v("0")},
            {"pci_subtrib_perc_iva", v("40")}, {"pci_subtrib_perc_subtrib", v("18")},
            {"pcipis", v("1.65")},         {"pcipis_cst", "50"},        {"pcicofins", v("7.6")},
            {"pci_custoadic_bon_prod", v("2")}, {"pci_custoadic_bon_valor", v("1.5")},
            {"pci_valor_gtpercrbcicms", v("33.33")}, {"pci_valor_gtpercrbcicmsret", v("20")}};
}

const char *prorateadas[] = {"nfivt", "nfi_frete", "nfi_seguro", "nfivbcicms", "nfivoutros", "nfivbcicmsret",
                             "nfivret", "nfivdesc", "nfivodesp", "nfivipi", "nfivdespnrat"};

TEST(EntradaPedidoCabecalho, DelayDaysAndTheChecksOfTheHeaderDates)
{
    // Term 10 days: arriving on the 10th day is on time, on the 13th 3 late.
    const QDate emissao(2026, 6, 1);
    // 1 to 11 June is 10 days, equal to the 10-day term, so 0 days late. 1 to 14 June is 13 days,
    // so 13 - 10 = 3.
    EXPECT_EQ(kv::DiasAtraso(emissao, QDate(2026, 6, 11), 10), 0);
    EXPECT_EQ(kv::DiasAtraso(emissao, QDate(2026, 6, 14), 10), 3);

    const QString emissaoFutura = QStringLiteral("A data de emissão não pode ser posterior à data atual.");
    const QString saidaAntes = QStringLiteral("A data de saída não pode ser anterior à data de emissão.");
    const QString saidaFutura = QStringLiteral("A data de saída não pode ser posterior à data atual.");
    // A fixed "today" keeps the date checks independent of the clock.
    const QDate hoje(2026, 6, 15);
    // A null exit date skips the exit checks. An exit on 15 June equals "today", which is not in
    // the future. The last case returns both messages, issue first.
    const struct {
        QDate emissao, saida;
        QStringList erros;
    } casos[] = {{QDate(2026, 6, 10), QDate(2026, 6, 12), {}},
                 {QDate(2026, 6, 16), QDate(), {emissaoFutura}},
                 {QDate(2026, 6, 10), QDate(2026, 6, 9), {saidaAntes}},
                 {QDate(2026, 6, 10), QDate(2026, 6, 17), {saidaFutura}},
                 {QDate(2026, 6, 16), QDate(2026, 6, 15), {emissaoFutura, saidaAntes}}};
    for (const auto &c : casos)
        EXPECT_EQ(kv::ConfereDatasCabecalho(c.emissao, c.saida, hoje), c.erros) << c.emissao.toString().toStdString();
}

TEST(EntradaPedidoItens, ReceivedQuantityIsComparedWithTheOrderedOneAsWholeNumbers)
{
    const QString recusa = QStringLiteral("A Qtde de Entrada não pode ser maior do que a Qtde pedida.");
    const struct {
        const char *pedida, *entrada;
        bool aceita;
    } casos[] = {{"10", "10", true}, {"10", "10.4", true}, {"10", "10.5", true}, {"10", "10.6", false},
                 {"10", "11", false}, {"10", "3", true}};
    // 10.4 and 10.5 are accepted but 10.6 is not. So the received quantity is rounded before the
    // comparison, and the tie 10.5 goes to 10, not 11.
    for (const auto &c : casos)
        EXPECT_EQ(kv::ConfereQtdeEntrada(d(c.pedida), d(c.entrada)), c.aceita ? QString() : recusa)
            << c.pedida << " / " << c.entrada;
}

TEST(EntradaPedidoItens, EachValueIsProratedByTheReceivedShareAndEachRateKept)
{
    // The share is received over ordered: 5 of 10 gives 0.5, and 2.5 of 10 gives 0.25.
    const struct {
        const char *entrada;
        const char *fator; // expected item value over the order line's value
    } casos[] = {{"10", "1"}, {"5", "0.5"}, {"2.5", "0.25"}};
    for (const auto &c : casos) {
        const QVariantMap linha = linhaPedido(c.entrada);
        const auto r = kv::GeraItensDoPedido({linha}, 500, 10, 20);
        ASSERT_TRUE(r.erro.isEmpty());
        ASSERT_EQ(r.itens.size(), 1u) << c.entrada;
        const QVariantMap &i = r.itens[0];
        EXPECT_EQ(kv::ValorColuna(i, "nfiqtde"), d(c.entrada));
        EXPECT_EQ(i.value("nfippcod").toInt(), 500);
        EXPECT_EQ(i.value("nfinfempparcod").toInt(), 10);
        EXPECT_EQ(i.value("nfinfparcod").toInt(), 20);
        // Generation leaves spread expenses at zero. They come only from `RateiaDespesasItens`.
        EXPECT_EQ(kv::ValorColuna(i, "nfivdesprat"), Decimal());
        const QStringList pcis = {"pciprcompra", "pci_custo_frete", "pci_valor_seguro", "pci_valor_vbcicms",
                                  "pci_valor_voutros", "pci_valor_vbcicmsret", "pci_subtrib_subtrib",
                                  "pci_valor_vdesc", "pci_custo_outras_desp", "pci_custo_vipi",
                                  "pci_custoadic_desp_fin"};
        // Each prorated column must equal the order column times the share. With these amounts,
        // for example 600 × 0.25 = 150, no rounding comes into play.
        for (int k = 0; k < pcis.size(); ++k)
            EXPECT_EQ(kv::ValorColuna(i, prorateadas[k]), kv::ValorColuna(linha, pcis[k]).multiply(d(c.fator)))
                << prorateadas[k] << " at " << c.entrada;
        // The ICMS rate, vendor rate and IVA percentage are copied unchanged.
        EXPECT_EQ(kv::ValorColuna(i, "nfialiqicms"), d("18"));
        EXPECT_EQ(kv::ValorColuna(i, "nfivendor"), d("1.5"));
        EXPECT_EQ(kv::ValorColuna(i, "nfigtaliqiva"), d("40"));
        // Percentages of bonus and of base reduction are rates: the share
        // received does not change them.
        EXPECT_EQ(kv::ValorColuna(i, "nfipercbonpr"), d("2")) << c.entrada;
        EXPECT_EQ(kv::ValorColuna(i, "nfipercbonfi"), d("1.5")) << c.entrada;
        EXPECT_EQ(kv::ValorColuna(i, "nfigtpercrbcicms"), d("33.33")) << c.entrada;
        EXPECT_EQ(kv::ValorColuna(i, "nfigtpercrbcicmsret"), d("20")) << c.entrada;
        // Codes stay text, so the leading zero of "010" is kept.
        EXPECT_EQ(i.value("nfigtcst").toString(), "010");
        EXPECT_EQ(i.value("nfipis_cst").toString(), "50");
    }
}

TEST(EntradaPedidoItens, AShareOfTheOrderIsInCentsAndTheHeaderSpreadAddsUpOverTheLines)
{
    // One of seven received on three lines: 600.00 / 7 is 85.71, as the
    // supplier's invoice line carries it, and the header is the sum of such
    // lines.
    const std::vector<QVariantMap> linhas(3, linhaPedido("1", "7"));
    const auto r = kv::GeraItensDoPedido(linhas, 500, 10, 20);
    ASSERT_EQ(r.itens.size(), 3u);
    // Every prorated column comes out with at most two decimals.
    for (const char *coluna : prorateadas) {
        const Decimal valor = kv::ValorColuna(r.itens[0], coluna);
        EXPECT_EQ(valor, valor.round(2)) << coluna;
    }
    // 600 / 7 = 85.714… gives 85.71, and the discount 6 / 7 = 0.857… gives 0.86.
    EXPECT_EQ(kv::ValorColuna(r.itens[0], "nfivt"), d("85.71"));
    EXPECT_EQ(kv::ValorColuna(r.itens[0], "nfivdesc"), d("0.86"));
    const kv::TotaisNotaPedido t = kv::TotalizaNota(r.itens);
    // 3 × 85.71 = 257.13, not 3 × 600 / 7 = 257.14. The accounting total is built the same way:
    // 85.71 + 4.29 freight + 0.43 insurance + 2.57 + 8.57 IPI + 0.57 other - 0.86 discount =
    // 101.28 per line, and × 3 = 303.84.
    EXPECT_EQ(t.nfvp, d("257.13"));
    EXPECT_EQ(t.nfvc, d("303.84"));

    // The header's freight of 10.00 over three equal lines: the cent left over
    // goes to one of them.
    std::vector<QVariantMap> itens = r.itens;
    // Freight 10 over three equal values is 3.333… each. Rounded, that makes 9.99, so the missing
    // cent goes to the first item (3.34). Other expenses 0.02 give 0.01 each, or 0.03, so the
    // extra cent comes off the first item (0).
    kv::RateiaDespesasItens(itens, {{"nfvp", t.nfvp.toVariant()}, {"nfvf", v("10")}, {"nfvodesp", v("0.02")}},
                            Decimal());
    QStringList fretes, despesas;
    for (const QVariantMap &i : itens) {
        fretes << kv::ValorColuna(i, "nfi_frete").toString();
        despesas << kv::ValorColuna(i, "nfivdesprat").toString();
    }
    EXPECT_EQ(fretes.join(u' '), "3.34 3.33 3.33");
    EXPECT_EQ(despesas.join(u' '), "0 0.01 0.01");
}

// Both a zero received quantity and an empty one give no item. With no item at all, `nenhum` is
// set.
TEST(EntradaPedidoItens, LinesWithoutReceivedQuantityGiveNoItemAndTheCalculationRepeats)
{
    const auto nada = kv::GeraItensDoPedido({linhaPedido("0"), linhaPedido("")}, 500, 10, 20);
    EXPECT_TRUE(nada.nenhum);
    EXPECT_TRUE(nada.itens.empty());

    const std::vector<QVariantMap> linhas = {linhaPedido("4"), linhaPedido("0"), linhaPedido("10")};
    const auto a = kv::GeraItensDoPedido(linhas, 500, 10, 20);
    // Two runs over the same lines give equal items, so the calculation keeps nothing from earlier
    // calls. The line with 0 received is skipped, so 3 lines give 2 items.
    const auto b = kv::GeraItensDoPedido(linhas, 500, 10, 20);
    ASSERT_EQ(a.itens.size(), 2u);
    EXPECT_EQ(a.itens, b.itens);
}

TEST(EntradaPedidoItens, ALineReceivedWithoutOrderedQuantityRefusesTheCalculation)
{
    // One line received without an ordered quantity discards the items of the valid line too. The
    // error names product and order, and `nenhum` stays false.
    const auto r = kv::GeraItensDoPedido({linhaPedido("5"), linhaPedido("2", "0")}, 500, 10, 20);
    EXPECT_TRUE(r.itens.empty());
    EXPECT_FALSE(r.nenhum);
    EXPECT_EQ(r.erro, "O produto 1 do pedido 500 tem quantidade de entrada mas não tem quantidade pedida. "
                      "Corrija o pedido antes de calcular a nota.");
}

TEST(EntradaPedidoItens, HeaderTotalsAddTheItemsAndTheIcmsOfEachItemRounded)
{
    // Three items of base 0.25 at 18 %: each ICMS 0.045 rounds to 0.04
    // (halves to even), 0.12 in all; the ICMS of the summed base would be
    // 0.135, 0.14.
    std::vector<QVariantMap> itens(3, QVariantMap{{"nfivbcicms", v("0.25")}, {"nfialiqicms", v("18")},
                                                  {"nfivt", v("10")}, {"nfi_frete", v("1")}, {"nfi_seguro", v("0.5")},
                                                  {"nfivret", v("2")}, {"nfivipi", v("1")}, {"nfivodesp", v("0.3")},
                                                  {"nfivdesc", v("0.8")}, {"nfivbcicmsret", v("3")}});
    // The other totals are plain sums: bases 3 × 0.25 = 0.75, substitution base 3 × 3 = 9,
    // discount 3 × 0.8 = 2.4. The accounting total is 10 + 1 + 0.5 + 2 + 1 + 0.3 - 0.8 = 14 per
    // item, and × 3 = 42.
    const kv::TotaisNotaPedido t = kv::TotalizaNota(itens);
    EXPECT_EQ(t.nfvicms, d("0.12"));
    EXPECT_EQ(t.nfbcicms, d("0.75"));
    EXPECT_EQ(t.nfvp, d("30"));
    EXPECT_EQ(t.nfbcicmssub, d("9"));
    EXPECT_EQ(t.nfvodesc, d("2.4"));
    EXPECT_EQ(t.nfvc, d("42"));

    // The save's checks accept the header the totals built.
    QVariantMap cab = t.colunas();
    QStringList mensagens;
    // The first callback asks a question and returns the answer, here always No. The second shows
    // a warning. Both record their text.
    const kv::DialogoConferencia dlg{[&](const QString &m) { mensagens << m; return false; },
                                     [&](const QString &m) { mensagens << m; }};
    EXPECT_TRUE(kv::ConfereTotalProdutos(cab, itens, dlg));
    EXPECT_TRUE(kv::ConfereTotaisItens(cab, itens, false, dlg));
    EXPECT_TRUE(kv::ConfereQuadroImposto(cab, "CO", false, dlg));
    EXPECT_TRUE(mensagens.isEmpty());

    // A typed ICMS of the summed base is refused, or asked when allowed.
    cab.insert("nfvicms", v("0.14"));
    // A typed 0.14 is refused with one warning. The header value is printed with '.' and the
    // items' total with ','.
    EXPECT_FALSE(kv::ConfereTotaisItens(cab, itens, false, dlg));
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Os Valores do ICMS não conferem.\n- Valor lançado no cabeçalho : 0.14\n"
                                        "- Total lançado nos itens    : 0,12\n1 - Confira"));
    // With the last flag true, the difference is asked about instead. The answer is No, so the
    // check still fails.
    EXPECT_FALSE(kv::ConfereTotaisItens(cab, itens, true, dlg));
    EXPECT_TRUE(mensagens[1].contains("Deseja lançar assim mesmo?"));
}

TEST(EntradaPedidoItens, ExpensesAreSpreadByValueAndTheSaveChecksStopOnDifferences)
{
    std::vector<QVariantMap> itens = {{{"nfivt", v("30")}}, {{"nfivt", v("10")}}};
    QVariantMap cab{{"nfvp", v("40")}, {"nfvf", v("8")}, {"nfvs", v("4")}, {"nfvodesp", v("2")}};
    // 30 of 40 is three quarters. The item gets freight 6 of 8, and the 10 line gets insurance 1
    // of 4. The spread expense of 3 matches three quarters of the header's 2 plus the 2 passed.
    kv::RateiaDespesasItens(itens, cab, d("2"));
    EXPECT_EQ(kv::ValorColuna(itens[0], "nfi_frete"), d("6"));
    EXPECT_EQ(kv::ValorColuna(itens[1], "nfi_seguro"), d("1"));
    EXPECT_EQ(kv::ValorColuna(itens[0], "nfivdesprat"), d("3"));

    // A zero product total spreads nothing and resets the items' earlier spread values to zero.
    cab.insert("nfvp", v("0"));
    kv::RateiaDespesasItens(itens, cab, d("2"));
    EXPECT_EQ(kv::ValorColuna(itens[0], "nfi_frete"), Decimal());
    EXPECT_EQ(kv::ValorColuna(itens[1], "nfivdesprat"), Decimal());

    QStringList avisos;
    // Every question is answered Yes, and warnings are collected.
    const kv::DialogoConferencia dlg{[](const QString &) { return true; }, [&](const QString &m) { avisos << m; }};
    // The header's 0 against the items' 40 gives a warning and a refusal.
    EXPECT_FALSE(kv::ConfereTotalProdutos(cab, itens, dlg));
    EXPECT_EQ(avisos.last(), "O Valor Total do produto não confere.\n- Valor lançado no cabeçalho : 0,00\n"
                             "- Total lançado nos itens    : 40,00");
    itens[0].insert("nfivdespnrat", v("1"));
    // The items' unspread expenses of 1 do not match the 1.5 given. With 1 and a spread amount of
    // 5 the check passes, but a spread amount with no items is refused.
    EXPECT_FALSE(kv::ConfereDespesasNaoRateadas(itens, d("1.5"), Decimal(), dlg));
    EXPECT_EQ(avisos.last(), "Erro no lançamento das despesas não rateadas.");
    EXPECT_TRUE(kv::ConfereDespesasNaoRateadas(itens, d("1"), d("5"), dlg));
    EXPECT_FALSE(kv::ConfereDespesasNaoRateadas({}, Decimal(), d("5"), dlg));
    EXPECT_EQ(avisos.last(), "É necessário itens para se lançar despesas rateadas!");

    // Products 100 plus IPI 10 make 110 against an accounting value of 100. Only the call with
    // "CO" and the flag false refuses it.
    const QVariantMap quadro{{"nfvp", v("100")}, {"nfvipi", v("10")}, {"nfvc", v("100")}};
    EXPECT_FALSE(kv::ConfereQuadroImposto(quadro, "CO", false, dlg));
    EXPECT_EQ(avisos.last(), "O quadro:\"Cálculo do Imposto\" não está totalizado corretamente.\n"
                             "Valor calculado no quadro : 110.00?Valor contábil lançado : 100.00");
    EXPECT_TRUE(kv::ConfereQuadroImposto(quadro, "AJ", false, dlg));
    EXPECT_TRUE(kv::ConfereQuadroImposto(quadro, "CO", true, dlg));
}

// --- instalments

std::vector<kv::ParcelaPlano> plano()
{
    // Order plan of 600 and 400 out of an accounting total of 1000, due 15/07 and 14/08,
    // collection type 2, with 60 and 40 in the last field.
    return {{1, d("600"), QDate(2026, 7, 15), 2, 30, d("60")}, {2, d("400"), QDate(2026, 8, 14), 2, 60, d("40")}};
}

TEST(EntradaPedidoParcelas, ThePlanIsScaledByTheEntryTotalOverTheOrderAccountingTotal)
{
    // When the entry total equals the order total, the plan comes back unchanged.
    auto r = kv::GeraParcelasDoPedido(plano(), d("1000"), d("1000"), 500);
    ASSERT_TRUE(r.parcelas);
    ASSERT_EQ(r.parcelas->size(), 2u);
    EXPECT_EQ((*r.parcelas)[0].valor, d("600"));
    EXPECT_EQ((*r.parcelas)[1].valor, d("400"));
    EXPECT_EQ((*r.parcelas)[1].vencimento, QDate(2026, 8, 14));
    EXPECT_EQ((*r.parcelas)[1].cobranca, 2);

    // 250 of 1000 is a quarter, so 600 becomes 150.
    r = kv::GeraParcelasDoPedido(plano(), d("250"), d("1000"), 500);
    EXPECT_EQ((*r.parcelas)[0].valor, d("150"));

    // A third received: 200,00 and 133,33 (not 133,3333...), to the cent of
    // the entry's total; an eleventh of 1.000,00 splits as 54,55 + 36,36, and
    // the cent the rounding leaves goes to the first.
    const struct {
        const char *total, *primeira, *segunda;
    } casos[] = {{"333.3333333333", "200.00", "133.33"}, {"90.9090909091", "54.55", "36.36"},
                 {"100.007", "60.01", "40.00"}};
    for (const auto &caso : casos) {
        r = kv::GeraParcelasDoPedido(plano(), d(caso.total), d("1000"), 500);
        EXPECT_EQ((*r.parcelas)[0].valor, d(caso.primeira)) << caso.total;
        EXPECT_EQ((*r.parcelas)[1].valor, d(caso.segunda)) << caso.total;
    }

    // An empty plan gives no instalments. A zero order total gives none either, plus an error
    // naming the order.
    EXPECT_FALSE(kv::GeraParcelasDoPedido({}, d("250"), d("1000"), 500).parcelas);
    r = kv::GeraParcelasDoPedido(plano(), d("250"), Decimal(), 500);
    EXPECT_FALSE(r.parcelas);
    EXPECT_EQ(r.erro, "O pedido 500 não tem o valor contábil total: as parcelas não podem ser calculadas a partir "
                      "do pedido.");
}

TEST(EntradaPedidoParcelas, TheInstalmentsAreCheckedAgainstTheTotalAndTheOrderPlan)
{
    const QDate emissao(2026, 6, 15);
    std::vector<kv::ParcelaNota> parcelas = {{1, d("600"), QDate(2026, 7, 15), 2}, {2, d("400"), QDate(2026, 8, 14), 2}};
    // The total is compared at the cent: 1000.004 matches the instalments' 1000, but 1000.01 does
    // not.
    EXPECT_EQ(kv::ConfereTotalParcelas(parcelas, d("1000.004")), QString());
    EXPECT_EQ(kv::ConfereTotalParcelas(parcelas, d("1000.01")),
              "O valor total das parcelas não confere com o valor total da nota fiscal.");

    QStringList perguntas, avisos;
    bool resposta = true;
    // Answers to questions follow `resposta`, which the test switches between cases.
    const kv::DialogoConferencia dlg{[&](const QString &m) { perguntas << m; return resposta; },
                                     [&](const QString &m) { avisos << m; }};
    // Matching count and dates ask nothing.
    EXPECT_TRUE(kv::ConfereParcelasPedido(plano(), parcelas, emissao, dlg));
    EXPECT_TRUE(perguntas.isEmpty());

    // Fewer instalments than the plan is refused with a warning, without asking.
    EXPECT_FALSE(kv::ConfereParcelasPedido(plano(), {parcelas[0]}, emissao, dlg));
    EXPECT_EQ(avisos.last(), "As condições de pagamento estão incompletas.");

    // More instalments than the plan is asked about. With No it is refused.
    auto tres = parcelas;
    tres.push_back({3, d("1"), QDate(2026, 9, 1), 2});
    resposta = false;
    EXPECT_FALSE(kv::ConfereParcelasPedido(plano(), tres, emissao, dlg));
    EXPECT_EQ(perguntas.last(), "As condições de pagamento não estão de acordo com o que foi negociado no pedido.\n"
                                "No pedido têm-se: 2 parcela(s) Na nota :3 parcela(s)\n Deseja continuar mesmo assim?");

    // Due dates compared pair by pair: each differing one asks; No stops.
    auto datas = parcelas;
    datas[0].vencimento = QDate(2026, 7, 16);
    datas[1].vencimento = QDate(2026, 8, 15);
    perguntas.clear();
    resposta = true;
    // Each differing due date asks separately, showing the date as dd/MM/yyyy. With all answered
    // Yes the check passes.
    EXPECT_TRUE(kv::ConfereParcelasPedido(plano(), datas, emissao, dlg));
    EXPECT_EQ(perguntas, QStringList({"Esta data de vencimento: 16/07/2026 não confere com a negociação do pedido. "
                                      "Deseja continuar mesmo assim?",
                                      "Esta data de vencimento: 15/08/2026 não confere com a negociação do pedido. "
                                      "Deseja continuar mesmo assim?"}));
    resposta = false;
    EXPECT_FALSE(kv::ConfereParcelasPedido(plano(), datas, emissao, dlg));

    // Plan percentage per instalment code. 1000 × 60 % = 600 and 1000 × 40 % = 400 match.
    const auto perc = [](int cod) { return cod == 1 ? d("60") : d("40"); };
    const QString fora = QStringLiteral("Valor da parcela não confere com o valor estabelecido no pedido.");
    EXPECT_EQ(kv::ConfereValorParcelas(parcelas, d("1000"), perc, Decimal()), QString());
    auto umCentavo = parcelas;
    umCentavo[1].valor = d("400.01");
    // 400.01 is one cent off and is refused, unless the tolerance passed is 0.01.
    EXPECT_EQ(kv::ConfereValorParcelas(umCentavo, d("1000"), perc, Decimal()), fora);
    EXPECT_EQ(kv::ConfereValorParcelas(umCentavo, d("1000"), perc, d("0.01")), QString());
}

TEST(EntradaPedidoParcelas, PayableInstalmentsWithDelayDaysAndTheVendorAmount)
{
    const std::vector<kv::ParcelaNota> duas = {{1, d("600"), QDate(2026, 7, 15), 2},
                                                {2, d("400"), QDate(2026, 8, 14), 3}};
    // Each row reads number, status, due date, original due date, value, the number of the row it
    // extends, and the document.
    auto linha = [](const kv::ParcelaPagarPedido &pp) {
        const kv::ParcelaPagar &p = pp.parcela;
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
            .arg(p.numero)
            .arg(p.situacao, p.vencimento.toString("dd/MM"), p.vencimentoOriginal.toString("dd/MM"),
                 p.valor.toString(2), p.prorrogada ? QString::number(*p.prorrogada) : QStringLiteral("-"),
                 pp.notaDocumento.isEmpty() ? QStringLiteral("-") : pp.notaDocumento);
    };
    QStringList atraso;
    // With 2 delay days, each instalment becomes a D row at the original date and an E row two
    // days later that points back to the D row. Only E rows get a document, numbered invoice-row
    // (4711-2).
    for (const auto &p : kv::ParcelasPagarEntrada(duas, Decimal(), 2, 4711))
        atraso << linha(p);
    EXPECT_EQ(atraso, QStringList({"1 D 15/07 15/07 600.00 - -", "2 E 17/07 15/07 600.00 1 4711-2",
                                   "3 D 14/08 14/08 400.00 - -", "4 E 16/08 14/08 400.00 3 4711-4"}));
    QStringList semAtraso;
    // Without delay there is one E row per instalment, each with its document.
    for (const auto &p : kv::ParcelasPagarEntrada(duas, Decimal(), 0, 4711))
        semAtraso << linha(p);
    EXPECT_EQ(semAtraso, QStringList({"1 E 15/07 15/07 600.00 - 4711-1", "2 E 14/08 14/08 400.00 - 4711-2"}));

    const std::vector<kv::ParcelaNota> tres = {{1, d("10"), QDate(2026, 7, 1), 1},
                                                {2, d("10"), QDate(2026, 8, 1), 1},
                                                {3, d("10"), QDate(2026, 9, 1), 1}};
    // The 100 passed is split equally and added: 10 + 33.333… each. Rounded, that is 43.33 three
    // times, and the leftover cent goes to the first (43.34).
    const auto p = kv::ParcelasPagarEntrada(tres, d("100"), 0, 1);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].parcela.valor, d("43.34"));
    EXPECT_EQ(p[1].parcela.valor, d("43.33"));
    EXPECT_EQ(p[2].parcela.valor, d("43.33"));

    // 2 % of 500 = 10. The second item has no vendor rate and adds nothing.
    EXPECT_EQ(kv::VendorItens({{{"nfivendor", v("2")}, {"nfivt", v("500")}}, {{"nfivt", v("100")}}}), d("10"));
}

// --- lots

TEST(EntradaPedidoLotes, UsesMustAddUpToTheItemQuantity)
{
    const QVariantMap item{{"nfipprocod", 1}, {"nfipuvessegcod", 11}, {"nfiqtde", v("10")}};
    // A product with no lot uses is not checked.
    const QVariantMap semUso{{"nfipprocod", 2}, {"nfipuvessegcod", 21}, {"nfiqtde", v("3")}};
    kv::LotesEntradaPedido l;
    // Lot fields: id 0 for a lot not yet stored, number, product 1, company 10, classification and
    // validity.
    l.Registra({0, "A1", 1, 10, "", QDate(2027, 1, 1)});
    l.Registra({0, "A2", 1, 10, "", QDate(2027, 2, 1)});
    // Records a use as lot, product, packaging, multiplier and quantity. 6 + 4 makes the item's
    // 10.
    l.GravaUso(l.Lotes[0], 1, 11, 6, 6);
    l.GravaUso(l.Lotes[1], 1, 11, 6, 4);
    EXPECT_EQ(kv::ConfereLotesItens({item, semUso}, l.Usos), QString());
    // A use with the same lot, product and packaging replaces the earlier 4 with 3, so the lots
    // add up to 9 against 10.
    l.GravaUso(l.Lotes[1], 1, 11, 6, 3); // typed again: replaces
    EXPECT_EQ(l.Usos.size(), 2u);
    EXPECT_EQ(kv::ConfereLotesItens({item, semUso}, l.Usos),
              " A quantitdade do produto não está igual às somas das quantidades dos lotes. \n Produto : 1\n"
              " Quantidade calculada nos lotes  : 9\n Quantidade no item : 10");
}

TEST(EntradaPedidoLotes, ALotIsReusedRenamedAndRemovedWithItsLastUse)
{
    kv::LotesEntradaPedido l;
    // Known in the database for the product: taken into the entry once.
    const kv::LoteEntrada guardado{44, "G1", 1, 10, "A", QDate(2027, 3, 1)};
    // Given the stored lot, `Localiza` takes it into the entry with its id, 44. A later lookup
    // without stored data finds the same entry, still only once.
    const kv::LoteEntrada *g = l.Localiza("G1", 1, 10, guardado);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->id, 44);
    EXPECT_EQ(l.Localiza("G1", 1, 10, std::nullopt)->id, 44);
    EXPECT_EQ(l.Lotes.size(), 1u);
    // An unknown lot with nothing stored gives a null pointer, and nothing is added.
    EXPECT_EQ(l.Localiza("N1", 1, 10, std::nullopt), nullptr);

    l.Registra({0, "N1", 1, 10, "B", QDate(2027, 4, 1)});
    l.GravaUso(l.Lotes[1], 1, 11, 6, 2);
    l.GravaUso(l.Lotes[1], 1, 12, 1, 5);
    // Renaming carries the new number, classification and validity onto every use of the lot.
    l.Renomeia("N1", {0, "N2", 1, 10, "C", QDate(2027, 5, 1)});
    EXPECT_EQ(l.Lotes[1].numero, "N2");
    for (const auto &u : l.Usos) {
        EXPECT_EQ(u.numero, "N2");
        EXPECT_EQ(u.classificacao, "C");
        EXPECT_EQ(u.validade, QDate(2027, 5, 1));
    }
    // Removing one of N2's two uses keeps the lot. Removing the last one drops it. G1, which never
    // had a use, stays.
    l.RemoveUso(1, 11, "N2");
    EXPECT_EQ(l.Lotes.size(), 2u);
    l.RemoveUso(1, 12, "N2");
    EXPECT_EQ(l.Lotes.size(), 1u);
    EXPECT_TRUE(l.Usos.empty());
}

struct LotesGravados : ::testing::Test, kv::test::BancoEntrada {
    LotesGravados()
    {
        // VELHO has stock 5 in company 10, and OUTRA exists only in company 11, with 7.
        tdb.exec("insert into par (parcod, pardes, parsit) values (11, 'FILIAL', 'A');"
                 "insert into lote (ltid, ltnumero, ltprocod, ltempparcod, ltestoque, ltqtdeentrada) values "
                 "(900, 'VELHO', 1, 10, 5, 5), (902, 'OUTRA', 1, 11, 7, 7)");
    }
    QString lotes()
    {
        // Each lot as number:company:stock/entry quantity.
        return noBanco("select string_agg(ltnumero || ':' || ltempparcod || ':' || ltestoque || '/' || ltqtdeentrada, "
                       "' ' order by ltnumero, ltempparcod) from lote");
    }
    QString usos()
    {
        // Uses joined to their lot by number, product and company. The last field checks that the
        // use's lot id is that row's id.
        return noBanco("select string_agg(nfilotenfcod || ' ' || nfiltnumero || ' ' || nfiltuvessegcod || ' x' || "
                       "nfiltqtde || ' ' || (nfiltid = ltid), ', ' order by nfilotenfcod, nfiltnumero, nfiltuvessegcod) "
                       "from nfilote join lote on ltnumero = nfiltnumero and ltprocod = nfiltprocod and "
                       "ltempparcod = nfiltnfempparcod");
    }
};

TEST_F(LotesGravados, StoredLotsGrowNewOnesAreRegisteredOncePerProductAndCompany)
{
    kv::LotesEntradaPedido l;
    l.Localiza("VELHO", 1, 10, kv::LoteEntrada{900, "VELHO", 1, 10, "", QDate()});
    // 'OUTRA' is known only in company 11: a new lot here.
    l.Registra({0, "OUTRA", 1, 10, "B", QDate(2027, 1, 1)});
    // Stock grows by quantity × multiplier. VELHO goes 5 + 2 × 6 = 17. The new OUTRA in company 10
    // gets 1 × 6 + 4 × 1 = 10.
    l.GravaUso(l.Lotes[0], 1, 11, 6, 2);
    l.GravaUso(l.Lotes[1], 1, 11, 6, 1);
    l.GravaUso(l.Lotes[1], 1, 12, 1, 4);
    // `GravaLotes` writes inside the caller's transaction.
    db.StartTransaction();
    kv::GravaLotes(l, {123, 20, 10, 77, "1"});
    db.Commit();
    // OUTRA in company 11 keeps its 7/7.
    EXPECT_EQ(lotes(), "OUTRA:10:10/10 OUTRA:11:7/7 VELHO:10:17/17");
    EXPECT_EQ(usos(), "77 OUTRA 11 x1 true, 77 OUTRA 12 x4 true, 77 VELHO 11 x2 true");
}

TEST_F(LotesGravados, TwoWorkstationsRegisteringTheSameNewLotAtOnceShareOneRow)
{
    // Workstation B writes the lots of its entry (code 78) bringing the new
    // lot 'NOVO' and holds the company's lot lock when A does the same.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    // B takes the advisory lock keyed on 'lote' and company 10, then inserts NOVO as lot 950 with
    // 6 in stock, all uncommitted.
    estacaoB.Execute(QStringLiteral("select pg_advisory_xact_lock(hashtext('lote'), 10)"));
    estacaoB.Execute(QStringLiteral(
        "insert into lote (ltid, ltnumero, ltprocod, ltempparcod, ltestoque, ltqtdeentrada) values (950, 'NOVO', 1, "
        "10, 6, 6); insert into nfilote (nfiltnfnum, nfiltnfserie, nfiltnfparcod, nfiltnfempparcod, nfiltprocod, "
        "nfiltuvessegcod, nfiltuvemult, nfiltid, nfiltnumero, nfiltqtde, nfilotenfcod) values (124, '1', 20, 10, 1, "
        "11, 6, 950, 'NOVO', 1, 78)"));

    kv::LotesEntradaPedido l;
    l.Registra({0, "NOVO", 1, 10, "", QDate(2027, 1, 1)});
    l.GravaUso(l.Lotes[0], 1, 11, 6, 2);
    // Commits B only once A is seen waiting on a lock, so A's write really runs after B's insert.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    db.StartTransaction();
    // A waits for B's commit, then finds NOVO and adds to it instead of inserting a second row.
    kv::GravaLotes(l, {123, 20, 10, 77, "1"});
    db.Commit();
    terminaB.join();
    // One row, id 950: B's 6 plus A's 2 × 6 = 12 gives 18.
    EXPECT_EQ(noBanco("select count(*) || ' ' || min(ltid) || ' ' || min(ltestoque) from lote where ltnumero = 'NOVO'"),
              "1 950 18");
    // The uses of both entries point to lot 950.
    EXPECT_EQ(usos(), "77 NOVO 11 x2 true, 78 NOVO 11 x1 true");
}

} // namespace

namespace {

struct PagarPedido : ::testing::Test, kv::test::BancoEntrada {
    // Creates a sequence and collection type 2 for the payable write.
    PagarPedido() { tdb.exec("create sequence seq_cpr10; insert into tc (tccod, tcdes) values (2, 'DEPOSITO')"); }
};

TEST_F(PagarPedido, TwoInstalmentsWithDelayDaysWriteTheProroguedPatternAndNumberedDocuments)
{
    kv::DadosPagarEntrada dados;
    dados.empresa = 10;
    dados.parceiro = 20;
    dados.numero = 4711;
    dados.serie = "1";
    dados.emissao = QDateTime(QDate(2026, 6, 10), QTime(0, 0));
    dados.lancamento = QDateTime(QDate(2026, 6, 15), QTime(10, 30));
    dados.conta = 2;
    dados.centroCusto = 5;
    dados.momento = QDateTime(QDate(2026, 6, 15), QTime(10, 31));
    dados.funcionario = 101;
    db.StartTransaction();
    // Takes the instalments, an extra 10, 2 delay days and the entry data, and returns the new
    // title's code.
    const int titulo = kv::LancaPagarEntradaPedido({{1, d("600"), QDate(2026, 7, 15), 2}, {2, d("400"), QDate(2026, 8, 14), 2}},
                                                   d("10"), 2, dados);
    db.Commit();
    // The title total is 600 + 400 + 10 = 1010.
    EXPECT_EQ(noBanco(QStringLiteral("select cprtipo || ' ' || cprmodg || ' ' || cprvt::numeric(10,2) || ' ' || "
                                     "cprdocnum || '/' || cprdocserie || ' ' || cpr_notafiscal || ' ' || cprobs from cpr "
                                     "where cprcod = %1 and cprempparcod = 10").arg(titulo)),
              "CPF NF 1010.00 4711/1 4711 Referente a entrada de Mercadoria");
    // The extra 10 is split equally, 5 per instalment, whatever their values. The rows follow the
    // same D/E delay pattern, and each E row's reference points to its D row.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(cprpgcod || cprpgsta || ' ' || to_char(cprpgdvenc, 'DD/MM') || ' ' "
                                     "|| to_char(cprpgdvenco, 'DD/MM') || ' ' || cprpgv::numeric(10,2) || ' ' || "
                                     "coalesce(cprpgcodo::text, '-'), ', ' order by cprpgcod) from cprpg where "
                                     "cprpgcprcod = %1").arg(titulo)),
              "1D 15/07 15/07 605.00 -, 2E 17/07 15/07 605.00 1, 3D 14/08 14/08 405.00 -, 4E 16/08 14/08 405.00 3");
    // Only E rows get documents. Each document is due on the original date (15/07), not the
    // extended one.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(cdecprpgcod || ' ' || doc_notafiscal || ' ' || docsta || ' ' || "
                                     "to_char(docdvenc, 'DD/MM') || ' ' || docv::numeric(10,2), ', ' order by cdecprpgcod) "
                                     "from cde join doc on doccod = cdedoccod where cdecprpgcprcod = %1").arg(titulo)),
              "2 4711-2 LA 15/07 605.00, 4 4711-4 LA 14/08 405.00");
}

} // namespace
