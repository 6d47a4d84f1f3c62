// One web-service call: the envelope, the steps a descendant must supply,
// the send through OnTransmit, the Integrador or the HTTPS transport, the
// retries asked by OnTransmitError, the time-out, the saved files and the
// certificate's expiry.

#include "dfe/core/TDFeWebService.h"

#include "CertificadosTeste.h"
#include "ServidorTeste.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/Integrador.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/TRURoDFe.h"
#include "platform/util/Codificacao.h"
#include "tests/support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Used as Servico, as the namespace of both the header and body elements, and as the start of the
// SOAP action.
const QString servicoStatus = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4");
// The payload placed inside nfeDadosMsg; the file test expects it saved on its own with an XML
// declaration in front.
const QString consulta = QStringLiteral("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                        "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>");

// A descendant that fills every step with fixed values. Tests can then compare the exact envelope,
// URL and action that the base builds and hands to the transport.
class ServicoTeste : public TDFeWebService
{
public:
    using TDFeWebService::TDFeWebService;

    // Public so the HTTPS tests can point it at paths of the local test server.
    QString endereco = QStringLiteral("https://sefaz.local/ws");
    // Setting it to "*", as one test does, makes the action passed to the transport empty.
    QString acao = servicoStatus + QStringLiteral("/nfeStatusServicoNF");
    // Tests expect exactly one call per Executar, also when the send is retried or the call
    // throws.
    int encerramentos = 0;

protected:
    void DefinirURL() override { URL = endereco; }
    void DefinirServicoEAction() override
    {
        Servico = servicoStatus;
        SoapAction = acao;
    }
    void DefinirDadosMsg() override { DadosMsg = consulta; }
    // Runs the base preparation first, then names the component and method on the facade's
    // Integrador.
    void PrepararIntegrador() override
    {
        TDFeWebService::PrepararIntegrador();
        Componente->Integrador()->NomeComponente = QStringLiteral("NF-e");
        Componente->Integrador()->SetNomeMetodo(QStringLiteral("NfeStatusServico"), false);
    }
    // Its result sits in the header after cUF, as the envelope test spells out.
    QString GerarVersaoDadosSoap() override { return QStringLiteral("<versaoDados>4.00</versaoDados>"); }
    // Takes the SOAP answer unchanged and lets ConferirResposta check it. With an empty answer the
    // check logs "Erro ao obter resposta do webservice." and the call returns false.
    bool TratarResposta() override
    {
        RespostaDados = RespostaSoap;
        ConferirResposta();
        return true;
    }
    void EncerrarServico() override { ++encerramentos; }
    // A fixed prefix makes the saved names predictable: prefix, hyphen, suffix and ".xml".
    QString PrefixoArquivo() override { return QStringLiteral("20240315102030"); }
};

// A descendant that supplies nothing.
class ServicoVazio : public TDFeWebService
{
public:
    using TDFeWebService::TDFeWebService;
};

// Each test gets a fresh facade that saves into its own temporary folder and writes every log line
// into m_log.
class WebService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dfe.Configuracoes()->Arquivos()->SetPathSalvar(m_pasta.path());
        // Marks only "ERRO: " lines as handled, and only while m_absorverErros is set. A test can
        // thus turn errors into a false result instead of an exception.
        m_dfe.OnGerarLog = [this](const QString &linha, bool &tratado) {
            m_log.append(linha);
            tratado = m_absorverErros && linha.startsWith(QLatin1StringView("ERRO: "));
        };
    }

    // Answers every send with the text, counting the sends.
    void responderCom(const QString &resposta)
    {
        // Keeps what the base gave the transport, so tests can compare envelope, URL, action and
        // MIME type.
        m_dfe.OnTransmit = [this, resposta](const QString &dados, const QString &url, const QString &acao,
                                            const QString &mimeType, QString &retorno, int &, int &) {
            ++m_envios;
            m_enviado = dados;
            m_url = url;
            m_acao = acao;
            m_mimeType = mimeType;
            retorno = resposta;
        };
    }

    // Fails every send with the internal code.
    void falharCom(int codigoInterno)
    {
        // Leaves retorno empty and sets only the internal code, which the base treats as a failed
        // transmission ("Erro ao Transmitir").
        m_dfe.OnTransmit = [this, codigoInterno](const QString &, const QString &, const QString &, const QString &,
                                                 QString &, int &, int &interno) {
            ++m_envios;
            interno = codigoInterno;
        };
    }

    QTemporaryDir m_pasta;
    TRURoDFe m_dfe;
    QStringList m_log;
    // Read at every log line, so a test may flip it between two calls.
    bool m_absorverErros = false;
    int m_envios = 0;
    QString m_enviado, m_url, m_acao, m_mimeType;
};

TEST_F(WebService, EnvelopeOfTheCall)
{
    responderCom(QStringLiteral("<retConsStatServ/>"));
    QString transmitido;
    m_dfe.OnTransmitted = [&](const QString &xml, int) { transmitido = xml; };
    ServicoTeste servico(&m_dfe);
    EXPECT_TRUE(servico.Executar());

    const QString esperado =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                       "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                       "<soap12:Header><nfeCabecMsg xmlns=\"%1\"><cUF>35</cUF><versaoDados>4.00</versaoDados>"
                       "</nfeCabecMsg></soap12:Header>"
                       "<soap12:Body><nfeDadosMsg xmlns=\"%1\">%2</nfeDadosMsg></soap12:Body></soap12:Envelope>")
            .arg(servicoStatus, consulta);
    // The transport and OnTransmitted get the same text. It holds the declaration, the SOAP 1.2
    // namespaces, a header with cUF and the descendant's versaoDados, and the payload inside
    // nfeDadosMsg.
    EXPECT_EQ(m_enviado, esperado);
    EXPECT_EQ(transmitido, esperado);
    EXPECT_EQ(m_url, QStringLiteral("https://sefaz.local/ws"));
    EXPECT_EQ(m_acao, servicoStatus + QStringLiteral("/nfeStatusServicoNF"));
    EXPECT_EQ(servico.RespostaDados, QStringLiteral("<retConsStatServ/>"));
    EXPECT_EQ(servico.encerramentos, 1);
    // The first log line names the descendant's class.
    EXPECT_EQ(m_log.value(0), QStringLiteral("Inicio ServicoTeste"));
}

TEST_F(WebService, WithoutHeaderAndWithoutAction)
{
    responderCom(QStringLiteral("<ret/>"));
    ServicoTeste servico(&m_dfe);
    // An empty header element drops the whole Header from the envelope while the Envelope element
    // stays.
    servico.ElementoCabecalho.clear();
    servico.acao = QStringLiteral("*");
    servico.Executar();
    EXPECT_FALSE(m_enviado.contains(QStringLiteral("Header")));
    EXPECT_TRUE(m_enviado.contains(QStringLiteral("<soap12:Envelope ")));
    EXPECT_TRUE(m_acao.isEmpty());
}

TEST_F(WebService, StepsNotSuppliedAreReportedInOrder)
{
    // Absorbed errors let Executar go past each missing step, so every missing piece is logged in
    // the order the steps run.
    m_absorverErros = true;
    responderCom(QStringLiteral("<ret/>"));
    ServicoVazio servico(&m_dfe);
    EXPECT_FALSE(servico.Executar());
    QStringList erros;
    // mid(6) strips the six characters of "ERRO: ".
    for (const QString &linha : std::as_const(m_log))
        if (linha.startsWith(QLatin1StringView("ERRO: ")))
            erros.append(linha.mid(6));
    const QString c = QStringLiteral(" ServicoVazio");
    // Each missing Definir step is followed by the check of the value it should have set, for
    // example URL after DefinirURL.
    EXPECT_EQ(erros, QStringList({QStringLiteral("DefinirURL não implementado para:") + c,
                                  QStringLiteral("URL não definida para:") + c,
                                  QStringLiteral("DefinirServicoEAction não implementado para:") + c,
                                  QStringLiteral("Servico não definido para:") + c,
                                  QStringLiteral("SoapAction não definido para:") + c,
                                  QStringLiteral("DefinirDadosMsg não implementado para:") + c,
                                  QStringLiteral("GerarVersaoDadosSoap não implementado para:") + c,
                                  QStringLiteral("TratarResposta não implementado para:") + c}));

    // Without a handler that absorbs them, the first one stops the call.
    m_absorverErros = false;
    try {
        servico.Executar();
        ADD_FAILURE();
    } catch (const ERURoDFeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("DefinirURL não implementado para: ServicoVazio"));
    }
}

TEST_F(WebService, SentAgainOnlyWhenTheHandlerAsks)
{
    // An ordinary failure that the handler is allowed to retry.
    falharCom(1);
    int chamadas = 0;
    m_dfe.OnTransmitError = [&](int, int interno, const QString &, const QString &, const QString &, bool &retentar,
                                bool &) {
        EXPECT_EQ(interno, 1);
        // Retries for the first two failures only: calls 1 and 2 set retentar, call 3 does not,
        // giving 3 sends in all.
        retentar = ++chamadas <= 2;
    };
    ServicoTeste servico(&m_dfe);
    try {
        servico.Executar();
        ADD_FAILURE();
    } catch (const ERURoDFeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Erro ao Transmitir"));
    }
    EXPECT_EQ(m_envios, 3);
    // EncerrarServico still runs once although the call ends in an exception.
    EXPECT_EQ(servico.encerramentos, 1);
    EXPECT_TRUE(m_log.contains(QStringLiteral("ERRO: Erro ao Transmitir")));
}

TEST_F(WebService, SocketTimeOutEndsTheCallWhateverTheHandlerSays)
{
    // With this internal code the call throws the time-out exception after a single send. This
    // happens even though the handler asks for a retry and marks the error handled.
    falharCom(10060);
    m_dfe.OnTransmitError = [](int, int, const QString &, const QString &, const QString &, bool &retentar,
                               bool &tratado) {
        retentar = true;
        tratado = true;
    };
    ServicoTeste servico(&m_dfe);
    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the exception
    // type.
    EXPECT_THROW(
        {
            try {
                servico.Executar();
            } catch (const ERURoDFeExceptionTimeOut &e) {
                EXPECT_EQ(e.message(), QStringLiteral("Connection Time Out"));
                throw;
            }
        },
        ERURoDFeExceptionTimeOut);
    EXPECT_EQ(m_envios, 1);
}

TEST_F(WebService, HandledErrorsGiveFalse)
{
    // The transmission error handled: the call goes on with an empty answer,
    // which the descendant's check refuses.
    falharCom(1);
    // Handled without a retry: the call goes on with the empty answer left by falharCom.
    m_dfe.OnTransmitError = [](int, int, const QString &, const QString &, const QString &, bool &,
                               bool &tratado) { tratado = true; };
    m_absorverErros = true;
    ServicoTeste servico(&m_dfe);
    EXPECT_FALSE(servico.Executar());
    EXPECT_TRUE(m_log.contains(QStringLiteral("ERRO: Erro ao obter resposta do webservice.")));

    // The log handler absorbs the transmission error itself.
    m_dfe.OnTransmitError = nullptr;
    EXPECT_FALSE(servico.Executar());
    EXPECT_TRUE(m_log.contains(QStringLiteral("ERRO: Erro ao Transmitir")));
}

TEST_F(WebService, RequestAndReplyFiles)
{
    responderCom(QStringLiteral("<retConsStatServ>ação</retConsStatServ>"));
    ServicoTeste servico(&m_dfe);
    servico.SufixoEnvio = QStringLiteral("ped-sta");
    servico.SufixoResposta = QStringLiteral("sta");

    // With both switches off, nothing is written; the case of only one of them on is not tested
    // here.
    m_dfe.Configuracoes()->Geral()->Salvar = false;
    m_dfe.Configuracoes()->WebServices()->Salvar = false;
    servico.Executar();
    EXPECT_TRUE(QDir(m_pasta.path()).entryList(QDir::Files).isEmpty());

    m_dfe.Configuracoes()->Geral()->Salvar = true;
    m_dfe.Configuracoes()->WebServices()->Salvar = true;
    servico.Executar();
    // Every name is built from PrefixoArquivo, a hyphen and the suffix set on the service.
    const QString p = m_pasta.path() + QStringLiteral("/20240315102030-");
    const QString declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // The request file holds only the payload behind a UTF-8 declaration, and the -soap file holds
    // the full envelope as sent.
    EXPECT_EQ(QString::fromUtf8(certteste::ler(p + QStringLiteral("ped-sta.xml"))), declaracao + consulta);
    EXPECT_EQ(QString::fromUtf8(certteste::ler(p + QStringLiteral("ped-sta-soap.xml"))), servico.EnvelopeSoap);
    // The non-ASCII answer is stored as UTF-8 and reads back unchanged.
    EXPECT_EQ(QString::fromUtf8(certteste::ler(p + QStringLiteral("sta.xml"))),
              declaracao + QStringLiteral("<retConsStatServ>ação</retConsStatServ>"));
    EXPECT_TRUE(QFile::exists(p + QStringLiteral("sta-soap.xml")));
    // Four files: request, request envelope, reply and reply envelope.
    EXPECT_EQ(QDir(m_pasta.path()).entryList(QDir::Files).size(), 4);
}

// The answer was read: a copy of it that cannot be stored is told in the
// log, never turned into a failed call that hides what the service answered.
TEST_F(WebService, ReplyFileThatCannotBeWrittenLeavesTheAnswerRead)
{
    responderCom(QStringLiteral("<retConsStatServ>107</retConsStatServ>"));
    ServicoTeste servico(&m_dfe);
    servico.SufixoResposta = QStringLiteral("sta");
    // A folder stands where the reply file should go.
    QDir().mkpath(m_pasta.path() + QStringLiteral("/20240315102030-sta.xml"));
    EXPECT_TRUE(servico.Executar());
    EXPECT_EQ(servico.RespostaDados, QStringLiteral("<retConsStatServ>107</retConsStatServ>"));
    bool avisado = false;
    for (const QString &linha : std::as_const(m_log))
        avisado = avisado || linha.startsWith(QStringLiteral("ERRO: Erro ao salvar.\r\n"));
    EXPECT_TRUE(avisado) << m_log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(servico.encerramentos, 1);
}

TEST_F(WebService, ExpiredCertificateIsNotSent)
{
    responderCom(QStringLiteral("<ret/>"));
    TConfiguracoes *conf = m_dfe.Configuracoes();
    conf->Geral()->SetSSLCryptLib(cryOpenSSL);
    // The expired test certificate is refused before any send, so the transport is never called.
    conf->Certificados()->SetArquivoPFX(certteste::vencido().pfx);
    conf->Certificados()->SetSenha(certteste::senha());
    ServicoTeste servico(&m_dfe);
    try {
        servico.Executar();
        ADD_FAILURE();
    } catch (const ERURoDFeException &e) {
        // The message ends with the expiry date from CertDataVenc, formatted dd/MM/yyyy.
        EXPECT_EQ(e.message(), QStringLiteral("Data de Validade do Certificado já expirou: ") +
                                   m_dfe.SSL()->CertDataVenc().toString(QStringLiteral("dd/MM/yyyy")));
    }
    EXPECT_EQ(m_envios, 0);

    // Unless the check is switched off.
    conf->Certificados()->VerificarValidade = false;
    EXPECT_TRUE(servico.Executar());
}

// ---------------------------------------------------------------- Integrador

class RelogioParado : public kv::RelogioIntegrador
{
public:
    // A fixed clock. esperar moves it forward by the requested milliseconds instead of sleeping,
    // so waits in the Integrador take no real time.
    QDateTime momento = QDateTime(QDate(2024, 3, 15), QTime(10, 0, 0));
    QDateTime agora() override { return momento; }
    void esperar(int ms) override { momento = momento.addMSecs(ms); }
};

TEST_F(WebService, AnswerOfTheIntegrador)
{
    QTemporaryDir entrada, saida;
    RelogioParado relogio;
    TRURoIntegrador integrador;
    integrador.SetRelogio(&relogio);
    integrador.SetPastaInput(entrada.path());
    integrador.SetPastaOutput(saida.path());
    // The reply file must carry this number under Identificador/Valor to be matched to the
    // command.
    integrador.OnGetNumeroSessao = [](int &numero) { numero = 4242; };
    m_dfe.SetIntegrador(&integrador);

    // Writes the reply into the output folder before Executar, so it is already there when the
    // Integrador looks for it.
    const auto responder = [&](const QString &retorno) {
        certteste::gravar(saida.filePath(QStringLiteral("resposta.xml")),
                          QStringLiteral("<Integrador><Identificador><Valor>4242</Valor></Identificador>"
                                         "<IntegradorResposta><Codigo>AP</Codigo><Valor>Processado</Valor>"
                                         "</IntegradorResposta><Resposta><retorno>%1</retorno></Resposta>"
                                         "</Integrador>")
                              .arg(retorno)
                              .toUtf8());
    };
    const QString retorno = QStringLiteral("<retConsStatServ>107</retConsStatServ>");
    // Pipe-separated fields; here the seventh holds the Base64 of the answer, which becomes
    // RespostaSoap.
    responder(QStringLiteral("1|2|3|4|5|6|") + kv::base64Codificar(retorno.toUtf8()));
    ServicoTeste servico(&m_dfe);
    servico.VersaoDados = QStringLiteral("4.00");
    EXPECT_TRUE(servico.Executar());
    EXPECT_EQ(servico.RespostaSoap, retorno);
    // The command carried the envelope and the layout's parameters.
    const QStringList parametros = integrador.Parametros;
    EXPECT_TRUE(parametros.contains(QStringLiteral("versaoDados=4.00")));
    EXPECT_TRUE(parametros.contains(QStringLiteral("cUF=35")));
    EXPECT_TRUE(parametros.contains(QStringLiteral("dados=") + kv::base64Codificar(servico.EnvelopeSoap.toUtf8())));

    // No seventh field: the third field's text becomes the exception message.
    responder(QStringLiteral("1|2|Rejeição: serviço paralisado|4|5|6"));
    try {
        servico.Executar();
        ADD_FAILURE();
    } catch (const ERURoDFeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Rejeição: serviço paralisado"));
    }
    // Detaches the local integrador so the facade keeps no pointer to it once the test ends.
    m_dfe.SetIntegrador(nullptr);
}

// ---------------------------------------------------------------- HTTPS

class WebServiceHttps : public WebService
{
protected:
    // One HTTPS server serves the whole suite; it is created before the first test and destroyed
    // after the last.
    static void SetUpTestSuite() { servidor = std::make_unique<servteste::Servidor>(true); }
    static void TearDownTestSuite() { servidor.reset(); }

    void SetUp() override
    {
        WebService::SetUp();
        TConfiguracoes *conf = m_dfe.Configuracoes();
        conf->Geral()->SetSSLCryptLib(cryOpenSSL);
        conf->Geral()->SetSSLHttpLib(httpOpenSSL);
        conf->Certificados()->SetArquivoPFX(certteste::empresa().pfx);
        conf->Certificados()->SetSenha(certteste::senha());
        // A short time-out, so the slow path ends the call with the time-out exception.
        conf->WebServices()->SetTimeOut(800);
        m_dfe.SSL()->ArquivoAutoridades = certteste::caPem();
        // The server is shared, so requests are counted here and pedidos() returns only those made
        // by the current test.
        m_pedidosAntes = servidor->pedidos().size();
    }

    QList<QJsonObject> pedidos() const { return servidor->pedidos().mid(m_pedidosAntes); }

    static inline std::unique_ptr<servteste::Servidor> servidor;
    qsizetype m_pedidosAntes = 0;
};

TEST_F(WebServiceHttps, ReplyOfTheServerWithTheEnvelopeAsSent)
{
    ServicoTeste servico(&m_dfe);
    servico.endereco = servidor->url(QStringLiteral("/ok"));
    EXPECT_TRUE(servico.Executar());
    EXPECT_EQ(servico.RespostaDados, QStringLiteral("<ok>resposta</ok>"));

    ASSERT_EQ(pedidos().size(), 1);
    const QJsonObject pedido = pedidos().at(0);
    EXPECT_EQ(pedido.value(QStringLiteral("corpo")).toString(), servico.EnvelopeSoap);
    EXPECT_TRUE(servico.EnvelopeSoap.contains(QStringLiteral("<soap12:Body><nfeDadosMsg xmlns=\"") + servicoStatus +
                                              QStringLiteral("\">") + consulta));
    EXPECT_TRUE(pedido.value(QStringLiteral("cabecalhos"))
                    .toObject()
                    .value(QStringLiteral("Content-Type"))
                    .toString()
                    .startsWith(QStringLiteral("application/soap+xml; charset=utf-8")));
    // The server reports the client certificate's name and CNPJ, showing the PFX was presented as
    // the client certificate.
    EXPECT_EQ(pedido.value(QStringLiteral("cliente")).toString(), QStringLiteral("EMPRESA TESTE LTDA:11222333000181"));
}

TEST_F(WebServiceHttps, ServerErrorAndSlowReply)
{
    ServicoTeste servico(&m_dfe);
    servico.endereco = servidor->url(QStringLiteral("/erro"));
    try {
        servico.Executar();
        ADD_FAILURE();
    } catch (const ERURoDFeException &e) {
        // An HTTP 500 yields a message that starts with internal code 0, the HTTP code and the
        // URL.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro Interno: 0\r\nErro HTTP: 500\r\nURL: ")))
            << e.message().toStdString();
    }

    servico.endereco = servidor->url(QStringLiteral("/lento"));
    try {
        servico.Executar();
        ADD_FAILURE();
    } catch (const ERURoDFeExceptionTimeOut &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Connection Time Out"));
    }
    // The time-out is also written to the log, not only thrown.
    EXPECT_TRUE(m_log.contains(QStringLiteral("ERRO: Connection Time Out")));
}

} // namespace
