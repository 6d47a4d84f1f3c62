// The sample report written as PDF and read back with the poppler tools and
// zbarimg, as a reader of the file would see it.
#include "platform/report/CanvasRave.h"
#include "platform/util/BaseException.h"
#include "platform/report/Pintura.h"
#include "platform/report/tests/ExemploRelatorio.h"
#include "tests/support/QtPrinters.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Returns only standard output. If the program cannot start or does not finish within 60 seconds,
// it returns a "não terminou" text instead, so the caller's checks fail with that text.
QString executa(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);  // zbarimg talks on stderr
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000))
        return QStringLiteral("<%1 não terminou>").arg(programa);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The texts must appear in this order in the page's text.
void emOrdem(const QString &texto, const QStringList &esperados)
{
    // Each search starts past the end of the previous match. For example, after "0001" is found at
    // index 100, the search for "Produto 1" starts at 104.
    qsizetype pos = 0;
    for (const QString &e : esperados) {
        const qsizetype achado = texto.indexOf(e, pos);
        ASSERT_GE(achado, 0) << "faltou ou fora de ordem: " << e.toStdString() << "\n" << texto.toStdString();
        pos = achado + e.size();
    }
}

} // namespace

// Each test gets a fresh temporary folder for its PDF and page images.
class PDF : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString arquivo() const { return dir.filePath("exemplo.pdf"); }

    void SetUp() override
    {
        // Without fonts every glyph is a box and nothing complains.
        ASSERT_TRUE(QFontInfo(QFont("DejaVu Sans")).family().contains("DejaVu"));
    }
};

TEST_F(PDF, SampleReportReadsBackAsTextMetadataAndCodes)
{
    test::ExemploRelatorio exemplo;
    const std::vector<PaginaRel> paginas = Prepara(exemplo.rel);
    // The title, header and 60 rows of 14 points do not fit on one page, so the report spills onto
    // a second.
    ASSERT_EQ(paginas.size(), 2u);
    // InfoDocumento::De carries the report's title, subject and keywords, which the pdfinfo checks
    // below look for.
    SalvaPDF(paginas, arquivo(), InfoDocumento::De(exemplo.rel));

    const QString p1 = executa("pdftotext", {"-layout", "-f", "1", "-l", "1", arquivo(), "-"});
    const QString p2 = executa("pdftotext", {"-layout", "-f", "2", "-l", "2", arquivo(), "-"});
    emOrdem(p1, {"EMPRESA EXEMPLO LTDA", "Relatório de Exemplo", "Código", "Descrição", "0001", "Produto 1",
                 "0002", "Produto 2", "Página 1 de 2"});
    emOrdem(p2, {"EMPRESA EXEMPLO LTDA", "Código", "Produto 59", "0060", "Produto 60", "Observação 1",
                 "Observação 3", "Total de itens: 60", "Página 2 de 2"});
    // The title band prints only on the first page, while the page header and column headers
    // repeat on page 2.
    EXPECT_FALSE(p2.contains("Relatório de Exemplo"));
    EXPECT_FALSE(p1.contains("Produto 60"));

    const QString info = executa("pdfinfo", {arquivo()});
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Relatório de Exemplo"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2"))) << info.toStdString();
    const QString meta = executa("pdfinfo", {"-meta", arquivo()});
    // Escaped in the XML, whole again for the reader.
    EXPECT_TRUE(meta.contains("<pdf:Keywords>Número:123; Destinatário: CLIENTE &amp; FILHOS &lt;LTDA&gt;</pdf:Keywords>"))
        << meta.toStdString();
    EXPECT_TRUE(meta.contains("Listagem de itens"));

    // pdftoppm writes its PNG files with the "pagina" prefix, so the filter should match exactly
    // the one page rendered at 150 dpi.
    executa("pdftoppm", {"-r", "150", "-f", "1", "-l", "1", "-png", arquivo(), dir.filePath("pagina")});
    const QStringList imagens = QDir(dir.path()).entryList({"pagina*.png"});
    ASSERT_EQ(imagens.size(), 1);
    const QStringList lidos =
        executa("zbarimg", {"--quiet", dir.filePath(imagens.first())}).split(u'\n', Qt::SkipEmptyParts);
    // zbarimg prints one "TYPE:data" line for each code it finds.
    EXPECT_TRUE(lidos.contains("CODE-128:" + test::kChaveAcesso)) << lidos.join("\n").toStdString();
    EXPECT_TRUE(lidos.contains("QR-Code:" + test::kQRCodeNFCe)) << lidos.join("\n").toStdString();
}

TEST_F(PDF, StreamGetsTheSameDocumentAndAnUnwritableFileRaises)
{
    test::ExemploRelatorio exemplo;
    const std::vector<PaginaRel> paginas = Prepara(exemplo.rel);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SalvaPDF(paginas, &buffer, InfoDocumento::De(exemplo.rel));
    EXPECT_TRUE(buffer.data().startsWith("%PDF-"));
    EXPECT_TRUE(buffer.data().contains("Relat"));

    // A path in folders that do not exist and a null device both raise BaseException instead of
    // failing silently.
    EXPECT_THROW(SalvaPDF(paginas, dir.filePath("nao/existe/x.pdf"), InfoDocumento{}), kv::BaseException);
    EXPECT_THROW(SalvaPDF(paginas, static_cast<QIODevice *>(nullptr), InfoDocumento{}), kv::BaseException);
}

TEST_F(PDF, RotatedLabelsImagesAndShapesReachThePage)
{
    Relatorio rel;
    BandaRel &b = rel.Banda(TipoBanda::Detalhe, 300);
    ElementoRel girado;
    // The area is 20 points wide and 200 tall, so a 12-point label can only run its length along
    // the height once it is turned.
    girado.area = QRectF(10, 10, 20, 200);
    girado.texto = "TEXTO GIRADO";
    girado.tamanho = 12;
    girado.angulo = 90;
    b.Adiciona(girado);
    ElementoRel imagem;
    imagem.tipo = TipoElemento::Imagem;
    imagem.area = QRectF(100, 10, 100, 50);
    // A 20 by 10 image has the same 2:1 shape as the 100 by 50 area. At 72 dpi a pixel is a point,
    // so pixel (150, 35) lies inside the area if the band starts at the page corner, as these
    // checks assume.
    imagem.imagem = QImage(20, 10, QImage::Format_RGB32);
    imagem.imagem.fill(Qt::red);
    b.Adiciona(imagem);
    // The frame, ellipse and line share one area, so the frame's left edge at x = 250 is drawn in
    // black.
    for (TipoElemento t : {TipoElemento::Quadro, TipoElemento::Elipse, TipoElemento::Linha}) {
        ElementoRel forma;
        forma.tipo = t;
        forma.area = QRectF(250, 10, 80, 80);
        b.Adiciona(forma);
    }
    const std::vector<PaginaRel> paginas = Prepara(rel);
    const QImage img = ImagemPagina(paginas[0], 72);
    // The image keeps its 2:1 proportion inside the 100x50 area: all red.
    EXPECT_EQ(img.pixelColor(150, 35), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(250, 50), QColor(Qt::black));  // left side of the frame
    // Turned by 90 degrees the label's ink runs down its narrow area.
    int primeira = -1, ultima = -1;
    // Only columns 10 to 29, the label's area, are scanned. Dark pixels spread over more than 60
    // rows show that the text runs vertically.
    for (int y = 0; y < 300; ++y)
        for (int x = 10; x < 30; ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                ultima = y;
                if (primeira < 0)
                    primeira = y;
            }
    EXPECT_GT(ultima - primeira, 60);

    SalvaPDF(paginas, arquivo(), InfoDocumento{});
    const QString texto = executa("pdftotext", {"-raw", arquivo(), "-"}).simplified();
    EXPECT_TRUE(texto.contains("TEXTO GIRADO")) << texto.toStdString();
}

TEST_F(PDF, CanvasDrawsInUnitsRecordsWhatItDrewAndLendsAPainter)
{
    // Coordinates are taken in centimetres here, as the check that the right-aligned text ends at
    // Cm(19) shows.
    CanvasGravacao canvas(2.54);
    canvas.Font()->SetName("DejaVu Sans");
    canvas.Font()->SetSize(10);
    canvas.Font()->SetStyle(fsBold);
    canvas.PrintLeft(1, 2, "Mapa de separacao");
    canvas.Font()->SetStyle(0);
    canvas.PrintRight(19, 2, "Pagina: 0001");
    canvas.MoveTo(1, 2.5);
    canvas.LineTo(19, 2.5);
    canvas.Painter()->setFont(QFont("DejaVu Sans", 10));
    canvas.Painter()->drawText(QPointF(40, 100), "Desenhado no pintor");
    canvas.NewPage();
    canvas.PrintCenter(10.5, 2, "Segunda");
    // Each call is recorded as one line: E, D or C for left, right or centred text with x, y,
    // font, size and B or N style, then the text after "|"; L for a line; P for a new page.
    // Drawing done through Painter is not recorded.
    EXPECT_EQ(canvas.Registro, (QStringList{"E 1.00 2.00 DejaVu Sans 10 B|Mapa de separacao",
                                            "D 19.00 2.00 DejaVu Sans 10 N|Pagina: 0001", "L 1.00 2.50 19.00 2.50",
                                            "P", "C 10.50 2.00 DejaVu Sans 10 N|Segunda"}));
    EXPECT_GT(canvas.LineHeight(), 0.3);  // about 0.41 cm for 10 points
    EXPECT_LT(canvas.LineHeight(), 0.5);

    const std::vector<PaginaRel> paginas = canvas.Paginas();
    ASSERT_EQ(paginas.size(), 2u);
    // The right-aligned text ends at 19 cm.
    const ItemPagina &direita = paginas[0].itens[1];
    EXPECT_NEAR(direita.area.right(), Cm(19), 0.01);

    SalvaPDF(paginas, arquivo(), InfoDocumento{});
    const QString p1 = executa("pdftotext", {"-layout", "-f", "1", "-l", "1", arquivo(), "-"});
    // Text drawn through the lent painter lands on the same page, after the texts that were
    // printed first.
    emOrdem(p1, {"Mapa de separacao", "Pagina: 0001", "Desenhado no pintor"});
    EXPECT_TRUE(executa("pdftotext", {"-f", "2", "-l", "2", arquivo(), "-"}).contains("Segunda"));
}

TEST_F(PDF, PreviewShowsEveryPageHeadless)
{
    test::ExemploRelatorio exemplo;
    PreviaRelatorio previa(Prepara(exemplo.rel), InfoDocumento::De(exemplo.rel));
    ASSERT_EQ(previa.Paginas(), 2);
    const QImage pagina = previa.ImagemMostrada(0);
    // The default view is 96 pixels per inch, so the width is the page's 210 mm in points scaled
    // by 96/72. Zoom 50 halves that to 48/72.
    EXPECT_EQ(pagina.width(), qRound(Mm(210) * 96 / 72));
    previa.DefineZoom(50);
    EXPECT_EQ(previa.ImagemMostrada(1).width(), qRound(Mm(210) * 48 / 72));
}
