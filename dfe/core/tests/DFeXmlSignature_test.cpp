// The enveloped XML signature written on libxml2 and OpenSSL, checked by its
// exact canonical form, by our own verification and by xmlsec1; schema
// validation and its messages.

#include "dfe/core/TDFeSSLXmlSignLibXml2.h"

#include "CertificadosTeste.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/TDFeSSL.h"
#include "platform/util/Codificacao.h"
#include "tests/support/QtPrinters.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The root declares a namespace the signed element does not use: inclusive
// canonical XML still renders it, which is where signers usually go wrong.
const QString documento = QStringLiteral(
    "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<infNFe versao=\"4.00\" Id=\"NFe123\"><ide><cUF>35</cUF><vazio/><xNome>Pão &amp; Cia</xNome></ide></infNFe>"
    "</NFe>");

// Every signing test needs the same setup: OpenSSL for cryptography, libxml2 for signing, and the
// test company's PFX with its password. Tests that only validate schemas or read digests skip some
// or all of it.
void configurar(TDFeSSL &ssl)
{
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetSSLXmlSignLib(xsLibXml2);
    ssl.SetArquivoPFX(certteste::empresa().pfx);
    ssl.SetSenha(certteste::senha());
}

// Returns the text between the first inicio and the next fim after it, or an empty string when
// either is missing. For "<a>x</a>" with "<a>" and "</a>", i = 0 and f = 4, giving mid(3, 1) =
// "x".
QString entre(const QString &texto, const QString &inicio, const QString &fim)
{
    const qsizetype i = texto.indexOf(inicio);
    if (i < 0)
        return QString();
    const qsizetype f = texto.indexOf(fim, i + inicio.size());
    return f < 0 ? QString() : texto.mid(i + inicio.size(), f - i - inicio.size());
}

// The digest is recomputed from a hand-written canonical form, so this test fails if the signer
// canonicalises differently, not only if the signature fails to verify.
TEST(DFeXmlSignature, SignatureOfTheIdentifiedElementWithItsCanonicalForm)
{
    TDFeSSL ssl;
    configurar(ssl);
    const QString assinado = ssl.Assinar(documento, QStringLiteral("NFe"), QStringLiteral("infNFe"));

    // One signature is expected, as the last child of the document element, with no line breaks
    // added. No declaration is added when the input had none.
    EXPECT_EQ(assinado.count(QStringLiteral("<Signature ")), 1);
    EXPECT_TRUE(assinado.endsWith(QStringLiteral("</Signature></NFe>"))) << assinado.toStdString();
    EXPECT_TRUE(assinado.contains(QStringLiteral("<Reference URI=\"#NFe123\">")));
    EXPECT_FALSE(assinado.contains(QLatin1Char('\n')));
    EXPECT_FALSE(assinado.contains(QLatin1Char('\r')));
    // The output serialises the empty element as a start and end tag pair, matching the canonical
    // form used for the digest.
    EXPECT_TRUE(assinado.contains(QStringLiteral("<vazio></vazio>")));
    EXPECT_FALSE(assinado.startsWith(QStringLiteral("<?xml")));

    // Every namespace in scope, declarations before attributes, attributes
    // sorted, empty element expanded.
    const QByteArray canonico =
        QStringLiteral("<infNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" Id=\"NFe123\" versao=\"4.00\">"
                       "<ide><cUF>35</cUF><vazio></vazio><xNome>Pão &amp; Cia</xNome></ide></infNFe>")
            .toUtf8();
    EXPECT_EQ(entre(assinado, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>")),
              kv::base64Codificar(kv::sha1(canonico)));
    // The certificate element must hold the same DER Base64 that the SSL object reports. That
    // value must also be non-empty, since two empty strings would match trivially.
    EXPECT_EQ(entre(assinado, QStringLiteral("<X509Certificate>"), QStringLiteral("</X509Certificate>")),
              ssl.DadosCertificado().DERBase64);
    EXPECT_FALSE(ssl.DadosCertificado().DERBase64.isEmpty());
}

// nome becomes the suffix of the generated test name, and the other two fields are copied into
// TDFeSSL before signing.
struct Perfil
{
    const char *nome;
    TSSLDgst digest;
    TSSLC14NMode modo;
};

class PerfisDeAssinatura : public ::testing::TestWithParam<Perfil>
{
};

// For each profile the signature must pass both xmlsec1 and ValidarAssinatura, with the message
// left empty. Changing one character of the signed content must then fail both, with the
// DigestValue message from ValidarAssinatura.
TEST_P(PerfisDeAssinatura, AcceptedByXmlsecAndByUsAndAlterationIsCaught)
{
    TDFeSSL ssl;
    configurar(ssl);
    ssl.SSLDgst = GetParam().digest;
    ssl.SSLC14NMode = GetParam().modo;
    const QString assinado = ssl.Assinar(documento, QStringLiteral("NFe"), QStringLiteral("infNFe"));

    QString saida;
    EXPECT_TRUE(certteste::xmlsecAceita(assinado, QStringLiteral("infNFe"), &saida)) << saida.toStdString();
    QString mensagem;
    EXPECT_TRUE(ssl.SSLXmlSignClass()->ValidarAssinatura(assinado, mensagem, QStringLiteral("infNFe")))
        << mensagem.toStdString();
    EXPECT_TRUE(mensagem.isEmpty());

    QString alterado = assinado;
    alterado.replace(QStringLiteral("Cia"), QStringLiteral("Cib"));
    EXPECT_FALSE(ssl.SSLXmlSignClass()->ValidarAssinatura(alterado, mensagem, QStringLiteral("infNFe")));
    EXPECT_EQ(mensagem, QStringLiteral("DigestValue não confere. Conteúdo de \"infNFe\" foi alterado"));
    EXPECT_FALSE(certteste::xmlsecAceita(alterado, QStringLiteral("infNFe")));

    // A signature value that does not belong to the content.
    QString outraAssinatura = assinado;
    const QString valor = entre(assinado, QStringLiteral("<SignatureValue>"), QStringLiteral("</SignatureValue>"));
    // Choosing B when the value starts with A guarantees that the first Base64 character changes,
    // so the signature value no longer matches while the digest still does.
    const QChar trocado = valor.startsWith(QLatin1Char('A')) ? QLatin1Char('B') : QLatin1Char('A');
    outraAssinatura.replace(valor, trocado + valor.mid(1));
    EXPECT_FALSE(ssl.SSLXmlSignClass()->ValidarAssinatura(outraAssinatura, mensagem, QStringLiteral("infNFe")));
    // Only a non-empty message is required here; its exact text is not pinned.
    EXPECT_FALSE(mensagem.isEmpty());
}

// The lambda turns each profile's nome into the generated test name, so a failure names the digest
// and mode.
INSTANTIATE_TEST_SUITE_P(Perfis, PerfisDeAssinatura,
                         ::testing::Values(Perfil{"Sha1C14N", dgstSHA1, cmC14N_1_0},
                                           Perfil{"Sha256C14N", dgstSHA256, cmC14N_1_0},
                                           Perfil{"Sha1Exclusivo", dgstSHA1, cmC14N_EXCLUSIVE}),
                         [](const auto &info) { return std::string(info.param.nome); });

// Signing an already signed document must leave one Signature, not two, and the result must still
// verify with xmlsec1.
TEST(DFeXmlSignature, SigningAgainLeavesOneSignature)
{
    TDFeSSL ssl;
    configurar(ssl);
    const QString uma = ssl.Assinar(documento, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    const QString duas = ssl.Assinar(uma, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    EXPECT_EQ(duas.count(QStringLiteral("<Signature ")), 1);
    EXPECT_TRUE(certteste::xmlsecAceita(duas, QStringLiteral("infNFe")));
}

TEST(DFeXmlSignature, NestedElementOfAMessageIsSignedInPlace)
{
    // An event inside its batch: the signature goes under the event, and the
    // signed element's namespace comes from its parent.
    const QString lote = QStringLiteral(
        "<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>1</idLote>"
        "<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><infEvento Id=\"ID110111\">"
        "<cOrgao>35</cOrgao></infEvento></evento></envEvento>");
    TDFeSSL ssl;
    configurar(ssl);
    // docElement is the event, not the batch root, so the signature is expected just before
    // </evento> rather than at the end of the batch.
    const QString assinado = ssl.Assinar(lote, QStringLiteral("evento"), QStringLiteral("infEvento"));
    EXPECT_TRUE(assinado.endsWith(QStringLiteral("</Signature></evento></envEvento>"))) << assinado.toStdString();
    QString saida;
    EXPECT_TRUE(certteste::xmlsecAceita(assinado, QStringLiteral("infEvento"), &saida)) << saida.toStdString();
    QString mensagem;
    EXPECT_TRUE(ssl.SSLXmlSignClass()->ValidarAssinatura(assinado, mensagem, QStringLiteral("infEvento")))
        << mensagem.toStdString();
}

TEST(DFeXmlSignature, WithoutIdTheWholeDocumentIsSigned)
{
    // With no element names, the reference URI is empty and the digest covers the whole document.
    // The canonical form here equals the input, since there are no attributes to sort and no empty
    // elements to expand.
    const QString semId = QStringLiteral("<consulta xmlns=\"urn:teste\"><dado>7</dado></consulta>");
    TDFeSSL ssl;
    configurar(ssl);
    const QString assinado = ssl.Assinar(semId, QString(), QString());
    EXPECT_TRUE(assinado.contains(QStringLiteral("<Reference URI=\"\">")));
    const QByteArray canonico = QByteArray("<consulta xmlns=\"urn:teste\"><dado>7</dado></consulta>");
    EXPECT_EQ(entre(assinado, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>")),
              kv::base64Codificar(kv::sha1(canonico)));
    QString mensagem;
    EXPECT_TRUE(ssl.SSLXmlSignClass()->ValidarAssinatura(assinado, mensagem, QString())) << mensagem.toStdString();
    QString saida;
    EXPECT_TRUE(certteste::xmlsecAceita(assinado, QStringLiteral("consulta"), &saida)) << saida.toStdString();
}

TEST(DFeXmlSignature, DeclarationOfTheInputIsGivenBack)
{
    TDFeSSL ssl;
    configurar(ssl);
    // A declaration with single quotes and UTF-8 encoding comes back exactly as written, ahead of
    // the signed root.
    const QString aspasSimples = QStringLiteral("<?xml version='1.0' encoding='utf-8'?>");
    EXPECT_TRUE(ssl.Assinar(aspasSimples + documento, QStringLiteral("NFe"), QStringLiteral("infNFe"))
                    .startsWith(aspasSimples + QStringLiteral("<NFe ")));
    // Another encoding is not carried over: the text is Unicode already.
    const QString latin1 = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    const QString semDeclaracao = ssl.Assinar(latin1 + documento, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    EXPECT_TRUE(semDeclaracao.startsWith(QStringLiteral("<NFe "))) << semDeclaracao.toStdString();
    EXPECT_TRUE(semDeclaracao.contains(QStringLiteral("Pão &amp; Cia")));
}

TEST(DFeXmlSignature, HandlerBeforeSigningMaySignItself)
{
    TDFeSSL ssl;
    configurar(ssl);
    // The handler gets the text by reference along with the element names. When it replaces the
    // text, Assinar returns that text as is, so the handler can take over signing. Setting a no-op
    // handler restores normal signing.
    ssl.AntesDeAssinar = [](QString &xml, const QString &docElement, const QString &infElement, const QString &,
                            const QString &, const QString &) {
        if (docElement == QLatin1StringView("NFe") && infElement == QLatin1StringView("infNFe"))
            xml = QStringLiteral("<assinado-por-fora/>");
    };
    EXPECT_EQ(ssl.Assinar(documento, QStringLiteral("NFe"), QStringLiteral("infNFe")),
              QStringLiteral("<assinado-por-fora/>"));
    ssl.AntesDeAssinar = [](QString &, const QString &, const QString &, const QString &, const QString &,
                            const QString &) {};
    EXPECT_TRUE(ssl.Assinar(documento, QStringLiteral("NFe"), QStringLiteral("infNFe"))
                    .contains(QStringLiteral("<SignatureValue>")));
}

// Each row pins only the start of the message, because a parse error carries library text after
// the arrow. The rows cover a missing docElement, a missing infElement and unclosed XML.
TEST(DFeXmlSignature, FailuresOfSigning)
{
    struct Caso
    {
        const char *xml;
        const char *docElement;
        const char *infElement;
        const char *inicioMensagem;
    };
    const Caso casos[] = {
        {"<NFe><infNFe Id=\"N1\"></infNFe></NFe>", "nfeProc", "infNFe", "Nenhum elemento encontrado"},
        {"<NFe><infNFe Id=\"N1\"></infNFe></NFe>", "NFe", "infCTe", "Erro: Falha ao localizar o nó de Assinatura"},
        {"<NFe><infNFe Id=\"N1\"></infNFe>", "NFe", "infNFe", "Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> "},
    };
    TDFeSSL ssl;
    configurar(ssl);
    for (const Caso &c : casos) {
        try {
            ssl.Assinar(QString::fromUtf8(c.xml), QString::fromUtf8(c.docElement), QString::fromUtf8(c.infElement));
            ADD_FAILURE() << "assinou " << c.xml;
        } catch (const ERURoDFeException &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.inicioMensagem))) << e.message().toStdString();
        }
    }
}

// Without a Signature element, or with unparseable XML, ValidarAssinatura returns false and fills
// the message instead of throwing.
TEST(DFeXmlSignature, VerificationWithoutSignatureOrDocument)
{
    TDFeSSL ssl;
    configurar(ssl);
    QString mensagem;
    EXPECT_FALSE(ssl.SSLXmlSignClass()->ValidarAssinatura(documento, mensagem, QStringLiteral("infNFe")));
    EXPECT_EQ(mensagem, QStringLiteral("Erro: Falha ao localizar o nó de Assinatura"));
    EXPECT_FALSE(ssl.SSLXmlSignClass()->ValidarAssinatura(QStringLiteral("<a>"), mensagem, QStringLiteral("a")));
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\"")));
}

TEST(DFeXmlSignature, DocumentTypeDeclarationIsRefusedBySigningAndByTheChecks)
{
    // The entity would be expanded by canonicalisation and schema
    // validation, and freed once per reference by a careless tree.
    const QString comEntidade = QStringLiteral("<!DOCTYPE NFe [<!ENTITY e \"A\">]>") +
                                QString(documento).replace(QStringLiteral("<cUF>35</cUF>"),
                                                           QStringLiteral("<cUF>&e;&e;</cUF>"));
    // The same text must come from signing as an exception, and from verification and schema
    // validation as a returned message.
    const QString mensagem = QStringLiteral("Documento XML com declaração de tipo (DOCTYPE) não é aceito: documentos "
                                            "fiscais e respostas de serviço não a usam.");
    TDFeSSL ssl;
    configurar(ssl);
    try {
        ssl.Assinar(comEntidade, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        ADD_FAILURE() << "assinou";
    } catch (const ERURoDFeException &e) {
        EXPECT_EQ(e.message(), mensagem);
    }
    QString erro;
    EXPECT_FALSE(ssl.SSLXmlSignClass()->ValidarAssinatura(comEntidade, erro, QStringLiteral("infNFe")));
    EXPECT_EQ(erro, mensagem);
    // The schema accepts any NFe root, so only the DOCTYPE can cause the failure.
    const QString xsd = certteste::pasta() + QStringLiteral("qualquer.xsd");
    certteste::gravar(xsd, R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"><xs:element name="NFe"/></xs:schema>)");
    EXPECT_FALSE(ssl.Validar(comEntidade, xsd, erro));
    EXPECT_EQ(erro, mensagem);
}

TEST(DFeXmlSignature, SchemaValidationAndItsMessages)
{
    // Schema validation needs only the signing library: no crypto library or certificate is
    // configured in this test.
    const QString xsd = certteste::pasta() + QStringLiteral("pedido.xsd");
    certteste::gravar(xsd, R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
        targetNamespace="urn:pedido" xmlns="urn:pedido" elementFormDefault="qualified">
      <xs:element name="pedido"><xs:complexType><xs:sequence>
        <xs:element name="numero" type="xs:positiveInteger"/>
      </xs:sequence></xs:complexType></xs:element>
    </xs:schema>)");
    TDFeSSL ssl;
    ssl.SetSSLXmlSignLib(xsLibXml2);
    // The message starts non-empty to show that a successful validation clears it.
    QString mensagem = QStringLiteral("sobra");

    EXPECT_TRUE(ssl.Validar(QStringLiteral("<pedido xmlns=\"urn:pedido\"><numero>12</numero></pedido>"), xsd,
                            mensagem));
    EXPECT_TRUE(mensagem.isEmpty());

    EXPECT_FALSE(ssl.Validar(QStringLiteral("<pedido xmlns=\"urn:pedido\"><numero>-3</numero></pedido>"), xsd,
                             mensagem));
    // A schema error starts with " --> ", a number and " - ", followed by text naming the
    // offending element.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ --> \\d+ - .*numero")).match(mensagem).hasMatch())
        << mensagem.toStdString();

    EXPECT_FALSE(ssl.Validar(QStringLiteral("<pedido"), xsd, mensagem));
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\"")));

    // A missing or nonexistent schema file throws, unlike invalid or malformed content, which
    // returns false with a message.
    try {
        ssl.Validar(QStringLiteral("<pedido/>"), QString(), mensagem);
        ADD_FAILURE();
    } catch (const ERURoDFeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Arquivo de Schema não especificado"));
    }
    try {
        ssl.Validar(QStringLiteral("<pedido/>"), QStringLiteral("/nao/existe.xsd"), mensagem);
        ADD_FAILURE();
    } catch (const ERURoDFeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Arquivo \r\n/nao/existe.xsd\r\nNão encontrado"));
    }
}

// With no library chosen, both operations throw with messages naming the base sign class.
TEST(DFeXmlSignature, NoLibraryRefusesSigningAndValidation)
{
    TDFeSSL ssl;
    QString mensagem;
    try {
        ssl.Assinar(documento, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        ADD_FAILURE();
    } catch (const ERURoDFeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("TDFeSSLXmlSignClass.Assinar, não implementado"));
    }
    try {
        ssl.SSLXmlSignClass()->Validar(documento, QStringLiteral("x.xsd"), mensagem);
        ADD_FAILURE();
    } catch (const ERURoDFeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"Validar\" não suportado em: TDFeSSLXmlSignClass"));
    }
}

// The algorithm suffix is matched regardless of letter case, so RSA-SHA256 gives SHA-256. A
// non-RSA method or a missing SignatureMethod throws. Rows with a null error must not throw, and
// rows with an error must throw that exact text.
TEST(DFeXmlSignature, DigestOfTheSignatureMethod)
{
    struct Caso
    {
        const char *assinatura;
        TSSLDgst digest;
        const char *erro;
    };
    const Caso casos[] = {
        {"<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />", dgstSHA1, nullptr},
        {"<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#RSA-SHA256\" />", dgstSHA256, nullptr},
        {"<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512\" />", dgstSHA512, nullptr},
        {"<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#dsa-sha1\" />", dgstSHA1,
         "Digest Algorithm, \"dsa-sha1\" não suportado"},
        {"<SignedInfo></SignedInfo>", dgstSHA1, "Não foi possivel recuperar o \"Digest Algorithm\" do XML"},
    };
    TDFeSSL ssl;
    for (const Caso &c : casos) {
        try {
            EXPECT_EQ(ssl.SSLXmlSignClass()->ObterDigestAssinatura(QString::fromUtf8(c.assinatura)), c.digest);
            EXPECT_EQ(c.erro, nullptr) << c.assinatura;
        } catch (const ERURoDFeException &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.erro ? c.erro : ""));
        }
    }
}

} // namespace
