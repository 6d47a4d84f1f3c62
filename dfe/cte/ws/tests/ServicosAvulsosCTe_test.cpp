// The taxpayer register query and the generic sender of the CT-e component
// against the local TLS server: the register by state (the configured one,
// Mato Grosso's wrapped request, a state redirected to another section),
// its refusal 259, and the sender's envelope and untouched reply.

#include "ServicoCTeTeste.h"
#include "dfe/cte/ws/TCTeConsultaCadastro.h"
#include "dfe/cte/ws/TCTeEnvioWebService.h"

#include <QXmlStreamReader>

using namespace cteservico;

namespace {

// The register uses this namespace; its SOAP action is the namespace plus "/consultaCadastro", and
// the local server queues answers under that action.
const QString nsCadastro = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro4");
const QString acaoCadastro = nsCadastro + QStringLiteral("/consultaCadastro");

// Builds a register answer that echoes cStat in xMotivo as "Cadastro <cStat>", so tests can check
// that Msg() is taken from xMotivo.
QByteArray respostaCadastro(int cStat, const QString &uf, int cUF)
{
    return envelopeResposta(nsCadastro,
                            QStringLiteral("<retConsCad versao=\"2.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                           "<infCons><verAplic>CAD-1</verAplic><cStat>") +
                                QString::number(cStat) + QStringLiteral("</cStat><xMotivo>Cadastro ") +
                                QString::number(cStat) + QStringLiteral("</xMotivo><UF>") + uf +
                                QStringLiteral("</UF><CNPJ>11222333000181</CNPJ><dhCons>2024-03-16T09:00:00-03:00"
                                               "</dhCons><cUF>") +
                                QString::number(cUF) + QStringLiteral("</cUF></infCons></retConsCad>"),
                            QStringLiteral("consultaCadastro4Result"));
}

class ServicosAvulsosCTe : public ServicoCTeTeste
{
protected:
    // SP and MT each have their own address. PR uses SP's section, and the test expects PR's query
    // to reach /cad/sp.
    void SetUp() override
    {
        // Paraná redirects and holds an empty key of its own.
        prepararComponente(QStringLiteral("[CTe_SP_H]\nCTeConsultaCadastro_4.00=") + url(QStringLiteral("/cad/sp")) +
                           QStringLiteral("\n[CTe_MT_H]\nCTeConsultaCadastro_4.00=") + url(QStringLiteral("/cad/mt")) +
                           QStringLiteral("\n[CTe_PR_H]\nUsar=CTe_SP_H\nCTeConsultaCadastro_3.00=\n"));
    }
};

TEST_F(ServicosAvulsosCTe, TheRegisterIsAskedOfTheRightStateInItsOwnEnvelope)
{
    struct Caso
    {
        const char *uf;
        const char *caminho;
        const char *ufPedido;
        int cStat;
        bool resultado;
    };
    // An empty UF goes to the configured SP. Lower-case "mt" goes to MT's address and asks for
    // "MT". Its answer 259 makes Executar return false. PR uses SP's address but still asks for
    // "PR".
    const Caso casos[] = {
        {"", "/cad/sp", "SP", 111, true},
        {"mt", "/cad/mt", "MT", 259, false},
        {"PR", "/cad/sp", "PR", 112, true},
    };
    TCTeConsultaCadastro &cad = ws->ConsultaCadastro();
    // Counts the requests, so each pass checks that exactly one more request reached the server.
    int n = 0;
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.caminho);
        cad.UF = QString::fromLatin1(k.uf);
        cad.CNPJ = QStringLiteral("11222333000181");
        // The answer is queued before Executar; cUF 35 is the same in every case.
        servidor->enfileirar(acaoCadastro, respostaCadastro(k.cStat, QString::fromLatin1(k.ufPedido), 35));
        EXPECT_EQ(cad.Executar(), k.resultado) << cad.Msg().toStdString();
        EXPECT_EQ(cad.Msg(), QStringLiteral("Cadastro ") + QString::number(k.cStat));
        EXPECT_EQ(cad.cStat, k.cStat);
        ASSERT_EQ(pedidos().size(), ++n);
        EXPECT_EQ(acao(n - 1), acaoCadastro);
        EXPECT_TRUE(pedidos().last().value(QStringLiteral("caminho")).toString().endsWith(QLatin1StringView(k.caminho)));
        const QString envelope = corpo(n - 1);
        // The register envelope carries no header element.
        EXPECT_FALSE(envelope.contains(QStringLiteral("Header")));
        // Only the MT request wraps ConsCad in a second, inner nfeDadosMsg.
        const bool mt = QLatin1StringView(k.ufPedido) == QLatin1StringView("MT");
        EXPECT_TRUE(envelope.contains(QStringLiteral("<soap12:Body><nfeDadosMsg xmlns=\"") + nsCadastro +
                                      QStringLiteral("\">") + (mt ? QStringLiteral("<nfeDadosMsg>") : QString()) +
                                      QStringLiteral("<ConsCad ")))
            << envelope.toStdString();
        EXPECT_TRUE(envelope.contains(QStringLiteral("<UF>") + QLatin1StringView(k.ufPedido) + QStringLiteral("</UF>")));
    }
}

TEST_F(ServicosAvulsosCTe, TheSenderCarriesTheMessageVersionAndReturnsTheBodyUntouched)
{
    TCTeEnvioWebService &envio = ws->EnvioWebService();
    const QString acaoLivre = QStringLiteral("http://exemplo.local/ws/Livre/operar");
    // The body holds an escaped ampersand and a CDATA section, and RetWS must return it exactly as
    // received.
    const QString corpoResposta = QStringLiteral("<resposta xmlns=\"urn:x\"><a>1 &amp; 2</a><![CDATA[<b>]]></resposta>");
    // First case: a prefix other than soap and an upper-case BODY element still yield the body.
    // Second case: an empty Body gives an empty RetWS. Third case: no answer is queued, and
    // Executar is still expected to succeed with an empty RetWS.
    const struct
    {
        const char *mensagem;
        const char *acao;
        QByteArray resposta;
        const char *versaoDados;
        QString retorno;
    } casos[] = {
        {"<pedido versao=\"4.00\"><x>1</x></pedido>", "http://exemplo.local/ws/Livre/operar",
         (QStringLiteral("<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:BODY>") +
          corpoResposta + QStringLiteral("</env:BODY></env:Envelope>"))
             .toUtf8(),
         "4.00", corpoResposta},
        {"<pedido><x>1</x></pedido>", "http://exemplo.local/ws/Livre/operar",
         QByteArray("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body/></soap:Envelope>"),
         "", QString()},
        // "*": no SOAP action at all; the server's answer has no body.
        {"<pedido versao=\"3.00\"/>", "*", QByteArray(), "3.00", QString()},
    };
    int n = 0;
    for (const auto &k : casos) {
        SCOPED_TRACE(k.mensagem);
        envio.XMLEnvio = QString::fromLatin1(k.mensagem);
        envio.URLEnvio = url(QStringLiteral("/livre"));
        envio.SoapActionEnvio = QString::fromLatin1(k.acao);
        // Only the replies that have text are queued; the "*" case relies on the server answering
        // with no body.
        if (!k.resposta.isEmpty())
            servidor->enfileirar(acaoLivre, k.resposta);
        EXPECT_TRUE(envio.Executar());
        EXPECT_EQ(envio.RetWS(), k.retorno);
        ASSERT_EQ(pedidos().size(), ++n);
        const bool semAcao = QLatin1StringView(k.acao) == QLatin1StringView("*");
        // With "*" the request goes out with no SOAP action.
        EXPECT_EQ(acao(n - 1), semAcao ? QString() : acaoLivre);
        // The header whatever the layout (4.00 here has none elsewhere).
        EXPECT_TRUE(corpo(n - 1).contains(QStringLiteral("<cteCabecMsg xmlns=\"") + QLatin1StringView(k.acao) +
                                          QStringLiteral("\"><cUF>35</cUF><versaoDados>") +
                                          QLatin1StringView(k.versaoDados) + QStringLiteral("</versaoDados>")))
            << corpo(n - 1).toStdString();
        EXPECT_TRUE(corpo(n - 1).contains(QStringLiteral("<cteDadosMsg xmlns=\"") + QLatin1StringView(k.acao) +
                                          QStringLiteral("\">") + QLatin1StringView(k.mensagem) +
                                          QStringLiteral("</cteDadosMsg>")));
    }
    // The sender writes no XML file into the component's folder.
    EXPECT_TRUE(arquivos().isEmpty()) << arquivos().join(u' ').toStdString();
}

// A message that starts with its XML declaration goes into the body
// without it: inside cteDadosMsg the declaration made an envelope that no
// XML parser reads.
TEST_F(ServicosAvulsosCTe, TheSenderLeavesTheMessagesOwnDeclarationOutOfTheEnvelope)
{
    TCTeEnvioWebService &envio = ws->EnvioWebService();
    const QString acaoLivre = QStringLiteral("http://exemplo.local/ws/Livre/operar");
    envio.XMLEnvio = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><pedido versao=\"4.00\"><x>1</x></pedido>");
    envio.URLEnvio = url(QStringLiteral("/livre"));
    envio.SoapActionEnvio = acaoLivre;
    servidor->enfileirar(acaoLivre, QByteArray("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                                               "<soap:Body/></soap:Envelope>"));
    EXPECT_TRUE(envio.Executar());
    ASSERT_EQ(pedidos().size(), 1);
    const QString envelope = corpo(0);
    EXPECT_TRUE(envelope.contains(QStringLiteral("<cteDadosMsg xmlns=\"") + acaoLivre +
                                  QStringLiteral("\"><pedido versao=\"4.00\"><x>1</x></pedido></cteDadosMsg>")))
        << envelope.toStdString();
    // Only the envelope's own leading declaration may appear: the count is 1 when the envelope
    // starts with one, otherwise 0.
    EXPECT_EQ(envelope.count(QStringLiteral("<?xml")), envelope.startsWith(QStringLiteral("<?xml")) ? 1 : 0)
        << envelope.toStdString();
    // Reading the whole envelope proves it is well-formed XML.
    QXmlStreamReader leitor(envelope);
    while (!leitor.atEnd())
        leitor.readNext();
    EXPECT_FALSE(leitor.hasError()) << leitor.errorString().toStdString();
}

} // namespace
