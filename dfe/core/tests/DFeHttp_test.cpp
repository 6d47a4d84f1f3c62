// The HTTPS transport of the signing facade against a local server that
// requires a client certificate of the test authority: bodies, statuses,
// time-outs, the per-thread mode and the failure messages.

#include "dfe/core/TDFeHttpOpenSSL.h"

#include "CertificadosTeste.h"
#include "ServidorTeste.h"
#include "dfe/core/ERURoDFeException.h"
#include "tests/support/QtPrinters.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

class TransporteHttps : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { servidor = std::make_unique<servteste::Servidor>(true); }
    static void TearDownTestSuite() { servidor.reset(); }

    void SetUp() override
    {
        m_ssl.SetSSLCryptLib(cryOpenSSL);
        m_ssl.SetSSLHttpLib(httpOpenSSL);
        m_ssl.SetArquivoPFX(certteste::empresa().pfx);
        m_ssl.SetSenha(certteste::senha());
        m_ssl.ArquivoAutoridades = certteste::caPem();
        m_pedidosAntes = servidor->pedidos().size();
    }

    static QString url(const char *caminho) { return servidor->url(QString::fromLatin1(caminho)); }

    // The requests the server got during this test.
    QList<QJsonObject> pedidos() const { return servidor->pedidos().mid(m_pedidosAntes); }

    static QString falha(const std::function<void()> &chamada)
    {
        try {
            chamada();
        } catch (const ERURoDFeException &e) {
            return e.message();
        }
        return QString();
    }

    static inline std::unique_ptr<servteste::Servidor> servidor;
    TDFeSSL m_ssl;
    qsizetype m_pedidosAntes = 0;
};

TEST_F(TransporteHttps, ReplyBodyAndTheRequestAsSent)
{
    const QString corpo = QStringLiteral("<consStatServ>ação</consStatServ>");
    EXPECT_EQ(m_ssl.Enviar(corpo, url("/ok"), QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/X"),
                           QString(), QStringLiteral("Bearer abc")),
              QStringLiteral("<ok>resposta</ok>"));
    EXPECT_EQ(m_ssl.HTTPResultCode(), 200);
    EXPECT_EQ(m_ssl.InternalErrorCode(), 0);

    ASSERT_EQ(pedidos().size(), 1);
    const QJsonObject pedido = pedidos().at(0);
    EXPECT_EQ(pedido.value(QStringLiteral("metodo")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(pedido.value(QStringLiteral("corpo")).toString(), corpo);
    EXPECT_EQ(pedido.value(QStringLiteral("cliente")).toString(), QStringLiteral("EMPRESA TESTE LTDA:11222333000181"));
    const QJsonObject cabecalhos = pedido.value(QStringLiteral("cabecalhos")).toObject();
    EXPECT_EQ(cabecalhos.value(QStringLiteral("Content-Type")).toString(),
              QStringLiteral("application/soap+xml; charset=utf-8; "
                             "action=\"http://www.portalfiscal.inf.br/nfe/wsdl/X\""));
    EXPECT_EQ(cabecalhos.value(QStringLiteral("Authorization")).toString(), QStringLiteral("Bearer abc"));
}

TEST_F(TransporteHttps, EmptyContentIsSentAsGet)
{
    EXPECT_EQ(m_ssl.Enviar(QString(), url("/ok"), QString()), QStringLiteral("<ok>resposta</ok>"));
    ASSERT_EQ(pedidos().size(), 1);
    EXPECT_EQ(pedidos().at(0).value(QStringLiteral("metodo")).toString(), QStringLiteral("GET"));
}

TEST_F(TransporteHttps, ServerErrorGivesTheCodesUrlAndBody)
{
    const QString endereco = url("/erro");
    EXPECT_EQ(falha([&] { m_ssl.Enviar(QStringLiteral("<a/>"), endereco, QString()); }),
              QStringLiteral("Erro Interno: 0\r\nErro HTTP: 500\r\nURL: ") + endereco +
                  QStringLiteral("\r\n\r\n<falha>interna</falha>"));
    // Without the status check the body of the error comes back.
    EXPECT_EQ(m_ssl.Enviar(QStringLiteral("<a/>"), endereco, QString(), QString(), QString(), false),
              QStringLiteral("<falha>interna</falha>"));
    EXPECT_EQ(m_ssl.HTTPResultCode(), 500);
    // A plain GET checks nothing.
    EXPECT_EQ(m_ssl.HTTPGet(endereco), QByteArray("<falha>interna</falha>"));
    EXPECT_EQ(m_ssl.HTTPResultCode(), 500);
}

// A reply is outside input: one past the transport's bound ends the request
// with a message, whether the facade sends or fetches a file.
TEST_F(TransporteHttps, ReplyPastTheBoundIsRefused)
{
    auto *transporte = dynamic_cast<TDFeHttpOpenSSL *>(m_ssl.SSLHttpClass());
    ASSERT_NE(transporte, nullptr);
    const QString endereco = url("/ok");
    const QString limite = QStringLiteral("Resposta do servidor maior que o limite de 16 bytes");
    transporte->TamanhoMaximoResposta = 16; // the answer has 17
    const QString msg = falha([&] { m_ssl.Enviar(QStringLiteral("<a/>"), endereco, QString()); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro Interno: "))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("\r\n") + limite + QStringLiteral("\r\n"))) << msg.toStdString();
    EXPECT_EQ(falha([&] { m_ssl.HTTPGet(endereco); }), limite);

    transporte->TamanhoMaximoResposta = 17;
    EXPECT_EQ(m_ssl.Enviar(QStringLiteral("<a/>"), endereco, QString()), QStringLiteral("<ok>resposta</ok>"));
}

TEST_F(TransporteHttps, SlowReplyIsTheSocketTimeOut)
{
    m_ssl.TimeOut = 800;
    const QString mensagem = falha([&] { m_ssl.Enviar(QStringLiteral("<a/>"), url("/lento"), QString()); });
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Erro Interno: 10060\r\nErro HTTP: 0\r\nURL: ") + url("/lento")))
        << mensagem.toStdString();
    EXPECT_EQ(m_ssl.InternalErrorCode(), 10060);
}

TEST_F(TransporteHttps, ConnectionsTheServerOrWeRefuse)
{
    // No client certificate: the server ends the handshake.
    m_ssl.UseCertificateHTTP = false;
    EXPECT_TRUE(falha([&] { m_ssl.Enviar(QStringLiteral("<a/>"), url("/ok"), QString()); })
                    .contains(QStringLiteral("\r\nErro HTTP: 0\r\n")));
    EXPECT_NE(m_ssl.InternalErrorCode(), 0);

    // A server certificate of an authority we do not trust.
    m_ssl.UseCertificateHTTP = true;
    m_ssl.ArquivoAutoridades.clear();
    EXPECT_TRUE(falha([&] { m_ssl.Enviar(QStringLiteral("<a/>"), url("/ok"), QString()); })
                    .startsWith(QStringLiteral("Erro Interno: ")));
    EXPECT_TRUE(pedidos().isEmpty());

    // Nobody listening.
    m_ssl.ArquivoAutoridades = certteste::caPem();
    EXPECT_TRUE(falha([&] { m_ssl.Enviar(QStringLiteral("<a/>"), QStringLiteral("https://127.0.0.1:1/"), QString()); })
                    .startsWith(QStringLiteral("Erro Interno: 10061\r\n")));
}

TEST_F(TransporteHttps, SendOnAThreadOfItsOwn)
{
    m_ssl.TimeOutPorThread = true;
    EXPECT_EQ(m_ssl.Enviar(QStringLiteral("<a/>"), url("/ok"), QString()), QStringLiteral("<ok>resposta</ok>"));

    EXPECT_TRUE(falha([&] { m_ssl.Enviar(QStringLiteral("<a/>"), url("/erro"), QString()); })
                    .startsWith(QStringLiteral("Erro na thread de envio: Erro Interno: 0\r\nErro HTTP: 500")));
    EXPECT_EQ(falha([&] { m_ssl.Enviar(QString(), url("/ok"), QString()); }),
              QStringLiteral("TDFeSendThread, parâmetros inválidos"));

    // Below one second the deadline is zero seconds: the caller gives up at
    // once and the worker is aborted.
    m_ssl.TimeOut = 900;
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(falha([&] { m_ssl.Enviar(QStringLiteral("<a/>"), url("/lento"), QString()); }),
              QStringLiteral("Timeout - Não foi possível obter a resposta do servidor"));
    // Well under the slow answer's 30 seconds, however busy the machine.
    EXPECT_LT(relogio.elapsed(), 15000);
}

TEST(EnvioAbandonado, AbortedWorkerLetsTheFacadeGo)
{
    // The facade waits for a worker that missed its deadline before it goes;
    // the abort makes that wait short.
    servteste::Servidor servidor(true);
    QElapsedTimer relogio;
    relogio.start();
    {
        TDFeSSL ssl;
        ssl.SetSSLCryptLib(cryOpenSSL);
        ssl.SetSSLHttpLib(httpOpenSSL);
        ssl.SetArquivoPFX(certteste::empresa().pfx);
        ssl.SetSenha(certteste::senha());
        ssl.ArquivoAutoridades = certteste::caPem();
        ssl.TimeOutPorThread = true;
        ssl.TimeOut = 500;
        EXPECT_THROW(ssl.Enviar(QStringLiteral("<a/>"), servidor.url(QStringLiteral("/lento")), QString()),
                     ERURoDFeException);
    }
    // Had the facade waited for its worker, the slow answer's 30 seconds.
    EXPECT_LT(relogio.elapsed(), 15000);
}

TEST(EnvioSemPrazo, ZeroOrNegativeTimeOutTakesTheDefaultDeadline)
{
    // A server that takes the connection and never answers: the kernel
    // accepts it into the backlog, nobody reads the request.
    const int escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(escuta, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    ASSERT_EQ(::bind(escuta, reinterpret_cast<sockaddr *>(&endereco), tamanho), 0);
    ASSERT_EQ(::listen(escuta, 4), 0);
    ASSERT_EQ(::getsockname(escuta, reinterpret_cast<sockaddr *>(&endereco), &tamanho), 0);
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(ntohs(endereco.sin_port));

    TDFeSSL ssl;
    ssl.SetSSLHttpLib(httpOpenSSL);
    ssl.UseCertificateHTTP = false;
    ssl.TimeOut = 0;
    EXPECT_EQ(ssl.TimeOutEfetivo(), TDFeSSL::TimeOutPadrao);
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_THROW(ssl.Enviar(QStringLiteral("<a/>"), url, QString()), ERURoDFeException);
    EXPECT_EQ(ssl.InternalErrorCode(), 10060);
    // The default deadline, not none: a busy machine only makes it later.
    EXPECT_GE(relogio.elapsed(), TDFeSSL::TimeOutPadrao - 500);
    EXPECT_LT(relogio.elapsed(), 4 * TDFeSSL::TimeOutPadrao);

    ssl.TimeOut = -1;
    EXPECT_EQ(ssl.TimeOutEfetivo(), TDFeSSL::TimeOutPadrao);
    ::close(escuta);
}

} // namespace
