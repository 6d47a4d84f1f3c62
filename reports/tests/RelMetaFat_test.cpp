// The billing goal report: which orders its statement lists (the three
// status rows, the periods, the representative, the order), its pages of
// 34 rows from 1.75 in, the representative in the header, the total, an
// empty selection, and one run of the screen into a PDF.
#include "reports/RegistroRelatorios.h"
#include "reports/RelMetaFat.h"
#include "reports/TFrmRelEst.h"
#include "reports/TFrmRelMetaFat.h"
#include "reports/tests/ApoioDesenho.h"

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

using kv::test::Procura;
using kv::test::TextoDesenhado;

// Order 100 (representative 20, customer 7) placed, approved and invoiced
// in December 2006; 101 (21, customer 8) placed in November; 102 is only
// approved; 103 was invoiced without an approval row.
void pedidosMeta(const kv::test::TestDatabase &tdb)
{
    // Seeds the shared company rows first, so the pv, pvs and nf rows below can belong to company
    // 1, the company the fixture selects through CodigoEmpresa.
    tdb.exec(kv::test::EmpresaDesenho());
    // Only 100 and 101 ever show up in the statement: 102 has no FT row and 103 has no AA row, so
    // an order needs all three statuses AP, AA and FT. Order 101's AP row is in November and its
    // FT row is in December, so it only shows when the sale period is dropped. The second test
    // checks that dlan is the first AP time and dft the first FT time.
    tdb.exec("insert into par (parcod, pardes) values (7, 'CLIENTE SETE'), (8, 'CLIENTE OITO'), "
             "(20, 'VENDEDOR VINTE'), (21, 'VENDEDOR VINTE E UM');"
             "insert into rca (rcaparcod) values (20), (21);"
             "insert into pv (pvcod, pvempparcod, pvparcod, pvcliparcod, pvsta, pvvt) values "
             "(100, 1, 20, 7, 'FT', 150), (101, 1, 21, 8, 'FT', 250.5), (102, 1, 20, 7, 'AA', 10), "
             "(103, 1, 20, 7, 'FT', 20);"
             "insert into pvs (pvspvempparcod, pvspvcod, pvspvsta, pvsdhi) values "
             "(1, 100, 'AP', '2006-12-02 10:00'), (1, 100, 'AA', '2006-12-03 10:00'), "
             "(1, 100, 'FT', '2006-12-05 10:00'), (1, 101, 'AP', '2006-11-20 10:00'), "
             "(1, 101, 'AA', '2006-11-21 10:00'), (1, 101, 'FT', '2006-12-10 10:00'), "
             "(1, 102, 'AP', '2006-12-02 10:00'), (1, 102, 'AA', '2006-12-03 10:00'), "
             "(1, 103, 'AP', '2006-12-02 10:00'), (1, 103, 'FT', '2006-12-05 10:00');"
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta) values "
             "(1, 1, 7, 500, '1', 'FT'), (2, 1, 8, 501, '1', 'FT'), (3, 1, 7, 502, '1', 'FT');"
             "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfnum, nfinfserie, nfinfparcod, nfinfempparcod, "
             "nfippcod) values (1, 1, 1, 500, '1', 7, 1, 100), (2, 1, 1, 501, '1', 8, 1, 101), "
             "(3, 1, 1, 502, '1', 7, 1, 103)");
}

// pedidos is the one query the statement is applied to and the drawing reads from, so abre must
// run before desenha, and each abre replaces the previous selection.
struct RelMetaFatTest : ::testing::Test, kv::test::BancoDeTela {
    TQuery pedidos;

    RelMetaFatTest()
    {
        pedidosMeta(tdb);
        // CodigoEmpresa is a global, and it limits the statement to company 1, which is why order
        // 105 of company 2 is never listed; the destructor sets it back to 0 so that later
        // fixtures do not inherit it.
        CodigoEmpresa = 1;
        pedidos.SetDatabase(vuzov);
    }
    ~RelMetaFatTest() override { CodigoEmpresa = 0; }

    // Both periods cover all of December 2006 and ordem keeps its default; the first test sorts
    // the result whenever ordem is not positive, so it never depends on the unordered row order.
    static kv::FiltroMetaFat dezembro()
    {
        kv::FiltroMetaFat f;
        f.vendaInicio = f.faturamentoInicio = QDate(2006, 12, 1);
        f.vendaFim = f.faturamentoFim = QDate(2006, 12, 31);
        return f;
    }
    QStringList abre(const kv::FiltroMetaFat &filtro)
    {
        // The filter writes its SQL and bound values into pedidos, and then the query is opened;
        // calling abre again with another filter reopens the same query.
        kv::SqlMetaFat(filtro).AplicaEm(pedidos);
        pedidos.Open();
        QStringList r;
        for (pedidos.First(); !pedidos.Eof(); pedidos.Next())
            r << pedidos.FieldByName("pvcod")->AsString();
        return r;
    }
    std::vector<TextoDesenhado> desenha(bool comRepresentante)
    {
        // Scale 1.0 keeps the recorded coordinates in the page units the layout test expects, rows
        // starting at 1.75 and stepping by 0.25.
        kv::CanvasGravacao canvas(1.0);
        // comRepresentante decides whether the header draws the representative's name: it appears
        // on every page when true, and in the empty-selection test (false) it is missing.
        kv::RelMetaFat(&pedidos, comRepresentante, QStringLiteral("EMPRESA DEMONSTRA"), QStringLiteral("CIDADE"))
            .Desenha(canvas);
        return kv::test::TextosDesenhados(canvas);
    }
};

TEST_F(RelMetaFatTest, OnlyInvoicedOrdersWithTheirThreeStatusRowsAreListed)
{
    struct Caso {
        const char *nome;
        std::function<void(kv::FiltroMetaFat &)> ajusta;
        QStringList esperado;
    } casos[] = {
        {"December for both periods", [](kv::FiltroMetaFat &) {}, {"100"}},
        {"any date in both groups, by customer",
         [](kv::FiltroMetaFat &f) {
             // Setting both any-date flags drops the two periods, which brings in 101 with its
             // November approval; ordem 4 sorts by customer, and CLIENTE OITO (101) comes before
             // CLIENTE SETE (100).
             f.qualquerVenda = f.qualquerFaturamento = true;
             f.ordem = 4;
         },
         {"101", "100"}},
        {"by value", [](kv::FiltroMetaFat &f) {
             f.qualquerVenda = f.qualquerFaturamento = true;
             // ordem 5 sorts by value, so 100 with 150 comes before 101 with 250.5.
             f.ordem = 5;
         },
         {"100", "101"}},
        {"one representative", [](kv::FiltroMetaFat &f) {
             f.qualquerVenda = f.qualquerFaturamento = true;
             // With both periods dropped, representative 21 leaves only order 101.
             f.representante = 21;
         },
         {"101"}},
        {"invoiced in another month", [](kv::FiltroMetaFat &f) {
             // Every FT row is in December, so a January invoicing period leaves nothing, even
             // though the sale period still matches order 100.
             f.faturamentoInicio = QDate(2007, 1, 1);
             f.faturamentoFim = QDate(2007, 1, 31);
         },
         {}},
    };
    for (const Caso &c : casos) {
        kv::FiltroMetaFat f = dezembro();
        c.ajusta(f);
        QStringList obtido = abre(f);
        // With no ordering chosen, the row order is not part of the expectation, so the result is
        // sorted before comparing.
        if (f.ordem <= 0)
            obtido.sort();
        EXPECT_EQ(obtido, c.esperado) << c.nome;
    }
}

// Order 104 of 100.00 invoiced in two parts (invoices 503 and 504),
// approved and invoiced again; order 105 is another company's: 104 is
// listed once, with its first dates, its first invoice and its value.
TEST_F(RelMetaFatTest, AnOrderIsListedOnceWithItsValueOnlyForTheCurrentCompany)
{
    // Order 104 has two AP, two AA and two FT rows and two invoices, 504 (nfcod 4) and 503 (nfcod
    // 5); nfi row 6 repeats invoice 504 for another product. Order 105 is the same order again for
    // company 2.
    tdb.exec("insert into pv (pvcod, pvempparcod, pvparcod, pvcliparcod, pvsta, pvvt) values "
             "(104, 1, 20, 7, 'FT', 100), (105, 2, 20, 7, 'FT', 900);"
             "insert into pvs (pvspvempparcod, pvspvcod, pvspvsta, pvsdhi) values "
             "(1, 104, 'AP', '2006-12-06 10:00'), (1, 104, 'AA', '2006-12-07 10:00'), "
             "(1, 104, 'FT', '2006-12-08 10:00'), (1, 104, 'AA', '2006-12-09 10:00'), "
             "(1, 104, 'AP', '2006-12-10 10:00'), (1, 104, 'FT', '2006-12-11 10:00'), "
             "(2, 105, 'AP', '2006-12-06 10:00'), (2, 105, 'AA', '2006-12-07 10:00'), "
             "(2, 105, 'FT', '2006-12-08 10:00');"
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta) values "
             "(4, 1, 7, 504, '1', 'FT'), (5, 1, 7, 503, '1', 'FT'), (7, 2, 7, 600, '1', 'FT');"
             "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfnum, nfinfserie, nfinfparcod, nfinfempparcod, "
             "nfippcod) values (4, 1, 1, 504, '1', 7, 1, 104), (5, 1, 1, 503, '1', 7, 1, 104), "
             "(6, 2, 1, 504, '1', 7, 1, 104), (7, 1, 1, 600, '1', 7, 2, 105)");
    kv::FiltroMetaFat f = dezembro();
    // With ordem 7 the rows come in a fixed order here, 100 before 104, so Last below lands on
    // 104.
    f.ordem = 7;
    ASSERT_EQ(abre(f), (QStringList{"100", "104"}));
    pedidos.Last();
    // Order 104 shows invoice 503, the lower number, even though 504 has the lower nfcod; its
    // dates are the first AP (the 6th) and the first FT (the 8th).
    EXPECT_EQ(pedidos.FieldByName("nfinfnum")->AsString(), "503");
    EXPECT_EQ(pedidos.FieldByName("dlan")->AsDateTime(), QDateTime(QDate(2006, 12, 6), QTime(10, 0)));
    EXPECT_EQ(pedidos.FieldByName("dft")->AsDateTime(), QDateTime(QDate(2006, 12, 8), QTime(10, 0)));
    const std::vector<TextoDesenhado> t = desenha(false);
    // 250,00 is 150 + 100: order 104's value is counted once, despite its three nfi rows and its
    // repeated status rows.
    EXPECT_TRUE(Procura(t, QStringLiteral("250,00")));
    // Invoiced again on the 11th, first on the 8th: not in a period from the 11th.
    f.faturamentoInicio = QDate(2006, 12, 11);
    // Only the first FT time (the 8th) is tested against the period, so the second invoicing on
    // the 11th does not bring 104 back.
    EXPECT_EQ(abre(f), QStringList{});
}

TEST_F(RelMetaFatTest, EachPageHoldsTheRowsOfLinesSevenToFortyAndRepeatsItsHeader)
{
    // 80 more orders of representative 20, invoiced in December.
    tdb.exec("insert into pv (pvcod, pvempparcod, pvparcod, pvcliparcod, pvsta, pvvt) "
             "select g, 1, 20, 7, 'FT', 1 from generate_series(1000, 1079) g;"
             "insert into pvs (pvspvempparcod, pvspvcod, pvspvsta, pvsdhi) "
             "select 1, g, s, '2006-12-05 10:00' from generate_series(1000, 1079) g, "
             "unnest(array['AP', 'AA', 'FT']) s;"
             "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfnum, nfinfserie, nfinfparcod, nfinfempparcod, "
             "nfippcod) select 1, 2, g, 500, '1', 7, 1, g from generate_series(1000, 1079) g");
    kv::FiltroMetaFat f = dezembro();
    f.representante = 20;
    f.ordem = 7;
    // 81 is 80 generated orders plus order 100; 102 and 103 still fail the status rule.
    ASSERT_EQ(abre(f).size(), 81);
    const std::vector<TextoDesenhado> t = desenha(true);
    std::map<int, std::vector<double>> linhas;  // the rows' Y per page
    for (const TextoDesenhado &e : t)
        if (qFuzzyCompare(e.x, 6.5) && !e.negrito && e.texto.trimmed().toInt() >= 100)
            linhas[e.pagina].push_back(e.y);
    ASSERT_EQ(linhas.size(), 3u);
    struct Caso {
        int pagina;
        size_t linhas;
        double ultima;
    } casos[] = {{1, 34, 10.0}, {2, 34, 10.0}, {3, 13, 1.75 + 12 * 0.25}};
    for (const Caso &c : casos) {
        const std::vector<double> &ys = linhas[c.pagina];
        ASSERT_EQ(ys.size(), c.linhas) << c.pagina;
        EXPECT_DOUBLE_EQ(ys.front(), 1.75) << c.pagina;
        EXPECT_DOUBLE_EQ(ys.back(), c.ultima) << c.pagina;
    }
    for (int pagina : {1, 2, 3}) {
        const TextoDesenhado *p = Procura(t, QStringLiteral("Pagina: %1").arg(pagina));
        ASSERT_TRUE(p) << pagina;
        EXPECT_EQ(p->pagina, pagina);
    }
    // The representative's name in every header; the column "RCA" holds the value.
    int vendedores = 0;
    for (const TextoDesenhado &e : t)
        vendedores += e.texto == QLatin1String("VENDEDOR VINTE") && qFuzzyCompare(e.x, 1.0) && e.y == 1.0;
    EXPECT_EQ(vendedores, 3);
    const TextoDesenhado *total = Procura(t, QStringLiteral("Total:"));
    ASSERT_TRUE(total);
    EXPECT_EQ(total->pagina, 3);
    EXPECT_DOUBLE_EQ(total->y, (7 + 13 + 1) * 0.25);
    // 230,00 is order 100's 150 plus 80 orders of 1; the sum is drawn on the same line as its
    // label.
    const TextoDesenhado *soma = Procura(t, QStringLiteral("230,00"));
    ASSERT_TRUE(soma);
    EXPECT_DOUBLE_EQ(soma->y, total->y);
}

TEST_F(RelMetaFatTest, AnEmptySelectionPrintsTheHeaderAndAZeroTotalWithoutTheRepresentative)
{
    kv::FiltroMetaFat f = dezembro();
    // Both invoicing dates are set to a day with no FT rows, so the selection is empty whatever
    // the sale period.
    f.faturamentoInicio = f.faturamentoFim = QDate(2020, 1, 1);
    ASSERT_TRUE(abre(f).isEmpty());
    const std::vector<TextoDesenhado> t = desenha(false);
    QStringList textos;
    for (const TextoDesenhado &e : t)
        textos << e.texto.trimmed();
    // Only the header texts, the column titles, the label and a zero sum are drawn: no rows and,
    // with comRepresentante false, no representative name.
    EXPECT_EQ(textos, (QStringList{"EMPRESA DEMONSTRA", "Pagina: 1", "META DE FATURAMENTO", "CIDADE", "Cod.",
                                   "Cliente", "Confirm.", "Aprov.", "Fat.", "NF", "Ped", "RCA", "Total:", "0,00"}));
}

struct TelaRelMetaFat : RelMetaFatTest {
    // The report screens must be registered before a menu item can show them; the destructor
    // deletes the global form and clears the registry, so each test builds the screen again.
    TelaRelMetaFat() { kv::RegistraTelasRelatorios(); }
    ~TelaRelMetaFat() override
    {
        delete FrmRelMetaFat;
        kv::LimpaRegistroTelas();
    }
};

TEST_F(TelaRelMetaFat, TheClassicItemOpensTheScreenWhoseRunGivesAPdfWithRowsAndTotal)
{
    kv::test::PdfDesenho pdf;
    // The classic menu item named RelMeta is opened through the registry, which sets the global
    // FrmRelMetaFat.
    for (const kv::ItemMenuClassico &item : kv::ItensMenuClassico())
        if (item.nome == QLatin1String("RelMeta"))
            kv::MostraTela(item.tela);
    ASSERT_TRUE(FrmRelMetaFat);
    EXPECT_EQ(FrmRelMetaFat->DtVi->Date(), QDate(2006, 12, 1));
    EXPECT_EQ(FrmRelMetaFat->ComboBox1->Text(), "Nenhum");
    // Both checks drop the periods, so orders 100 and 101 are listed and no date matters.
    FrmRelMetaFat->CheckQDV->SetChecked(true);
    FrmRelMetaFat->CheckQDF->SetChecked(true);
    FrmRelMetaFat->ComboBox1->SetItemIndex(7);
    FrmRelMetaFat->ToolButton1->Click();
    // Pressing the button runs the report exactly once into a portrait PDF.
    ASSERT_EQ(pdf.execucoes, 1);
    EXPECT_FALSE(pdf.paisagem());
    // FaltaEmOrdem returns an empty string when every text appears in this order; on failure the
    // whole PDF text is printed. 400,50 is 150 + 250,50.
    EXPECT_EQ(pdf.FaltaEmOrdem({"EMPRESA DEMONSTRA", "Pagina: 1", "META DE FATURAMENTO", "SAO PAULO", "Cod.",
                                "Cliente", "RCA", "7", "CLIENTE SETE", "02/12/2006", "03/12/2006", "05/12/2006",
                                "500", "100", "150,00", "8", "CLIENTE OITO", "101", "250,50", "Total:", "400,50"}),
              QString())
        << pdf.texto().toStdString();
    // The screen closes its query after the run.
    EXPECT_FALSE(FrmRelMetaFat->QueryPed.Active());
}

} // namespace
