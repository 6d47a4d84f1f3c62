// The price list by price book: the list's packagings (only the multi-unit
// ones of a product that has them), the channel tables, the filters; marks
// and price edits kept in the client and consistent through the multiple;
// the printout grouped by brand and subcategory with its page breaks; the
// export of the marked rows; and that nothing reaches the database.
#include "reports/RegistroRelatorios.h"
#include "reports/SugCad.h"
#include "reports/TFrmRelEst.h"
#include "reports/TFrmSugCad.h"
#include "reports/tests/ApoioDesenho.h"
#include "reports/tests/ApoioRelatorios.h"

#include "core/TFormExportaArq.h"
#include "core/tests/ApoioMesa.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kv::test::Procura;
using kv::test::TextoDesenhado;

// Brand ALFA: product 1 (biscuits) with saleable packagings of 1, 6 and 12
// units, product 2 (pasta) with one of 1; brand BETA: product 3 (biscuits)
// with one of 1 and an unsaleable one of 10. Book 1's cheapest column is 3;
// telemarketing prices every packaging, the counter for non-taxpayers only
// the box of 6. Supplier 50 supplies product 2 (main) and 3 (alternative).
void listaPrecos(const kv::test::TestDatabase &tdb)
{
    // listaPrecos loads a company, a catalogue and price book 1, whose channel tables price
    // packagings of three products in two brands. The fixture loads it for company 1, and banco()
    // hashes the price, packaging and stock tables so a test can show nothing was written. The
    // first tests run the SQL that SqlSugCad builds from a FiltroSugCad and check the rows for
    // each filter, the channel tables and the refused price columns. TelaSugCad opens TFrmSugCad
    // through the screen registry and selects book 1. Its tests edit prices linked through the
    // multiple, toggle marks, print to a recording canvas with the rows filtered to the marked
    // ones, and check the PDF and the export.
    tdb.exec(kv::test::EmpresaDesenho());
    // In the channel tables, tp_cl_ssegcod holds the packaging's uve code and tp_cl_<n> its price
    // under payment term n. Book 1 has terms 3 and 4, and the list reads column 3. Box CX10 has a
    // price but uvecom 'N', so it never appears.
    tdb.exec(
        // The packagings' company copies draw their codes clear of the ones written here.
        "select setval('uve_uvecod_seq', 5000);"
        "insert into par (parcod, pardes) values (50, 'FORNECEDOR');"
        "insert into forn (forparcod) values (50);"
        "insert into depp (deppcod, deppdes) values (1, 'ALIMENTOS');"
        "insert into secp (secpcod, secpdes, secpdeppcod) values (1, 'SECOS', 1);"
        "insert into cat (catcod, catdes, catsecpcod) values (1, 'MERCEARIA', 1);"
        "insert into scat (scatcod, scatdes, scatcatcod) values (1, 'BISCOITOS', 1), (2, 'MASSAS', 1);"
        "insert into seg (segcod, segdes, segscatcod) values (1, 'BISCOITO', 1), (2, 'MACARRAO', 2), "
        "(3, 'BOLACHA', 1);"
        "insert into marcas (marcascod, marcasdes) values (1, 'ALFA'), (2, 'BETA');"
        "insert into app (appcod, appdes, appcom) values (1, 'VENDA', 'S');"
        "insert into pro (procod, prodes, proref, prosegcod, promarcascod) values "
        "(1, 'BISCOITO', 'R1', 1, 1), (2, 'MACARRAO', 'R2', 2, 1), (3, 'BOLACHA', 'R3', 3, 2);"
        "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvediv, uvecom, uve_cod_barras, uveseq) "
        "values (11, 1, 'P', 'UN', 'UN', 1, 1, 'S', '7890001', 1), (12, 1, 'A', 'CX6', 'CX', 6, 6, 'S', '7890006', 2), "
        "(13, 1, 'A', 'CX12', 'CX', 12, 12, 'S', '7890012', 3), (21, 2, 'P', 'PCT', 'PC', 1, 1, 'S', '7890021', 1), "
        "(31, 3, 'P', 'UN', 'UN', 1, 1, 'S', '7890031', 1), (32, 3, 'A', 'CX10', 'CX', 10, 10, 'N', '7890032', 2);"
        "insert into est (estprocod, estempparcod, estdispven, estappcod) values (1, 1, 'S', 1), (2, 1, 'S', 1), "
        "(3, 1, 'S', 1);"
        "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) values (1, 50, 2, 'P');"
        "insert into fae (faeempparcod, faeforparcod, faeprocod) values (1, 50, 3);"
        "insert into lp (lpcod, lpdes) values (1, 'LIVRO UM');"
        "insert into clp (clpcod, clpdes, clpqtdedias) values (3, 'A VISTA', 0), (4, '30 DIAS', 30);"
        "insert into lpclp (lpclplpcod, lpclpclpcod) values (1, 4), (1, 3);"
        "insert into tp_tl (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_3, tp_cl_4) values "
        "(1, 1, 11, 10, 11), (1, 1, 12, 60, 66), (1, 1, 13, 120, 132), (1, 2, 21, 5, 6), (1, 3, 31, 7, 8), "
        "(1, 3, 32, 70, 80);"
        "insert into tp_bl_ncontr (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_3) values (1, 1, 12, 66);");
}

QString linhaSugCad(TDataSet *d)
{
    // A decimal field is formatted with a mask, giving comma decimals: 120 under "#,##0.00"
    // becomes "120,00".
    const auto numero = [d](const char *campo, const char16_t *mascara) {
        return d->FieldByName(QLatin1String(campo))->AsDecimal().format(mascara);
    };
    // prodes in the list already joins product, brand and packaging. vun is the box price over the
    // multiple: CX12 at 120 gives 10,00.
    return d->FieldByName("prodes")->AsString() + u' ' + numero("uvemult", u"0") + u' ' + numero("vun", u"#,##0.00") +
           u' ' + numero("vcx", u"#,##0.00");
}

struct SugCadTest : ::testing::Test, kv::test::BancoDeTela {
    SugCadTest()
    {
        listaPrecos(tdb);
        CodigoEmpresa = 1;
    }
    ~SugCadTest() override { CodigoEmpresa = 0; }
    // The price tables and registers as text, to show nothing was written.
    QString banco() const
    {
        // Every row of the four tables is taken as JSON, sorted and hashed, so any insert, update
        // or delete changes the result whatever the scan order.
        return noBanco("select md5(string_agg(t, ';' order by t)) from (select row_to_json(x)::text t from tp_tl x "
                       "union all select row_to_json(x)::text from tp_bl_ncontr x union all select row_to_json(x)::text "
                       "from uve x union all select row_to_json(x)::text from est x) s");
    }
};

TEST_F(SugCadTest, TheListHoldsTheMultiUnitPackagingsOfTheChannelsTable)
{
    EXPECT_EQ(kv::ColunaPrecoLivro(1), "3");
    struct Caso {
        const char *nome;
        std::function<void(kv::FiltroSugCad &)> ajusta;
        QStringList esperado;
    } casos[] = {
        {"telemarketing for taxpayers: 6 and 12 of product 1, the single unit of 2 and 3",
         [](kv::FiltroSugCad &) {},
          {"BISCOITO ALFA CX12 12 10,00 120,00", "BISCOITO ALFA CX6 6 10,00 60,00", "MACARRAO ALFA PCT 1 5,00 5,00",
          "BOLACHA BETA UN 1 7,00 7,00"}},
        {"the counter for non-taxpayers reads its own table", [](kv::FiltroSugCad &f) {
             // Channel 1 for non-taxpayers reads tp_bl_ncontr, which prices only CX6 at 66, so vun
             // is 66 / 6 = 11,00.
             f.canal = 1;
             f.contribuinte = false;
         },
         {"BISCOITO ALFA CX6 6 11,00 66,00"}},
        {"brand", [](kv::FiltroSugCad &f) { f.marca = 2; }, {"BOLACHA BETA UN 1 7,00 7,00"}},
        {"subcategory", [](kv::FiltroSugCad &f) { f.subcategoria = 2; }, {"MACARRAO ALFA PCT 1 5,00 5,00"}},
        {"main and alternative supplier", [](kv::FiltroSugCad &f) { f.fornecedor = 50; },
         {"MACARRAO ALFA PCT 1 5,00 5,00", "BOLACHA BETA UN 1 7,00 7,00"}},
        {"department, section and category", [](kv::FiltroSugCad &f) {
             // Segment 3 alone narrows the list to the biscuits of brand BETA, which sit in the
             // same department, section and category.
             f.departamento = 1;
             f.secao = 1;
             f.categoria = 1;
             f.segmento = 3;
         },
         {"BOLACHA BETA UN 1 7,00 7,00"}},
    };
    for (const Caso &c : casos) {
        // Each case starts from a new filter with the book and company set, then applies its own
        // change.
        kv::FiltroSugCad f;
        f.livro = 1;
        f.empresa = 1;
        c.ajusta(f);
        TQuery q;
        q.SetDatabase(vuzov);
        // The builder takes the book's price column, here "3", and puts the statement into the
        // query.
        kv::SqlSugCad(f, kv::ColunaPrecoLivro(1)).AplicaEm(q);
        q.Open();
        QStringList obtido;
        for (q.First(); !q.Eof(); q.Next())
            obtido << linhaSugCad(&q);
        EXPECT_EQ(obtido, c.esperado) << c.nome;
    }
}

TEST(SugCadCanal, OnlyTheKnownChannelTablesEnterTheStatement)
{
    struct Caso {
        int canal;
        bool contribuinte;
        const char *tabela;
    } casos[] = {{0, true, "tp_tl"}, {1, true, "tp_bl"},          {2, true, "tp_av"},
                 {0, false, "tp_tl_ncontr"}, {1, false, "tp_bl_ncontr"}, {2, false, "tp_av_ncontr"}};
    // The channel index 0 to 2 picks the table, and a non-taxpayer adds the suffix _ncontr.
    for (const Caso &c : casos)
        EXPECT_EQ(kv::TabelaCanalSugCad(c.canal, c.contribuinte), c.tabela);
    // Channels outside 0 to 2 raise.
    EXPECT_THROW(kv::TabelaCanalSugCad(-1, true), Exception);
    EXPECT_THROW(kv::TabelaCanalSugCad(3, true), Exception);
    kv::FiltroSugCad f;
    // A price column with anything beyond a column code, and an empty one, both raise.
    EXPECT_THROW(kv::SqlSugCad(f, QStringLiteral("3 from pro; --")), Exception);
    EXPECT_THROW(kv::SqlSugCad(f, QString()), Exception);
}

struct TelaSugCad : SugCadTest {
    // MostraTela finds the screen by class name through this registry.
    TelaSugCad() { kv::RegistraTelasRelatorios(); }
    ~TelaSugCad() override
    {
        delete FrmSugCad;
        kv::LimpaRegistroTelas();
    }
    TFrmSugCad *abre()
    {
        kv::MostraTela(QStringLiteral("TFrmSugCad"));
        return FrmSugCad;
    }
    TFrmSugCad *seleciona()
    {
        TFrmSugCad *f = abre();
        f->EditLP->SetText(QStringLiteral("1"));
        // With book 1 typed in, the first tool button loads the list.
        f->ToolButton1->Click();
        return f;
    }
    static QStringList marcas(TFrmSugCad *f)
    {
        QStringList r;
        // Column x holds the mark: "X" for marked, a space for unmarked.
        for (f->QSugCad.First(); !f->QSugCad.Eof(); f->QSugCad.Next())
            r << f->QSugCad.FieldByName("x")->AsString();
        return r;
    }
    static std::vector<TextoDesenhado> imprime(TFrmSugCad *f)
    {
        // With the filter on, only the marked rows print. It is turned off again so the grid shows
        // every row afterwards.
        f->QSugCad.SetFiltered(true);
        kv::CanvasGravacao canvas(2.54);
        // Printing draws onto the recording canvas, and TextosDesenhados returns each drawn text
        // with its page and position.
        f->RvSystem1Print(canvas);
        f->QSugCad.SetFiltered(false);
        return kv::test::TextosDesenhados(canvas);
    }
};

TEST_F(TelaSugCad, WithoutABookNothingIsSelectedAndWithOneTheButtonsFollowTheRows)
{
    TFrmSugCad *f = abre();
    ASSERT_TRUE(f);
    // A new screen starts on channel 0 for taxpayers, with printing disabled until the list has
    // rows.
    EXPECT_EQ(f->RgCanal->ItemIndex(), 0);
    EXPECT_TRUE(f->checkContribuinte->Checked());
    EXPECT_FALSE(f->tbImprimir->Enabled());
    {
        kv::ModalScript script;
        // The script answers 1 to the message box that refuses a search without a book.
        script.result(1);
        f->ToolButton1->Click();
        EXPECT_EQ(kv::test::textos(script), QStringList{"Selecione pelo menos o livro de preço."});
    }
    EXPECT_FALSE(f->QSugCad.Active());
    f->EditLP->SetText(QStringLiteral("1"));
    f->ToolButton1->Click();
    // Four rows, the same as the first SQL case.
    EXPECT_EQ(f->QSugCad.RecordCount(), 4);
    EXPECT_TRUE(f->tbImprimir->Enabled());
    EXPECT_TRUE(f->tbExportar->Enabled());
    // Brand 9 does not exist, so the list comes back empty and both output buttons are disabled.
    f->EditMarca->SetText(QStringLiteral("9"));
    f->ToolButton1->Click();
    EXPECT_FALSE(f->tbImprimir->Enabled());
    EXPECT_FALSE(f->tbExportar->Enabled());
}

TEST_F(TelaSugCad, PricesFollowEachOtherThroughTheMultipleAndAWordIsRefused)
{
    const QString antes = banco();
    TFrmSugCad *f = seleciona();
    TQuery &q = f->QSugCad;
    // Packaging 13 is CX12, multiple 12.
    ASSERT_TRUE(q.Locate("uvessegcod", 13));
    ASSERT_EQ(q.FieldByName("uvemult")->AsDecimal(), kv::Decimal(12));
    // With the unit price column selected, editing it recomputes the box: 10,50 × 12 = 126.
    f->DBGrid1->SetSelectedIndex(5);
    q.Edit();
    q.FieldByName("vun")->SetAsString(QStringLiteral("10,50"));
    EXPECT_EQ(q.FieldByName("vcx")->AsDecimal(), kv::Decimal::fromString(u"126"));
    // With the box price column selected the link runs the other way: 120 / 12 = 10.
    f->DBGrid1->SetSelectedIndex(6);
    q.FieldByName("vcx")->SetAsString(QStringLiteral("120,00"));
    EXPECT_EQ(q.FieldByName("vun")->AsDecimal(), kv::Decimal(10));
    try {
        // A word raises, and both prices keep their last values.
        q.FieldByName("vcx")->SetAsString(QStringLiteral("doze"));
        ADD_FAILURE() << "a word taken as a price";
    } catch (const kv::BaseException &e) {
        EXPECT_EQ(e.message(), "'doze' is not a valid floating point value");
    }
    EXPECT_EQ(q.FieldByName("vcx")->AsDecimal(), kv::Decimal(120));
    EXPECT_EQ(q.FieldByName("vun")->AsDecimal(), kv::Decimal(10));
    // Post only keeps the change in the client's dataset.
    q.Post();
    // Outside the price columns (here the mark's) neither price moves the other.
    f->DBGrid1->SetSelectedIndex(0);
    q.Edit();
    q.FieldByName("vun")->SetAsString(QStringLiteral("11"));
    q.Post();
    EXPECT_EQ(q.FieldByName("vcx")->AsDecimal(), kv::Decimal(120));
    // Append raises EAbort, so no row can be added.
    EXPECT_THROW(q.Append(), EAbort);
    EXPECT_EQ(q.RecordCount(), 4);
    EXPECT_EQ(banco(), antes);
}

TEST_F(TelaSugCad, TheMarkColumnsTitleClearsThenSetsEveryMarkAndADoubleClickTogglesOne)
{
    TFrmSugCad *f = seleciona();
    EXPECT_EQ(marcas(f), (QStringList{"X", "X", "X", "X"}));
    TColumn *marca = f->DBGrid1->Columns(0);
    // On a fully marked list the first click on the mark column's title clears every mark and the
    // second sets them all again.
    f->DBGrid1->OnTitleClick(marca);
    EXPECT_EQ(marcas(f), (QStringList{" ", " ", " ", " "}));
    f->DBGrid1->OnTitleClick(marca);
    EXPECT_EQ(marcas(f), (QStringList{"X", "X", "X", "X"}));
    f->QSugCad.First();
    // A double click toggles only the current row, here the first.
    f->DBGrid1->OnDblClick(f->DBGrid1);
    EXPECT_EQ(marcas(f), (QStringList{" ", "X", "X", "X"}));
    // Another title searches its column.
    kv::ModalScript script;
    // A title outside the mark column opens a search box. Typing "bolacha" and accepting moves the
    // cursor to product 3.
    script.call([](QDialog &d) {
        if (auto *e = d.findChild<QLineEdit *>())
            e->setText(QStringLiteral("bolacha"));
        d.accept();
    });
    f->DBGrid1->OnTitleClick(f->DBGrid1->Columns(2));
    EXPECT_EQ(f->QSugCad.FieldByName("uveestprocod")->AsInteger(), 3);
}

TEST_F(TelaSugCad, NothingMarkedPrintsTheHeadingsAndNoItems)
{
    TFrmSugCad *f = seleciona();
    // All marks are cleared, and title index 1 heads the page "Tabela de Preço".
    f->DBGrid1->OnTitleClick(f->DBGrid1->Columns(0));
    f->ComboBoxTitulo->SetItemIndex(1);
    const std::vector<TextoDesenhado> t = imprime(f);
    ASSERT_TRUE(Procura(t, QStringLiteral("Tabela de Preço")));
    ASSERT_TRUE(Procura(t, QStringLiteral("Livro de preço:")));
    EXPECT_TRUE(Procura(t, QStringLiteral("1 - LIVRO UM")));
    EXPECT_TRUE(Procura(t, QStringLiteral("Totais:")));
    // The item count is 0 because nothing is marked.
    EXPECT_TRUE(Procura(t, QStringLiteral("0 Ítens")));
    EXPECT_FALSE(Procura(t, QStringLiteral("ALFA")));
    EXPECT_EQ(t.back().pagina, 1);
}

TEST_F(TelaSugCad, BrandAndSubcategoryHeadingsGroupTheRowsAndRepeatOnANewPage)
{
    // Packagings of product 2 enough to fill the first page exactly: the
    // second brand then arrives less than 2 cm above the limit.
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvediv, uvecom, uveseq) "
             "select 1000 + g, 2, 'A', 'FARDO' || lpad(g::text, 3, '0'), 'FD', 1 + g, 1 + g, 'S', 1 + g "
             "from generate_series(1, 90) g;"
             "insert into tp_tl (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_3) "
             "select 1, 2, 1000 + g, g from generate_series(1, 90) g");
    // The list now holds CX12 and CX6, the 90 bundles of product 2 and product 3's unit. The first
    // print counts how many bundles fit on page 1.
    TFrmSugCad *f = seleciona();
    int cabem = 0;
    for (const TextoDesenhado &e : imprime(f))
        cabem += e.pagina == 1 && e.texto.startsWith(QLatin1String("MACARRAO ALFA FARDO"));
    // The bounds make sure page 1 fills with bundles and the rest spill over.
    ASSERT_GT(cabem, 10);
    ASSERT_LT(cabem, 90);
    // Bundles past those that fit are deleted. If 40 fit, codes 1041 to 1090 go, so brand ALFA
    // ends exactly at the foot of page 1.
    tdb.exec(QStringLiteral("delete from tp_tl where tp_cl_ssegcod > %1").arg(1000 + cabem));
    f->ToolButton1->Click();
    // Product 2's unit pack no longer shows now that it has multi-unit bundles: 2 boxes of product
    // 1 + the bundles + product 3's unit.
    ASSERT_EQ(f->QSugCad.RecordCount(), 2 + cabem + 1);
    const std::vector<TextoDesenhado> t = imprime(f);
    // No text may be drawn at or below y 30 on any page.
    for (const TextoDesenhado &e : t)
        EXPECT_LT(e.y, 30.0) << e.texto.toStdString();
    // The headings of each page, in order (brand and subcategory are drawn
    // around the middle of the page).
    std::map<int, QStringList> cabecalhos;
    // Only texts starting between x 8.25 and 10.35 count, which picks up the centred brand and
    // subcategory headings.
    for (const TextoDesenhado &e : t)
        if (e.x > 8.25 && e.x < 10.35 && !e.texto.trimmed().isEmpty())
            cabecalhos[e.pagina] << e.texto.trimmed();
    ASSERT_EQ(cabecalhos.size(), 2u);
    // BETA's headings appear at the end of page 1 and again on page 2, where its one row is
    // printed.
    EXPECT_EQ(cabecalhos[1], (QStringList{"ALFA", "BISCOITOS", "MASSAS", "BETA", "BISCOITOS"}));
    EXPECT_EQ(cabecalhos[2], (QStringList{"BETA", "BISCOITOS"}));
    const TextoDesenhado *beta = Procura(t, QStringLiteral("BOLACHA BETA UN"));
    ASSERT_TRUE(beta);
    EXPECT_EQ(beta->pagina, 2);
    const TextoDesenhado *ultimaAlfa = nullptr;
    for (const TextoDesenhado &e : t)
        if (e.texto.startsWith(QLatin1String("MACARRAO ALFA FARDO")))
            ultimaAlfa = &e;
    ASSERT_TRUE(ultimaAlfa);
    EXPECT_EQ(ultimaAlfa->pagina, 1);
    // The total on the last page counts every listed row.
    EXPECT_TRUE(Procura(t, QString::number(2 + cabem + 1) + QStringLiteral(" Ítens")));
}

TEST_F(TelaSugCad, PrintingAndExportingTakeTheMarkedRowsAndEditedPricesWithoutWriting)
{
    const QString antes = banco();
    // PdfDesenho captures the printout as a PDF for the text checks below.
    kv::test::PdfDesenho pdf;
    TFrmSugCad *f = seleciona();
    // Title index 0 heads the printout "Sugestão de Cadastro".
    f->ComboBoxTitulo->SetItemIndex(0);
    TQuery &q = f->QSugCad;
    ASSERT_TRUE(q.Locate("uveestprocod", 2));
    // Double-clicking unmarks product 2, so MACARRAO is left out of both outputs.
    f->DBGrid1->OnDblClick(f->DBGrid1);
    ASSERT_TRUE(q.Locate("uvessegcod", 12));
    // CX6's unit price becomes 9,50, and the box follows at 9,50 × 6 = 57,00.
    f->DBGrid1->SetSelectedIndex(5);
    q.Edit();
    q.FieldByName("vun")->SetAsString(QStringLiteral("9,5"));
    q.Post();
    f->tbImprimir->Click();
    ASSERT_EQ(pdf.execucoes, 1);
    EXPECT_FALSE(pdf.paisagem());
    // FaltaEmOrdem returns the first text not found in the given order, or an empty string when
    // all of them appear in sequence.
    EXPECT_EQ(pdf.FaltaEmOrdem({"SAO PAULO", "Sugestão de Cadastro", "Pagina: 0001", "Livro de preço:", "1 - LIVRO UM",
                                "Cód. Barra", "Preço Cx", "ALFA", "BISCOITOS", "BISCOITO ALFA CX12", "120,00", "7890006",
                                "BISCOITO ALFA CX6", "R1", "6", "9,50", "57,00", "BETA", "BISCOITOS",
                                "BOLACHA BETA UN", "Totais:", "3 Ítens"}),
              QString())
        << pdf.texto().toStdString();
    EXPECT_FALSE(pdf.texto().contains(QStringLiteral("MACARRAO")));
    EXPECT_FALSE(q.Filtered());

    kv::test::MesaDeTeste mesa;
    {
        kv::ModalScript script;
        // The export dialog gets option 1 and the bbSelAb button, and &OK answers the message that
        // follows.
        script.with<TFormExportaArq>([](TFormExportaArq &d) {
            d.RadioGroup1->SetItemIndex(1);
            d.bbSelAb->Click();
        });
        script.press("&OK");
        f->tbExportar->Click();
        // A remaining count of zero shows that both scripted dialogs came up.
        EXPECT_EQ(script.remaining(), 0);
    }
    const QStringList arquivos = QDir(mesa.NaMesa(QString())).entryList({QStringLiteral("Sugestao De Cadastro *")});
    ASSERT_EQ(arquivos.size(), 1);
    QFile arquivo(mesa.NaMesa(arquivos.first()));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString exportado = QString::fromLatin1(arquivo.readAll());
    // The three marked rows give four CR LF line ends.
    EXPECT_EQ(exportado.count(QStringLiteral("\r\n")), 4) << exportado.toStdString();
    // The exported row carries the edited prices, separated by ';'.
    EXPECT_TRUE(exportado.contains(QStringLiteral("9,50;57,00;"))) << exportado.toStdString();
    EXPECT_FALSE(exportado.contains(QStringLiteral("MACARRAO")));
    EXPECT_FALSE(q.Filtered());
    EXPECT_EQ(banco(), antes);
}

TEST_F(TelaSugCad, TheProgramFoldersLogoHeadsEachPageAndAMissingOneIsLeftOut)
{
    // The logo is looked for in this test's program folder, which is created empty.
    kv::test::ProgramasFalsos programas;  // the program folder of the test
    QDir().mkpath(programas.pastaPrograma());
    kv::test::PdfDesenho pdf;
    TFrmSugCad *f = seleciona();
    // The same list is printed first without a logo file, then with one.
    for (const bool comLogo : {false, true}) {
        if (comLogo) {
            QImage logo(40, 10, QImage::Format_RGB32);
            logo.fill(Qt::red);
            ASSERT_TRUE(logo.save(QDir(programas.pastaPrograma()).filePath(QStringLiteral("Logo.bmp")), "BMP"));
        }
        f->tbImprimir->Click();
        EXPECT_EQ(pdf.FaltaEmOrdem({"Pagina: 0001", "4 Ítens"}), QString()) << comLogo;
        QProcess imagens;
        // pdfimages lists the pictures in the generated PDF.
        imagens.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf.arquivo()});
        imagens.waitForFinished(30000);
        // pdfimages lists two heading lines and one line per picture.
        const int linhas = QString::fromUtf8(imagens.readAllStandardOutput()).trimmed().split(u'\n').size();
        // The difference is no picture without the file and one picture with it.
        EXPECT_EQ(linhas - 2, comLogo ? 1 : 0) << comLogo;
    }
}

} // namespace
