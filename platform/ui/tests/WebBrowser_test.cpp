// The browser of the report screens: what it shows, what it hands to the
// desktop, and the events the screens follow, against files and a small
// local HTTP server.
#include "platform/ui/WebBrowser.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/ServidorHttp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using kv::test::ServidorHttp;

namespace {

// Polls ReadyState in 20 ms slices of event processing until the page is complete or 10 seconds
// pass. On timeout it returns quietly, leaving the following EXPECT to report the page that never
// finished.
void aguardaCompleto(TWebBrowser &b)
{
    QDeadlineTimer prazo(10000);
    while (b.ReadyState() != TWebBrowser::READYSTATE_COMPLETE && !prazo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Records the browser's events in the order they fire. The static AbreDocumentoExterno hook is
// taken over for the object's lifetime and cleared in the destructor, so no later test calls into
// a destroyed object.
struct Eventos {
    QStringList log;
    std::vector<std::pair<int, int>> progresso;
    QString arquivoExterno;

    explicit Eventos(TWebBrowser &b)
    {
        // The handlers capture this, so each test declares Eventos after its browser.
        b.OnBeforeNavigate2 = [this](TObject *, const QString &url, bool &) { log << "antes " + url; };
        b.OnProgressChange = [this](TObject *, int p, int m) { progresso.emplace_back(p, m); };
        b.OnStatusTextChange = [this](TObject *, const QString &t) { log << "status " + t; };
        b.OnDocumentComplete = [this](TObject *, const QString &url, bool topo) {
            log << QStringLiteral("completo %1 %2").arg(url).arg(topo);
        };
        TWebBrowser::AbreDocumentoExterno = [this](const QString &arquivo) { arquivoExterno = arquivo; };
    }
    ~Eventos() { TWebBrowser::AbreDocumentoExterno = nullptr; }
};

} // namespace

TEST(WebBrowser, HtmlPageIsShownWithTheEventsTheReportFormsFollow)
{
    const QByteArray html = "<html><body><h1>Relat\xc3\xb3rio de vendas</h1><p>Total: 10</p></body></html>";
    ServidorHttp servidor(200, html, "text/html; charset=utf-8");
    TWebBrowser b;
    Eventos ev(b);
    const QString url = servidor.endereco("/jasperphp/gerarRelatorio.php?relatorio=kv_x&formato=html&P_USU=1");
    b.Navigate(url);
    EXPECT_LT(b.ReadyState(), TWebBrowser::READYSTATE_COMPLETE);  // returns before the page
    aguardaCompleto(b);
    EXPECT_EQ(b.ReadyState(), TWebBrowser::READYSTATE_COMPLETE);
    // The accented title only matches if the charset from the Content-Type header is applied to
    // the HTML bytes.
    EXPECT_TRUE(b.BodyText().contains(QStringLiteral("Relatório de vendas"))) << b.BodyText().toStdString();
    EXPECT_EQ(ev.log.first(), "antes " + url);
    // The last event is the completion of the top-level document, with the flag printed as 1.
    EXPECT_EQ(ev.log.last(), "completo " + url + " 1");
    ASSERT_FALSE(ev.progresso.empty());
    // The last progress pair has both values equal to the body size, meaning the whole body
    // arrived.
    EXPECT_EQ(ev.progresso.back(), std::make_pair(int(html.size()), int(html.size())));
    // HTML stays in the browser and nothing is handed to the desktop.
    EXPECT_TRUE(ev.arquivoExterno.isEmpty());
}

TEST(WebBrowser, PdfAndSpreadsheetGoToTheDesktopsProgramAsFiles)
{
    struct Caso {
        QByteArray tipo;
        QString sufixo;
    } casos[] = {{"application/pdf", ".pdf"}, {"application/vnd.ms-excel", ".xls"}};
    for (const Caso &c : casos) {
        // Both types get the same body, so the suffix can only come from the content type. Bytes 1
        // and 2 check that the file is written unchanged, as binary.
        const QByteArray corpo = "%PDF-1.4 conteudo binario \x01\x02";
        ServidorHttp servidor(200, corpo, c.tipo);
        TWebBrowser b;
        Eventos ev(b);
        b.Navigate(servidor.endereco("/r"));
        aguardaCompleto(b);
        ASSERT_TRUE(ev.arquivoExterno.endsWith(c.sufixo)) << ev.arquivoExterno.toStdString();
        QFile f(ev.arquivoExterno);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), corpo);
        // Removes the handed-over file so that repeated runs leave nothing behind.
        f.remove();
    }
}

TEST(WebBrowser, FailuresShowAsThePageAndCancelledNavigationsLoadNothing)
{
    QTemporaryDir dir;
    TWebBrowser b;
    Eventos ev(b);
    const QString faltando = QUrl::fromLocalFile(dir.filePath("nao-existe.html")).toString();
    b.Navigate(faltando);
    aguardaCompleto(b);
    // A failed load is shown as page text and still ends with a top-level completion event.
    EXPECT_TRUE(b.BodyText().startsWith("Não foi possível abrir")) << b.BodyText().toStdString();
    EXPECT_EQ(ev.log.last(), "completo " + faltando + " 1");

    b.OnBeforeNavigate2 = [](TObject *, const QString &, bool &cancela) { cancela = true; };
    b.Navigate(QStringLiteral("about:blank"));
    // Checked right after Navigate with no wait: a cancelled navigation keeps the error page shown
    // before.
    EXPECT_TRUE(b.BodyText().startsWith("Não foi possível abrir"));

    b.OnBeforeNavigate2 = nullptr;
    b.Navigate(QStringLiteral("about:blank"));
    // about:blank is complete as soon as Navigate returns, with no wait, and shows an empty body.
    EXPECT_EQ(b.ReadyState(), TWebBrowser::READYSTATE_COMPLETE);
    EXPECT_TRUE(b.BodyText().isEmpty());
}
