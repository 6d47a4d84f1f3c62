// The listing preview reached through Listagem: its grid, the columnar A4
// report read back from the PDF, the printer job and the export; and the
// printer-type dialog.
#include "printing/TFormImpr.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasGravacao.h"
#include "core/TFormExportaArq.h"
#include "platform/db/TQuery.h"
#include "platform/report/CanvasRave.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "printing/TFormEscolheImpr.h"
#include "printing/tests/ApoioImpressao.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServidorImpressao.h"

#include <QBuffer>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Tests the listing preview that Listagem opens, along with the printer-type dialog. The fixture
// fixes the clock and the company's municipality. comPreview runs Listagem and hands the open
// TFormImpr to a check, then closes it. The listing pages are written to an in-memory PDF by pdfDe
// and read back one page at a time by textoPdf, which uses the pdftotext tool. CanvasGravacao
// records drawing calls as text lines, so horizontal positions can be checked. Printing goes to a
// local test print server whose job is awaited once the preview has closed, and the export file is
// named after the fixed time.
QString textoPdf(const QByteArray &pdf, int pagina)
{
    QProcess p;
    p.start("pdftotext", {"-layout", "-f", QString::number(pagina), "-l", QString::number(pagina), "-", "-"});
    p.write(pdf);
    p.closeWriteChannel();
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Writes the pages through SalvaPDF with default options into a memory buffer and returns its
// bytes.
QByteArray pdfDe(const std::vector<kv::PaginaRel> &paginas)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    kv::SalvaPDF(paginas, &b, {});
    return b.data();
}

struct Listagens : kv::test::BaseImpressao {
    Listagens()
    {
        // This instant appears both in the printed date and in the export file's name "10-03-2026
        // 162005".
        FixaRelogio("2026-03-10 16:20:05-03");
        tdb.exec("update par set parmuncod = 4106902 where parcod = 1");
        kv::RegistraImpressao();
    }
    ~Listagens()
    {
        // The hooks are cleared so the next fixture installs its own.
        kv::MostraListagem = {};
        kv::EscolheTipoImpressoraHook = {};
        kv::LimpaRegistrosImpressao();
    }

    // Runs Listagem over the statement and hands the open preview to `f`.
    void comPreview(const QString &sql, const std::function<void(TFormImpr &)> &f)
    {
        kv::ModalScript script;
        script.with<TFormImpr>([&](TFormImpr &form) {
            f(form);
            form.Close();
        });
        // Listagem blocks in the modal preview until the script closes it. The check on
        // remaining() then proves the preview really opened.
        Listagem(nullptr, "Clientes", sql);
        EXPECT_EQ(script.remaining(), 0);
    }
};

// 67 rows is one more than a page holds, so page two gets row 67 and the total.
const QString kLinhas67 = "select g as codigo, 'CLIENTE ' || g as nome from generate_series(1, 67) g order by g";

TEST(ListagemPreview, ListagemOpensThePreviewWithItsColumnsAndPrintsPagesOf66Rows)
{
    Listagens l;
    l.comPreview(kLinhas67, [](TFormImpr &f) {
        EXPECT_EQ(f.Caption(), "Visualizar Impressão");
        ASSERT_EQ(f.DBGrid1->ColumnCount(), 2);
        EXPECT_EQ(f.DBGrid1->Columns(0)->FieldName(), "codigo");
        EXPECT_EQ(f.DBGrid1->Columns(1)->Title()->Caption(), "Nome");
        EXPECT_GT(f.DBGrid1->Columns(1)->Width(), 0);
        EXPECT_TRUE(f.RichEdit1->Text().contains("Listagem de Clientes"));
        EXPECT_EQ(f.TituloRelatorio, "Listagem de Clientes");

        // 66 rows fit on the first page and the last row spills onto the second, which gives two
        // pages.
        const auto paginas = f.PaginasListagem();
        ASSERT_EQ(paginas.size(), 2u);
        const QByteArray pdf = pdfDe(paginas);
        const QString p1 = textoPdf(pdf, 1);
        const QString p2 = textoPdf(pdf, 2);
        EXPECT_TRUE(p1.contains("Listagem de Clientes"));
        EXPECT_TRUE(p1.contains("CURITIBA, 10 de março de 2026"));
        EXPECT_TRUE(p1.contains("Pagina: 0001"));
        EXPECT_TRUE(p1.contains("CODIGO"));
        EXPECT_TRUE(p1.contains("CLIENTE 66"));
        EXPECT_FALSE(p1.contains("CLIENTE 67"));
        // The record count is printed only after the last row, so only page two shows it.
        EXPECT_FALSE(p1.contains("Total de registros"));
        EXPECT_TRUE(p2.contains("Pagina: 0002"));
        EXPECT_TRUE(p2.contains("CLIENTE 67"));
        EXPECT_TRUE(p2.contains("Total de registros: 67"));

        // The page number's position counts its characters as centimetres.
        kv::CanvasGravacao canvas(2.54);
        // With factor 2.54 the recorded coordinates are in centimetres.
        f.RvSysListagemPrint(canvas);
        // Each recorded line holds the operation, then its x position, then "|" and the text. The
        // page number must be drawn at x 18.00.
        EXPECT_TRUE(canvas.Registro.filter("|Pagina: 0001").value(0).startsWith("E 18.00 "))
            << canvas.Registro.filter("Pagina").join("\n").toStdString();
    });
}

TEST(ListagemPreview, ManyColumnsPrintOnlyThoseStartingBeforeFifteenCentimetres)
{
    Listagens l;
    QStringList colunas;
    for (int c = 1; c <= 12; ++c)
        colunas << QString("'valor%1' as coluna_%1").arg(c);
    l.comPreview("select " + colunas.join(", "), [](TFormImpr &f) {
        EXPECT_EQ(f.DBGrid1->ColumnCount(), 12);
        kv::CanvasGravacao canvas(2.54);
        f.RvSysListagemPrint(canvas);
        // Column titles print in upper case with the underscore turned into a space, for example
        // "COLUNA 3".
        const QStringList titulos = canvas.Registro.filter(QRegularExpression("\\|COLUNA \\d+"));
        ASSERT_FALSE(titulos.isEmpty());
        // With twelve columns some start beyond 15 cm, so fewer than twelve titles are drawn.
        ASSERT_LT(titulos.size(), 12);
        for (const QString &t : titulos)
            EXPECT_LE(t.section(' ', 1, 1).toDouble(), 15.0) << t.toStdString();
        // Every row prints as many cells as there are titles.
        EXPECT_EQ(canvas.Registro.filter("|valor").size(), titulos.size());
    });
}

TEST(ListagemPreview, PrintedWithTwoCopiesAndExportedUnderTheServerTime)
{
    Listagens l;
    // This is a local print server for the test. If it could not start, Erro explains why.
    kv::test::ServidorImpressao servidor;
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    l.comPreview(kLinhas67, [&](TFormImpr &f) {
        // Sends the same pages to the server's queue, asking for two copies.
        kv::Imprime(f.PaginasListagem(), servidor.Fila(), 2, "Listagem");
        kv::ModalScript exporta;
        exporta.with<TFormExportaArq>([](TFormExportaArq &e) {
            e.RadioGroup1->SetItemIndex(1);
            e.bbSelAb->Click();
        });
        exporta.result(1);
        f.tbExportar->Click();
        EXPECT_EQ(exporta.remaining(), 0);
    });
    const auto job = servidor.AguardaJob(1);
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->copias, 2);
    EXPECT_TRUE(job->dados.startsWith("%PDF"));
    EXPECT_TRUE(textoPdf(job->dados, 2).contains("Total de registros: 67"));
    // The export file name is built from the fixed clock, in day-month-year then
    // hour-minute-second form.
    const QByteArray exportado = kv::test::LeArquivo(l.NaMesa("Carteira 10-03-2026 162005.txt"));
    // Fields are separated by semicolons, with a trailing semicolon and CRLF on each line. The
    // header row comes from the field names.
    EXPECT_TRUE(exportado.startsWith("codigo;nome;\r\n1;CLIENTE 1;\r\n")) << exportado.left(60).toStdString();
}

TEST(EscolhaTipoImpressora, OkAndEnterHandTheTypeEscHandsNothing)
{
    Listagens l;
    struct Caso {
        int item;
        std::function<void(TFormEscolheImpr &)> resposta;
        const char *tipo;
    } casos[] = {
        {0, [](TFormEscolheImpr &f) { f.Button1->Click(); }, "MATRICIAL"},
        {1, [](TFormEscolheImpr &f) { f.Button1->Click(); }, "JATO"},
        {1, [](TFormEscolheImpr &f) { QChar k(u'\r'); f.FormKeyPress(&f, k); }, "JATO"},
        {0, [](TFormEscolheImpr &f) { QChar k(u'\x1b'); f.FormKeyPress(&f, k); }, ""},
    };
    for (const Caso &c : casos) {
        kv::ModalScript script;
        script.with<TFormEscolheImpr>([&](TFormEscolheImpr &f) {
            EXPECT_EQ(f.Caption(), "Escolha o Tipo de Impressora");
            // Every case starts from the first item, so the first case never has to move the
            // selection.
            EXPECT_EQ(f.RadioGroup1->ItemIndex(), 0);
            f.RadioGroup1->SetItemIndex(c.item);
            c.resposta(f);
        });
        // The screens reach the dialog through the core routine.
        EXPECT_EQ(EscolheTipoImpressora(), QString::fromLatin1(c.tipo));
        EXPECT_EQ(script.remaining(), 0);
    }
}

} // namespace
