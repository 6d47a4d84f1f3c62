// The report forms of the web service: the result tab with the progress in
// view while a slow server sends the report piece by piece, uncovered only
// when the whole page has arrived; and the viewer window's loading panel.
#include "reports/TFormBaseRelJasper.h"
#include "reports/TFormNavegador.h"
#include "reports/TRelatorioWebBrowser.h"

#include "core/RotinasDesktop.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WebBrowser.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProgressBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Serves one page in pieces, each sent only when the test asks, so the
// test sees every step of the download. Without a length the client cannot
// know the total.
class ServidorLento
{
public:
    // ServidorLento is a local HTTP server for a single connection. Once the request headers have
    // arrived it writes the status line, the headers (with Content-Length when asked) and the
    // first piece. Each later proximo() writes one more piece and closes after the last, while
    // ate() runs the event loop until a condition holds or ten seconds pass. TFormRelTesteWeb
    // builds a report request the way a descendant form does and shows it in the form's browser.
    // The tests point NomeServidorBanco at the server and check the result tab, the address, the
    // percentage and bar maximum, the cover lifted only by the top document, the format mapping,
    // the failure without a server, the address box and the viewer window.
    ServidorLento(QList<QByteArray> pedacos, bool comTamanho) : m_pedacos(std::move(pedacos)), m_comTamanho(comTamanho)
    {
        m_servidor.listen(QHostAddress::LocalHost);
        QObject::connect(&m_servidor, &QTcpServer::newConnection, [this] {
            m_socket = m_servidor.nextPendingConnection();
            QObject::connect(m_socket, &QTcpSocket::readyRead, m_socket, [this] {
                m_pedido += m_socket->readAll();
                // The reply waits for the blank line that ends the request headers. m_respondendo
                // makes sure the reply is written only once if more data arrives later.
                if (!m_pedido.contains("\r\n\r\n") || m_respondendo)
                    return;
                m_respondendo = true;
                QByteArray cabecalho = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n";
                if (m_comTamanho)
                    cabecalho += "Content-Length: " + QByteArray::number(m_pedacos.join().size()) + "\r\n";
                m_socket->write(cabecalho + "\r\n");
                // The first piece goes out together with the headers. Every later piece waits for
                // a call to proximo().
                proximo();
            });
        });
    }
    // Sends the next piece; after the last one the connection closes.
    void proximo()
    {
        // Does nothing before a client has connected or once every piece has been sent.
        if (!m_socket || m_enviados >= m_pedacos.size())
            return;
        m_socket->write(m_pedacos[m_enviados++]);
        m_socket->flush();
        if (m_enviados == m_pedacos.size())
            m_socket->disconnectFromHost();
    }
    QString servidor() const { return QStringLiteral("127.0.0.1:%1").arg(m_servidor.serverPort()); }
    QByteArray pedido() const { return m_pedido; }

private:
    QTcpServer m_servidor;
    QTcpSocket *m_socket = nullptr;
    QList<QByteArray> m_pedacos;
    bool m_comTamanho;
    QByteArray m_pedido;
    bool m_respondendo = false;
    int m_enviados = 0;
};

// Lets the interface run until the condition holds (bounded).
bool ate(const std::function<bool()> &condicao)
{
    // Each turn processes events for up to 20 ms. After ten seconds the loop stops and the final
    // check returns false, so a test fails instead of hanging.
    QDeadlineTimer prazo(10000);
    while (!condicao() && !prazo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condicao();
}

// A report form as descendants make them.
class TFormRelTesteWeb : public TFormBaseRelJasper
{
public:
    void tbGerarClick(TObject *Sender) override
    {
        // The base handler runs first, so the switch to the result tab happens even when Exibir
        // raises below, as the test without a server shows.
        TFormBaseRelJasper::tbGerarClick(Sender);
        TRelatorioWebBrowser relatorio(QStringLiteral("kv_cliente_sem_venda"));
        relatorio.AdicionaParametroInteiro(QStringLiteral("P_EMP"), 1);
        // The output kind comes from FormatoSaida, which maps the format radio (see the mapping
        // test).
        relatorio.Exibir(WebBrowser1, FormatoSaida());
    }
};

struct ResultadoWeb : ::testing::Test, kv::test::BancoDeTela {
    ResultadoWeb()
    {
        CodigoEmpresa = 1;
        CodigoUsuario = 12;
        // The server name is cleared, so a test that sets nothing runs with no report server
        // configured.
        NomeServidorBanco().clear();
    }
    ~ResultadoWeb() override
    {
        NomeServidorBanco().clear();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
};

TEST_F(ResultadoWeb, TheProgressFollowsTheDownloadAndOnlyTheTopDocumentUncoversTheResult)
{
    const QByteArray pagina = "<html><body>" + QByteArray(188, 'x') + "</body></html>";
    // The pieces are 50, 100 and 64 bytes, so the percentages after each one are 23, 70 and 100.
    ServidorLento servidor({pagina.left(50), pagina.mid(50, 100), pagina.mid(150)}, true);
    NomeServidorBanco() = servidor.servidor();
    TFormRelTesteWeb tela;
    tela.DoCreate();
    // A new form shows the first tab with the result uncovered.
    EXPECT_EQ(tela.PageControl1->ActivePageIndex(), 0);
    EXPECT_FALSE(tela.ResultadoCoberto());
    tela.rgFormato->SetItemIndex(0);
    tela.tbGerar->click();

    EXPECT_EQ(tela.PageControl1->ActivePageIndex(), 1);
    EXPECT_TRUE(tela.ResultadoCoberto());
    // The address is built from the server, the report, formato=html for index 0, P_USU=12 from
    // CodigoUsuario, and the added P_EMP=1.
    EXPECT_EQ(tela.EditEndereco->Text(), "http://" + servidor.servidor() +
                                             "/jasperphp/gerarRelatorio.php?relatorio=kv_cliente_sem_venda&"
                                             "formato=html&P_USU=12&P_EMP=1");
    // 50 of 214 bytes is 23.4%, shown as "23%".
    ASSERT_TRUE(ate([&] { return tela.lbPerc->Caption() == "23%"; })) << tela.lbPerc->Caption().toStdString();
    // The bar's maximum comes from Content-Length.
    EXPECT_EQ(tela.ProgressBar1->maximum(), 214);
    EXPECT_TRUE(tela.ResultadoCoberto());
    EXPECT_TRUE(servidor.pedido().startsWith("GET /jasperphp/gerarRelatorio.php?relatorio=kv_cliente_sem_venda&"));

    servidor.proximo();
    // 150 of 214 bytes is 70.1%, shown as "70%".
    ASSERT_TRUE(ate([&] { return tela.lbPerc->Caption() == "70%"; })) << tela.lbPerc->Caption().toStdString();
    // A frame of the page completing leaves the progress in view.
    tela.WebBrowser1->OnDocumentComplete(tela.WebBrowser1, "http://" + servidor.servidor() + "/frame", false);
    EXPECT_TRUE(tela.ResultadoCoberto());

    servidor.proximo();
    // Only after the last piece and the close does the top document complete, which uncovers the
    // result at 100%.
    ASSERT_TRUE(ate([&] { return !tela.ResultadoCoberto(); }));
    EXPECT_EQ(tela.lbPerc->Caption(), "100%");
    EXPECT_TRUE(tela.WebBrowser1->BodyText().contains("xxxx"));
}

TEST_F(ResultadoWeb, AnUnknownTotalShowsZeroPercentAndFormatsGiveTheirKinds)
{
    // No Content-Length is sent, so the client cannot know the total.
    ServidorLento servidor({"<html><body>", "parte</body></html>"}, false);
    NomeServidorBanco() = servidor.servidor();
    TFormRelTesteWeb tela;
    tela.DoCreate();
    tela.tbGerarClick(nullptr);
    // The bar starts at a maximum of 100: 0 comes from the first piece.
    ASSERT_TRUE(ate([&] { return tela.ProgressBar1->maximum() == 0; }));
    EXPECT_EQ(tela.lbPerc->Caption(), "0%");
    servidor.proximo();
    ASSERT_TRUE(ate([&] { return !tela.ResultadoCoberto(); }));

    // The expected kinds are indexed by item + 1. No selection (-1) and index 0 both give 3, index
    // 1 gives 1 and index 2 gives 2.
    const int esperados[] = {3, 3, 1, 2};
    for (int item = -1; item < 3; ++item) {
        tela.rgFormato->SetItemIndex(item);
        EXPECT_EQ(tela.FormatoSaida(), esperados[item + 1]) << item;
    }
}

TEST_F(ResultadoWeb, WithoutAReportServerTheFormRaisesAfterSwitchingToTheResult)
{
    TFormRelTesteWeb tela;
    tela.DoCreate();
    try {
        // No server name is set, so generating raises after the tab switch.
        tela.tbGerarClick(nullptr);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith("Os relatórios Jasper não estão configurados no sistema.\r\n"));
    }
    EXPECT_EQ(tela.PageControl1->ActivePageIndex(), 1);
}

TEST_F(ResultadoWeb, TheAddressBoxIsForTheSupportLoginOnly)
{
    // Of the two logins, only the support login makes the address box visible.
    for (const char *login : {"ana", "kelvora"}) {
        LoginUsuario = QString::fromLatin1(login);
        TFormRelTesteWeb tela;
        tela.DoCreate();
        EXPECT_EQ(!tela.gbEndereco->isHidden(), LoginUsuario == "kelvora") << login;
    }
    // The global login is set back, so later tests do not run as the support login.
    LoginUsuario = "ana";
}

TEST_F(ResultadoWeb, TheViewerWindowShowsTheBrowserWhenThePageHasArrivedAndKeepsItsText)
{
    QTemporaryDir dados;
    const QByteArray anterior = qgetenv("XDG_DATA_HOME");
    // The text file saved by the viewer lands under XDG_DATA_HOME, so pointing it at a temporary
    // folder keeps the file inside the test. The old value is put back at the end.
    qputenv("XDG_DATA_HOME", dados.path().toLocal8Bit());
    ServidorLento servidor({"<html><body>relatorio pronto</body></html>"}, true);
    TFormNavegador tela;
    tela.DoCreate();
    // A new window shows the loading state until a page has arrived.
    EXPECT_TRUE(tela.Carregando());
    const QString url = "http://" + servidor.servidor() + "/rel.html";
    tela.AbrirURL(url);
    ASSERT_TRUE(ate([&] { return !tela.Carregando(); }));
    EXPECT_TRUE(tela.WebBrowser1->BodyText().contains("relatorio pronto"));

    ServidorLento outro({"<html><body>texto baixado</body></html>"}, true);
    tela.EditURL->SetText("http://" + outro.servidor() + "/rel.html");
    // The memo receives the text of the page on show, while the saved file holds what was
    // downloaded from the address now in the edit, which is the second server's page.
    tela.tbImprimirClick(nullptr);
    EXPECT_TRUE(tela.Memo1->Text().contains("relatorio pronto"));
    QFile arquivo(kv::ArquivoTextoNavegador());
    EXPECT_TRUE(arquivo.fileName().startsWith(dados.path()));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(arquivo.readAll().contains("texto baixado"));
    qputenv("XDG_DATA_HOME", anterior);
}

} // namespace
