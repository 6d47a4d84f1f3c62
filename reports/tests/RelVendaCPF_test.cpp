// Sales to individuals with ICMS debit and credit: the statement's
// selection (individuals only, the tax-number filter, the period), the
// debit and credit of each item against the product's latest purchase
// (whole purchase quantities, zero divisors), the invoice footers and grand
// totals of both layouts, the page breaks, and one run of the screen into
// a PDF.
#include "reports/RegistroRelatorios.h"
#include "reports/RelVendaCPF.h"
#include "reports/TFrmRelEst.h"
#include "reports/TFrmRelVenCPF.h"
#include "reports/tests/ApoioDesenho.h"

#include "core/tests/ApoioTelas.h"
#include "logistics/maps/DesenhoRave.h"
#include "platform/db/TField.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;
using kv::test::Procura;
using kv::test::TextoDesenhado;

// Partners 7 and 8 are individuals; 9 a company (14 digits), 10 a tax
// number of 12 characters. Products 1 and 2 were bought twice (the latest
// purchase counts), 3 never. Invoice 500 sells product 1 to 7, 501 products
// 2 and 3 to 8, 502 and 503 product 1 to 10 and 9.
void vendasCPF(const kv::test::TestDatabase &tdb)
{
    // Company 1 comes first; the partners, operations, products, the purchases from partner 50 and
    // the sales below refer to it.
    tdb.exec(kv::test::EmpresaDesenho());
    // Purchase 899 (December) and purchase 900 (January) both carry product 1, and 900 also
    // carries product 2. Only 900 is the latest purchase, so it sets the credit. nfpvcarcod 33 and
    // 34 are the values the synthetic line prints beside each sale's number.
    tdb.exec(
        "insert into par (parcod, pardes, parcnpjcpf) values (7, 'JOAO DA SILVA', '12345678901'), "
        "(8, 'MARIA SOUZA', '98765432100'), (9, 'ACME LTDA', '11222333000181'), (10, 'DOZE CARACTERES', "
        "'123456789012'), (50, 'FORNECEDOR', '55666777000199');"
        "insert into cli (cliparcod) values (7), (8), (9), (10);"
        "insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
        "(5, 1, 'VENDA', 'VE', 'S', 'NF', 'GC'), (6, 1, 'COMPRA', 'CO', 'E', 'NF', 'GC');"
        "insert into marcas (marcascod, marcasdes) values (1, 'MARCA');"
        "insert into sseg (ssegcod, ssegdes) values (1, 'CX');"
        "insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'FEIJAO'), (3, 'MILHO');"
        "insert into pro (procod, prodes, prosegcod, promarcascod, prossegcod) values "
        "(1, 'ARROZ', 1, 1, 1), (2, 'FEIJAO', 2, 1, 1), (3, 'MILHO', 3, 1, 1);"
        "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdemi, nfdlan, nfvc, "
        "nfbcicms, nfvicms, nfpvcarcod) values "
        "(1, 1, 50, 899, '1', 'FT', 6, date '2025-12-01', date '2025-12-01', 500, 500, 60, null), "
        "(2, 1, 50, 900, '1', 'FT', 6, date '2026-01-10', date '2026-01-10', 187, 170, 24.6, null), "
        "(3, 1, 7, 500, '1', 'FT', 5, date '2026-02-01', date '2026-02-01', 55, 50, 6, 33), "
        "(4, 1, 8, 501, '1', 'FT', 5, date '2026-02-02', date '2026-02-02', 60, 50, 8.4, 33), "
        "(5, 1, 10, 502, '1', 'FT', 5, date '2026-02-03', date '2026-02-03', 10, 10, 1.2, 34), "
        "(6, 1, 9, 503, '1', 'FT', 5, date '2026-02-03', date '2026-02-03', 10, 10, 1.2, 34);"
        "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfnum, nfinfserie, nfinfparcod, nfinfempparcod, "
        "nfipprocod, nfiqtde, nfivt, nfialiqicms, nfivbcicms) values "
        "(1, 1, 1, 899, '1', 50, 1, 1, 10, 500, 12, 500), "
        "(2, 1, 1, 900, '1', 50, 1, 1, 2.5, 110, 12, 100), "
        "(2, 2, 1, 900, '1', 50, 1, 2, 3.5, 77, 18, 70), "
        "(3, 1, 1, 500, '1', 7, 1, 1, 1, 55, 12, 50), "
        "(4, 2, 1, 501, '1', 8, 1, 2, 2, 50, 18, 40), "
        "(4, 3, 1, 501, '1', 8, 1, 3, 1, 10, 12, 10), "
        "(5, 1, 1, 502, '1', 10, 1, 1, 1, 10, 12, 10), "
        "(6, 1, 1, 503, '1', 9, 1, 1, 1, 10, 12, 10);");
}

// The constructor loads the fixture, makes company 1 current and binds the query to the test
// database; abre, desenha and notas then work on that one query in that order.
struct RelVendaCPFTest : ::testing::Test, kv::test::BancoDeTela {
    TQuery saida;

    RelVendaCPFTest()
    {
        vendasCPF(tdb);
        CodigoEmpresa = 1;
        saida.SetDatabase(vuzov);
    }
    ~RelVendaCPFTest() override { CodigoEmpresa = 0; }

    void abre(kv::FiltroVendaCPF filtro)
    {
        // A filter that leaves the company at 0 is read as company 1, so the cases only state the
        // company when it differs.
        if (filtro.empresa == 0)
            filtro.empresa = 1;
        // The filter's SQL and its parameters are applied to the query before it opens, so every
        // call to abre runs the statement again.
        kv::SqlVendaCPF(filtro).AplicaEm(saida);
        saida.Open();
    }
    std::vector<TextoDesenhado> desenha(bool analitico, const QString &data = QStringLiteral("CIDADE, hoje"))
    {
        kv::CanvasGravacao canvas(2.54, QSizeF(kv::Mm(297), kv::Mm(210)));
        // The period text is fixed; the date line can be replaced to test long municipality names.
        kv::RelVendaCPF(&saida, analitico, QStringLiteral("Periodo : Qualquer Data"), data).Desenha(canvas);
        return kv::test::TextosDesenhados(canvas);
    }
    QStringList notas()
    {
        QStringList r;
        // Rewinds first, so notas can run after a drawing has already moved the cursor; each row
        // gives "invoice number/product".
        for (saida.First(); !saida.Eof(); saida.Next())
            r << saida.FieldByName("nfnum")->AsString() + u'/' + saida.FieldByName("nfipprocod")->AsString();
        return r;
    }
};

TEST_F(RelVendaCPFTest, OnlyIndividualsAreSelectedByTaxNumberAndPeriod)
{
    struct Caso {
        const char *nome;
        kv::FiltroVendaCPF filtro;
        QStringList esperado;
    } casos[] = {
        {"any date: individuals only, never 12 or 14 characters", {QString(), true, {}, {}},
         {"500/1", "501/2", "501/3"}},
        {"one tax number", {QStringLiteral("98765432100"), true, {}, {}}, {"501/2", "501/3"}},
        {"the period of the posting date", {QString(), false, QDate(2026, 2, 2), QDate(2026, 2, 28)},
         {"501/2", "501/3"}},
        {"a typed text is a value, not SQL", {QStringLiteral("1' or '1'='1"), true, {}, {}}, {}},
    };
    for (const Caso &c : casos) {
        abre(c.filtro);
        QStringList obtido = notas();
        // Sorted, because the cases compare sets and not the query's own order.
        obtido.sort();
        EXPECT_EQ(obtido, c.esperado) << c.nome;
    }
}

TEST(RelVendaCPFCalculo, DebitAndCreditRoundToCentsAndAZeroDivisorGivesNothing)
{
    auto compra = [](int numero, const char *qtde, const char *base, const char *aliq) {
        kv::CompraProduto c;
        c.numero = numero;
        c.quantidade = Decimal::fromString(QString::fromLatin1(qtde));
        // The whole quantity rounds half to even: 2.5 gives 2, 3.5 gives 4 and 0.4 gives 0.
        c.inteira = c.quantidade.round(0, kv::Rounding::HalfEven);
        c.base = Decimal::fromString(QString::fromLatin1(base));
        c.aliquota = Decimal::fromString(QString::fromLatin1(aliq));
        return c;
    };
    struct Caso {
        const char *nome;
        kv::CompraProduto compra;
        const char *vendida, *credito;
    } casos[] = {
        {"2.5 units enter as 2", compra(900, "2.5", "100", "12"), "1", "6"},
        {"3.5 units enter as 4", compra(900, "3.5", "70", "18"), "2", "6.3"},
        {"0.4 units round to none: no credit", compra(900, "0.4", "70", "18"), "2", "0"},
        {"never bought", compra(0, "0", "0", "0"), "2", "0"},
        {"a third of a cent rounds half to even", compra(900, "3", "1", "12"), "1", "0.04"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(kv::CreditoICMS(Decimal::fromString(QString::fromLatin1(c.vendida)), c.compra),
                  Decimal::fromString(QString::fromLatin1(c.credito)))
            << c.nome;
    // 18 % of 40 = 7.2, and a zero third argument turns the debit to zero instead.
    EXPECT_EQ(kv::DebitoICMS(Decimal(18), Decimal(40), Decimal(2)), Decimal::fromString(u"7.2"));
    EXPECT_EQ(kv::DebitoICMS(Decimal(18), Decimal(40), Decimal(0)), Decimal());
}

TEST_F(RelVendaCPFTest, TheLatestPurchaseGivesTheCreditAndTheFootersSetItAgainstTheDebit)
{
    // Any date and no tax number: invoices 500 and 501.
    abre({QString(), true, {}, {}});
    const std::vector<TextoDesenhado> t = desenha(true);
    // Product 1: the purchase of 2.5 units enters as 2, credit 1 x 100/2 x 12% = 6,00 = the debit.
    const TextoDesenhado *compra1 = Procura(t, QStringLiteral("Nota de entrada: 000900  serie: 1"));
    ASSERT_TRUE(compra1);
    const TextoDesenhado *apuracao500 = Procura(t, QStringLiteral("Apuração: 0,00"));
    ASSERT_TRUE(apuracao500);
    EXPECT_TRUE(Procura(t, QStringLiteral("Débito: 6,00")));
    EXPECT_TRUE(Procura(t, QStringLiteral("Crédito: 6,00")));
    // Product 2: 3.5 units enter as 4, credit 2 x 70/4 x 18% = 6,30 against a debit of 7,20; product 3
    // was never bought and adds nothing.
    const TextoDesenhado *compra2 = Procura(t, QStringLiteral("Nota de entrada: 000900"), int(compra1 - t.data()));
    ASSERT_TRUE(compra2);
    // Finds the text on the same page and line as the given one, at the given X column; "<nada>"
    // shows that nothing was drawn there.
    auto naLinha = [&](const TextoDesenhado *de, double x) -> QString {
        for (const TextoDesenhado &e : t)
            if (e.pagina == de->pagina && qFuzzyCompare(e.y, de->y) && qFuzzyCompare(e.x, x))
                return e.texto;
        return QStringLiteral("<nada>");
    };
    // X 16 holds the whole purchase quantity and X 27 the credit.
    EXPECT_EQ(naLinha(compra1, 16.0), "2");
    EXPECT_EQ(naLinha(compra2, 16.0), "4");
    EXPECT_EQ(naLinha(compra2, 27.0), "6,30");
    const TextoDesenhado *semCompra = Procura(t, QStringLiteral("Não existem entradas para esse produto. "));
    ASSERT_TRUE(semCompra);
    // The message is kept at 40 characters, so the padded text has to match exactly.
    EXPECT_EQ(semCompra->texto.size(), 40);
    // Invoice 501's debit is 7,20 for product 2 plus 1,20 for product 3; its credit is product 2's
    // 6,30 only, leaving 2,10.
    EXPECT_TRUE(Procura(t, QStringLiteral("Débito: 8,40")));
    EXPECT_TRUE(Procura(t, QStringLiteral("Crédito: 6,30")));
    EXPECT_TRUE(Procura(t, QStringLiteral("SubTotal de Débito: 2,10")));
    // Grand totals: debits 6,00 + 8,40 = 14,40, credits 6,00 + 6,30 = 12,30, balance 0,00 + 2,10 =
    // 2,10.
    EXPECT_TRUE(Procura(t, QStringLiteral("Total Débito: 14,40")));
    EXPECT_TRUE(Procura(t, QStringLiteral("Total Crédito: 12,30")));
    EXPECT_TRUE(Procura(t, QStringLiteral("Total de Débito: 2,10")));
    // Partner 9's invoice must not be drawn at all.
    EXPECT_FALSE(Procura(t, QStringLiteral("503")));
}

// Beside sale 500 of product 1 to partner 7: the same sale cancelled (505),
// the partner's return of it (506, an incoming invoice), a sale of company 2
// with the same number, and later purchases of the product that give no
// credit: entry 898 deleted, 897 of company 2.
TEST_F(RelVendaCPFTest, OnlyTheCompanysLiveSalesAreDebitedAndOnlyItsLivePurchasesCredit)
{
    // The deleted purchase 898 and company 2's purchase 897 are both later than 900, so a credit
    // taken from 900 shows that both are skipped when the latest purchase is chosen.
    tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
             "(7, 1, 'DEVOLUCAO DE VENDA', 'DV', 'E', 'NF', 'GC');"
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdemi, nfdlan, nfvc, "
             "nfbcicms, nfvicms, nfpvcarcod) values "
             "(10, 1, 50, 898, '1', 'EX', 6, date '2026-01-20', date '2026-01-20', 300, 300, 36, null), "
             "(11, 2, 50, 897, '1', 'FT', 6, date '2026-01-25', date '2026-01-25', 300, 300, 36, null), "
             "(12, 1, 7, 505, '1', 'EX', 5, date '2026-02-01', date '2026-02-01', 55, 50, 6, 33), "
             "(13, 1, 7, 506, '1', 'FT', 7, date '2026-02-05', date '2026-02-05', 55, 50, 6, null), "
             "(14, 2, 7, 500, '1', 'FT', 5, date '2026-02-01', date '2026-02-01', 55, 50, 6, 33);"
             "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfnum, nfinfserie, nfinfparcod, nfinfempparcod, "
             "nfipprocod, nfiqtde, nfivt, nfialiqicms, nfivbcicms) values "
             "(10, 1, 1, 898, '1', 50, 1, 1, 1, 300, 12, 300), (11, 1, 1, 897, '1', 50, 2, 1, 1, 300, 12, 300), "
             "(12, 1, 1, 505, '1', 7, 1, 1, 1, 55, 12, 50), (13, 1, 1, 506, '1', 7, 1, 1, 1, 55, 12, 50), "
             "(14, 1, 1, 500, '1', 7, 2, 1, 1, 55, 12, 50);");
    abre({QStringLiteral("12345678901"), true, {}, {}});
    // The cancelled 505, the return 506 and company 2's own 500 are all left out, leaving company
    // 1's live sale only.
    EXPECT_EQ(notas(), QStringList{"500/1"});
    const std::vector<TextoDesenhado> t = desenha(true);
    // Debit 1 x 50 x 12%; credit of purchase 900: 1 x 100/2 x 12%.
    EXPECT_TRUE(Procura(t, QStringLiteral("Nota de entrada: 000900  serie: 1")));
    EXPECT_FALSE(Procura(t, QStringLiteral("Nota de entrada: 000898")));
    EXPECT_FALSE(Procura(t, QStringLiteral("Nota de entrada: 000897")));
    EXPECT_TRUE(Procura(t, QStringLiteral("Total Débito: 6,00")));
    EXPECT_TRUE(Procura(t, QStringLiteral("Total Crédito: 6,00")));
    // Debit 6,00 against credit 6,00 gives a balance of zero.
    EXPECT_TRUE(Procura(t, QStringLiteral("Apuração Total: 0,00")));
}

TEST_F(RelVendaCPFTest, TheSyntheticLayoutPrintsOneLinePerInvoiceAndAnEmptyOneOnlyTheTotals)
{
    abre({QString(), true, {}, {}});
    std::vector<TextoDesenhado> t = desenha(false);
    // The synthetic layout has no product lines.
    EXPECT_FALSE(Procura(t, QStringLiteral("Produto")));
    const TextoDesenhado *nota = Procura(t, QStringLiteral("501"));
    ASSERT_TRUE(nota);
    QStringList linha;
    for (const TextoDesenhado &e : t)
        if (qFuzzyCompare(e.y, nota->y))
            linha << e.texto.trimmed();
    // 60,00, 50,00 and the first 8,40 match invoice 501's nfvc, nfbcicms and nfvicms in the
    // fixture; debit, credit and balance follow.
    EXPECT_EQ(linha, (QStringList{"501", "33", "60,00", "50,00", "8,40", "8,40", "6,30", "2,10"}));

    // A municipality of a long name keeps the whole date line.
    const QString data = QStringLiteral("SAO JOSE DOS CAMPOS, 13 de dezembro de 2026");
    // A tax number of no partner selects nothing, so only the headers and zero totals are drawn.
    abre({QStringLiteral("00000000000"), true, {}, {}});
    t = desenha(false, data);
    QStringList textos;
    for (const TextoDesenhado &e : t)
        textos << e.texto.trimmed();
    EXPECT_TRUE(textos.contains("Relatório Venda para CPF"));
    EXPECT_TRUE(textos.contains("Apuração Total: 0,00"));
    EXPECT_TRUE(textos.contains("Total Débito: 0,00"));
    EXPECT_TRUE(textos.contains(data));
    // With no rows, everything fits on the first page.
    EXPECT_EQ(t.back().pagina, 1);
}

TEST(RelVendaCPFPagina, ATextAtTheLimitOpensANewPageWithItsHeaderFirst)
{
    struct Caso {
        double y;
        bool novaPagina;
    } casos[] = {{21.99, false}, {22.0, true}, {23.5, true}};
    for (const Caso &c : casos) {
        kv::CanvasGravacao canvas(2.54, QSizeF(kv::Mm(297), kv::Mm(210)));
        kv::DesenhoRave d(canvas, 22.0, 0.3, 28.0, 8);
        // On a new page the header callback runs first: it resets Y to the top and writes its
        // text, so the pending text lands below it.
        d.Cabecalho = [&] {
            d.Y = 0.3;
            kv::EscreveRave(d, 0.3, QStringLiteral("CABECALHO"), u'e', true, 10, true);
        };
        d.Y = c.y;
        kv::EscreveRave(d, 5.0, QStringLiteral("TEXTO"), u'e', false, 8);
        const std::vector<TextoDesenhado> t = kv::test::TextosDesenhados(canvas);
        const TextoDesenhado *texto = Procura(t, QStringLiteral("TEXTO"));
        ASSERT_TRUE(texto);
        EXPECT_EQ(texto->pagina, c.novaPagina ? 2 : 1) << c.y;
        EXPECT_EQ(bool(Procura(t, QStringLiteral("CABECALHO"))), c.novaPagina) << c.y;
        if (c.novaPagina)
            EXPECT_LT(texto->y, 1.0) << c.y;
    }
}

TEST_F(RelVendaCPFTest, ARowThatWouldStartFourCentimetresAboveTheLimitGoesToTheNextPage)
{
    // Forty items of product 3 on invoice 500: three pages of rows.
    tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfnum, nfinfserie, nfinfparcod, nfinfempparcod, "
             "nfipprocod, nfiqtde, nfivt, nfialiqicms, nfivbcicms) select 3, 3, g, 500, '1', 7, 1, 3, 1, 10, 12, 10 "
             "from generate_series(2, 41) g");
    abre({QStringLiteral("12345678901"), true, {}, {}});
    for (const bool analitico : {true, false}) {
        const std::vector<TextoDesenhado> t = desenha(analitico);
        int paginas = 1;
        std::vector<double> inicios;  // the sale lines' Y, where each row starts
        for (const TextoDesenhado &e : t) {
            EXPECT_LT(e.y, 22.0) << e.texto.toStdString();
            paginas = std::max(paginas, e.pagina);
            // Non-bold "3" at X 3.0 marks the start of each sale row of product 3.
            if (analitico && qFuzzyCompare(e.x, 3.0) && !e.negrito && e.texto == QLatin1String("3"))
                inicios.push_back(e.y);
        }
        if (!analitico) {
            // The synthetic layout prints one line per invoice, so the same data fits on one page.
            EXPECT_EQ(paginas, 1);
            continue;
        }
        ASSERT_GE(paginas, 3);
        ASSERT_EQ(inicios.size(), 40u);
        // The distance between rows on one page is taken as the step for every page break.
        const double passo = inicios[1] - inicios[0];
        for (size_t i = 0; i + 1 < inicios.size(); ++i) {
            // No row may start at 18 or lower on the page, four centimetres above the limit of 22.
            EXPECT_LT(inicios[i], 18.0);
            // The last row of a page is followed by a row that would have started at 18 or lower.
            if (inicios[i + 1] < inicios[i])
                EXPECT_GE(inicios[i] + passo, 18.0 - 1e-9) << i;
        }
        // Each new page repeats the page header and the invoice head.
        int cabecalhos = 0;
        for (const TextoDesenhado &e : t)
            cabecalhos += e.texto.startsWith(QStringLiteral("Relatório Venda para CPF"));
        // One page header per page, and so no page without one.
        EXPECT_EQ(cabecalhos, paginas);
    }
}

TEST_F(RelVendaCPFTest, AFooterWithoutRoomGoesToTheNextPageUnderItsInvoiceHead)
{
    // Invoice 500 filled with product 3 up to the rows the first page holds:
    // its footer no longer fits there.
    tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfnum, nfinfserie, nfinfparcod, nfinfempparcod, "
             "nfipprocod, nfiqtde, nfivt, nfialiqicms, nfivbcicms) select 3, 3, g, 500, '1', 7, 1, 3, 1, 10, 12, 10 "
             "from generate_series(2, 41) g");
    abre({QStringLiteral("12345678901"), true, {}, {}});
    int cabem = 0;
    // Counts the rows that page 1 holds: product 1's "1" plus each "3" of product 3.
    for (const TextoDesenhado &e : desenha(true))
        cabem += e.pagina == 1 && qFuzzyCompare(e.x, 3.0) && !e.negrito && (e.texto == "1" || e.texto == "3");
    ASSERT_GT(cabem, 2);
    // Keeps items 1 up to cabem, so the invoice fills page 1 exactly and leaves its footer no room
    // there.
    tdb.exec(QStringLiteral("delete from nfi where nfinfnum = 500 and nfiuvecod > %1").arg(cabem));
    abre({QStringLiteral("12345678901"), true, {}, {}});
    const std::vector<TextoDesenhado> t = desenha(true);
    const TextoDesenhado *rodape = Procura(t, QStringLiteral("Débito: "));
    ASSERT_TRUE(rodape);
    // The footer moves to page 2 instead of crossing the limit on page 1.
    EXPECT_EQ(rodape->pagina, 2);
    int cabecalhosNota = 0;
    for (const TextoDesenhado &e : t)
        cabecalhosNota += e.pagina == 2 && e.negrito && e.texto == QLatin1String("Nota Fiscal");
    // Page 2 repeats the invoice head exactly once, above the moved footer.
    EXPECT_EQ(cabecalhosNota, 1);
    for (const TextoDesenhado &e : t)
        if (e.pagina == 1)
            EXPECT_LT(e.y, 22.0);
    // Every row on the first page: product 1's debit of 6,00 and 1,20 for each of product 3.
    int linhas = 0;
    for (const TextoDesenhado &e : t)
        linhas += qFuzzyCompare(e.x, 3.0) && !e.negrito && (e.texto == "1" || e.texto == "3") && e.pagina == 1;
    EXPECT_EQ(linhas, cabem);
    // Product 1 debits 6,00 and each of the cabem − 1 rows of product 3 debits 10 × 12 % = 1,20.
    const kv::Decimal total = kv::Decimal(6) + kv::Decimal::fromString(u"1.2") * kv::Decimal(cabem - 1);
    EXPECT_TRUE(Procura(t, QStringLiteral("Total Débito: ") + total.format(u"#,##0.00")));
}

// Registers the report screens; the destructor deletes the global form and clears the registry so
// no test inherits the screen.
struct TelaRelVenCPF : RelVendaCPFTest {
    TelaRelVenCPF() { kv::RegistraTelasRelatorios(); }
    ~TelaRelVenCPF() override
    {
        delete FrmRelVenCPF;
        kv::LimpaRegistroTelas();
    }
};

TEST_F(TelaRelVenCPF, TheScreenDrawsItsReportIntoAPdfWithoutALayoutChosenSynthetic)
{
    kv::test::PdfDesenho pdf;
    kv::MostraTela(QStringLiteral("TFrmRelVenCPF"));
    ASSERT_TRUE(FrmRelVenCPF);
    // No layout is chosen on opening; the run below has to draw the synthetic layout anyway.
    EXPECT_EQ(FrmRelVenCPF->RadioGroup1->ItemIndex(), -1);
    // "Any date" removes the period, which shows as "Periodo : Qualquer".
    FrmRelVenCPF->CheckQqData->SetChecked(true);
    FrmRelVenCPF->BitBtn2->Click();
    ASSERT_EQ(pdf.execucoes, 1);
    EXPECT_TRUE(pdf.paisagem());
    EXPECT_EQ(pdf.FaltaEmOrdem({"Relatório Venda para CPF", "SAO PAULO", "Pagina: 0001", "Periodo : Qualquer",
                                "Nota Fiscal", "Apuração", "500", "6,00", "6,00", "0,00", "501", "8,40", "6,30",
                                "2,10", "Total Débito: 14,40", "Total Crédito: 12,30", "Total de Débito: 2,10"}),
              QString())
        << pdf.texto().toStdString();

    // Choosing the first layout redraws with product lines, where the product shows with its brand
    // and its subsegment.
    FrmRelVenCPF->RadioGroup1->SetItemIndex(0);
    FrmRelVenCPF->BitBtn2->Click();
    EXPECT_EQ(pdf.FaltaEmOrdem({"Relatório Venda para CPF", "Nota Fiscal", "500", "Produto", "ARROZ MARCA CX",
                                "Nota de entrada: 000900", "Apuração: 0,00", "501", "Não existem entradas",
                                "SubTotal de Débito: 2,10", "Total de Débito: 2,10"}),
              QString())
        << pdf.texto().toStdString();
}

TEST_F(TelaRelVenCPF, ATaxNumberOfNoCustomerOpensTheSearch)
{
    kv::MostraTela(QStringLiteral("TFrmRelVenCPF"));
    ASSERT_TRUE(FrmRelVenCPF);
    TEdit *cpf = FrmRelVenCPF->EditCPF;
    cpf->SetText(QStringLiteral("12345678901"));
    // Leaving the field with a known tax number fills in the partner's name.
    cpf->OnExit(cpf);
    EXPECT_EQ(FrmRelVenCPF->EditCPRDes->Text(), "JOAO DA SILVA");
    kv::ModalScript script;
    // The next modal dialog is answered with 2 without being shown.
    script.result(2);
    cpf->SetText(QStringLiteral("55555555555"));
    // An unknown tax number opens the search dialog, and after that answer the name field is left
    // empty.
    cpf->OnExit(cpf);
    ASSERT_FALSE(script.shown().empty());
    EXPECT_EQ(script.last().caption, "Pesquisar");
    EXPECT_EQ(FrmRelVenCPF->EditCPRDes->Text(), "");
}

} // namespace
