// The mail merge: the filters (bound, never spliced) and their statement,
// the export under a fixed clock, and the address labels on a label sheet
// from the label position typed, read back from the PDF.

#include "commercial/exports/MalaDireta.h"
#include "commercial/exports/RegistroExportacoes.h"
#include "commercial/exports/TFrmMalaDireta.h"
#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/TFormExportaArq.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"
#include "tests/support/DesktopTeste.h"
#include "tests/support/PalavrasPdf.h"
#include "tests/support/RelogioServidor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test starts with company 10 chosen, two companies, two sales areas, three customers with
// addresses, birthdays, groups and last purchases, two label layouts that differ in characters per
// line (40 and 12), layout 1 set as the mail merge's in both companies' configuration, and the
// mail merge screen open.
struct MalaDireta : ::testing::Test, kv::test::BancoDeTela {
    MalaDireta()
    {
        CodigoEmpresa = 10;
        // Ana (area 1, group 1) lives in Curitiba and takes deliveries in
        // São Paulo; Bruno (area 1, group 2) and Carla (area 2, group 1)
        // live in São Paulo.
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (4106902, 'CURITIBA', 'PR'), "
                 "  (3550308, 'SAO PAULO', 'SP') on conflict do nothing;"
                 "insert into par (parcod, pardes) values (10, 'DISTRIBUIDORA'), (20, 'FILIAL') on conflict do nothing;"
                 "insert into emp (empparcod) values (10), (20) on conflict do nothing;"
                 "insert into area_venda (av_codigo, av_descricao) values (1, 'NORTE'), (2, 'SUL');"
                 "insert into par (parcod, pardes, parfan, parrua, parbai, parcep, parmuncod) values "
                 "  (501, 'ANA LTDA DISTRIBUIDORA', 'ANA', 'RUA XV 10', 'CENTRO', '80000000', 4106902),"
                 "  (502, 'BRUNO ME', 'BRUNO', 'RUA A 2', 'MOOCA', '03100000', 3550308),"
                 "  (503, 'CARLA SA', 'CARLA', 'RUA B 3', 'LAPA', '05000000', 3550308);"
                 "insert into cli (cliparcod, clidnasc, cli_av_codigo, cli_cg_codigo, climuncodent, cliducomp) values "
                 "  (501, date '1980-03-15', 1, 1, 3550308, date '2026-05-10'),"
                 "  (502, date '1990-07-15', 1, 2, null, date '2026-01-10'),"
                 "  (503, date '1985-03-20', 2, 1, null, null);"
                 "insert into confgetiq (confgetiqid, confgetiqdes, confgetiqimpr, confgetiqpag, confgetiqfonte, "
                 "  confgetiqms, confgetiqme, confgetiqew, confgetiqeh, confgetiqems, confgetiqeme, confgetiqeql, "
                 "  confgetiqecar, confgetiqle, confgetiqce) values "
                 "  (1, 'CARTA', 'LASER', 'A4', 'DejaVu Sans Mono', 1, 0.5, 7, 3.8, 0.2, 0.3, 5, 40, 7, 3),"
                 "  (2, 'PIMACO', 'LASER', 'A4', 'DejaVu Sans Mono', 1, 0.5, 7, 3.8, 0.2, 0.3, 5, 12, 7, 3);"
                 "insert into conf (confempparcod, conflay_etiq_maladireta) values (10, 1), (20, 1) on conflict "
                 "  (confempparcod) do update set conflay_etiq_maladireta = 1");
        kv::RegistraTelasExportacoes();
        kv::MostraTela(QStringLiteral("TFrmMalaDireta"));
        f = FrmMalaDireta;
    }
    ~MalaDireta() override
    {
        delete FrmMalaDireta;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
    }
    // Runs the selection and lists the codes of every row of QMala joined by commas, e.g.
    // "501,503"; no row gives an empty string.
    QString selecionados()
    {
        f->ToolButton1Click(nullptr);
        QStringList codigos;
        for (f->QMala.First(); !f->QMala.Eof(); f->QMala.Next())
            codigos << f->QMala.FieldByName("cliparcod")->AsString();
        return codigos.join(',');
    }
    kv::test::DesktopTeste desktop;
    TFrmMalaDireta *f = nullptr;
};

TEST_F(MalaDireta, TheFiltersRestrictTheCustomersTogether)
{
    // The description of layout 1 is shown at opening, the layout the fixture set in conf for
    // company 10.
    EXPECT_EQ(f->EditLayEtiqDes->Text(), "CARTA");
    // Each case sets some filters and names the customers expected, in selection order; e.g. day
    // 15 matches Ana's 15 March and Bruno's 15 July birthdays, and month index 3 keeps only Ana's
    // March.
    const struct {
        const char *caso;
        std::function<void(TFrmMalaDireta &)> filtra;
        const char *clientes;
    } casos[] = {
        {"none", [](TFrmMalaDireta &) {}, "501,502,503"},
        {"customer and sales area",
         [](TFrmMalaDireta &t) {
             t.EditFCliCod->SetText("502");
             t.EditFAVCod->SetText("1");
         },
         "502"},
        {"customer of another area",
         [](TFrmMalaDireta &t) {
             // Customer 503 is of area 2, so both filters together select nothing.
             t.EditFCliCod->SetText("503");
             t.EditFAVCod->SetText("1");
         },
         ""},
        {"group", [](TFrmMalaDireta &t) { t.EditFCGCod->SetText("1"); }, "501,503"},
        {"day of any month", [](TFrmMalaDireta &t) { t.Edit1->SetText("15"); }, "501,502"},
        {"day and month",
         [](TFrmMalaDireta &t) {
             t.Edit1->SetText("15");
             t.ComboMes->SetItemIndex(3);
         },
         "501"},
        {"state of the registration address", [](TFrmMalaDireta &t) { t.EditFUF->SetText("SP"); }, "502,503"},
        {"state of the delivery address",
         [](TFrmMalaDireta &t) {
             // Index 1 of ComboEnd switches to the delivery address: only Ana's delivery town is
             // in SP, the others have none.
             t.EditFUF->SetText("SP");
             t.ComboEnd->SetItemIndex(1);
         },
         "501"},
        {"last purchase in a period",
         [](TFrmMalaDireta &t) {
             // Unchecking CheckQdata makes the period count; only Ana's last purchase, 10 May
             // 2026, falls in May.
             t.CheckQdata->SetChecked(false);
             t.DataDe->SetDate(QDate(2026, 5, 1));
             t.DataAte->SetDate(QDate(2026, 5, 31));
         },
         "501"},
        {"by name, descending",
         [](TFrmMalaDireta &t) {
             t.ComboOrdem->SetItemIndex(1);
             t.ComboCresc->SetItemIndex(1);
         },
         "503,502,501"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Every filter goes back to its default before each case, so no case inherits the previous
        // one's choices.
        for (TEdit *e : {f->EditFCliCod, f->EditFAVCod, f->EditFCGCod, f->Edit1, f->EditFUF})
            e->Clear();
        f->ComboMes->SetItemIndex(0);
        f->ComboEnd->SetItemIndex(0);
        f->CheckQdata->SetChecked(true);
        f->ComboOrdem->SetItemIndex(0);
        f->ComboCresc->SetItemIndex(0);
        c.filtra(*f);
        EXPECT_EQ(selecionados(), c.clientes);
    }

    // A typed code reaches the statement as a value, never as its text.
    kv::FiltrosMalaDireta filtros;
    // A code that is not a number is refused with a message naming the field, before any statement
    // is returned.
    filtros.areaVenda = "1 or 1=1";
    QVariantList parametros;
    try {
        kv::SqlMalaDireta(filtros, parametros);
        ADD_FAILURE() << "accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Informe um código válido em \"Área de Venda\".");
    }
    filtros.areaVenda = "1";
    filtros.uf = "SP' or '1'='1";
    parametros.clear();
    // The state goes in as a bound value: the text returned never holds it, and the values come in
    // the order asserted, the state before the area, which is passed as the integer 1.
    const QString sql = kv::SqlMalaDireta(filtros, parametros);
    EXPECT_FALSE(sql.contains("SP'"));
    EXPECT_EQ(parametros, (QVariantList{"SP' or '1'='1", 1}));
}

TEST_F(MalaDireta, TheExportIsNamedByTheServersClock)
{
    // The clock fixed at 05/06/2026 09:30:07 gives the file name's "05-06-2026 093007".
    kv::test::FixaRelogio(tdb, QStringLiteral("2026-06-05 09:30:07-03"));
    f->EditFAVCod->SetText("1");
    f->ToolButton1Click(nullptr);
    kv::ModalScript script;
    // The dialog takes option 1 and its bbSelAb button; one OK then answers the closing message.
    script.with<TFormExportaArq>([](TFormExportaArq &d) {
        d.RadioGroup1->SetItemIndex(1);
        d.bbSelAb->Click();
    });
    script.press("&OK");
    f->ToolButton4->Click();
    QFile arquivo(QDir(PastaDesktop()).filePath("MalaDireta 05-06-2026 093007.txt"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    QFile golden(kv::test::sourceDir() + "/commercial/exports/tests/golden/MalaDireta.txt");
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), golden.readAll());
}

TEST_F(MalaDireta, LabelsStartAtTheTypedPositionAndTheFieldsShowTheNextFreeOne)
{
    f->EditFAVCod->SetText("1");
    f->ToolButton1Click(nullptr);
    // Row 2, column 3 of a sheet of 7 rows and 3 columns: the last column
    // of the second row, then the start of the third row.
    f->EditLinha->SetText("2");
    f->EditColuna->SetText("3");
    // Layout 2 allows twelve characters a line, so long texts are cut; printing with it also makes
    // it the mail merge's layout.
    f->EditLayEtiqCod->SetText("2");
    const QList<kv::test::PalavraPdf> palavras = kv::test::PalavrasDoPdf(f->PaginasEtiquetas());
    // Ana fills row 2 column 3 and Bruno row 3 column 1, so the next free label is row 3, column
    // 2.
    EXPECT_EQ(f->EditLinha->Text(), "3");
    EXPECT_EQ(f->EditColuna->Text(), "2");
    // The layout chosen is the mail merge's, in every company's row.
    EXPECT_EQ(noBanco("select string_agg(distinct conflay_etiq_maladireta::text, ',') from conf"), "2");

    const auto palavra = [&](const char *texto) {
        for (const kv::test::PalavraPdf &p : palavras)
            if (p.texto == QLatin1String(texto))
                return p;
        ADD_FAILURE() << texto << " not printed";
        return kv::test::PalavraPdf{};
    };
    using kv::test::PontosDeCm;
    // The first line at the label's inner corner ("ANA" also opens the
    // trade name's line below it, at the same left).
    EXPECT_NEAR(palavra("ANA").x, PontosDeCm(0.5 + 0.3 + 2 * 7), 1.0);
    EXPECT_NEAR(palavra("LTDA").yMax, PontosDeCm(1 + 0.2 + 1 * 3.8), 3.5);
    // Bruno in the first column of row 3: 0.8 cm from the left and 1 + 0.2 + 2 × 3.8 = 8.8 cm from
    // the top.
    EXPECT_NEAR(palavra("BRUNO").x, PontosDeCm(0.5 + 0.3), 1.0);
    EXPECT_NEAR(palavra("ME").yMax, PontosDeCm(1 + 0.2 + 2 * 3.8), 3.5);
    // Twelve characters a line: the name is cut.
    EXPECT_NEAR(palavra("DIS").yMin, palavra("LTDA").yMin, 0.1);
    for (const char *texto : {"DISTRIBUIDORA", "CARLA"})
        for (const kv::test::PalavraPdf &p : palavras)
            EXPECT_NE(p.texto, QLatin1String(texto));
    // Line 3 the street, line 5 the municipality and state (the postal code
    // is beyond the twelve characters).
    const double altura = (palavra("XV").yMin - palavra("LTDA").yMin) / 2;
    EXPECT_GT(altura, 8.0);
    EXPECT_NEAR(palavra("CURITIBA-PR").yMin - palavra("LTDA").yMin, 4 * altura, 0.1);
    // Both labels fit on the first page.
    for (const kv::test::PalavraPdf &p : palavras)
        EXPECT_EQ(p.pagina, 1);
}

// A sheet that is not in the register prints nothing and says so; the
// configuration keeps the sheet it named.
TEST_F(MalaDireta, ALayoutThatIsGoneIsNamedInsteadOfPrintingEmptyPages)
{
    f->ToolButton1Click(nullptr);
    // No layout 7 exists in confgetiq.
    f->EditLayEtiqCod->SetText("7");
    try {
        f->PaginasEtiquetas();
        ADD_FAILURE() << "printed";
    } catch (const kv::BaseException &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("O layout de etiquetas 7 não está cadastrado: escolha o layout da "
                                                 "mala direta."));
    }
    // The failed print leaves every company's configuration on layout 1.
    EXPECT_EQ(noBanco("select string_agg(distinct conflay_etiq_maladireta::text, ',') from conf"), "1");
}

TEST_F(MalaDireta, ASheetFilledUpStartsANewPageOnlyForTheNextLabel)
{
    f->ToolButton1Click(nullptr);
    // Three customers from the last label of the sheet.
    f->EditLinha->SetText("7");
    f->EditColuna->SetText("3");
    const std::vector<kv::PaginaRel> paginas = f->PaginasEtiquetas();
    EXPECT_EQ(paginas.size(), 2u);
    EXPECT_EQ(f->EditLinha->Text(), "1");
    EXPECT_EQ(f->EditColuna->Text(), "3");

    // "+" opens the label sheet register when the program has it.
    kv::CadastroFolhaEtiquetasHook = nullptr;
    EXPECT_THROW(f->SpeedButton2->Click(), kv::BaseException);
    int aberto = 0;
    kv::CadastroFolhaEtiquetasHook = [&] { ++aberto; };
    f->SpeedButton2->Click();
    EXPECT_EQ(aberto, 1);
    // Cleared again so no later test calls a lambda holding this test's local counter.
    kv::CadastroFolhaEtiquetasHook = nullptr;
}

} // namespace
