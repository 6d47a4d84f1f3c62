// Signing a text as it is read gives byte for byte what signing its parsed
// tree gives: for texts in the saved form (namespaces in scope, attributes
// to sort, escapes that canonical XML writes otherwise, CDATA, characters
// beyond ASCII) and for texts the direct reading leaves to the tree.

#include "dfe/core/TextoAssinavel.h"

#include "CertificadosTeste.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/core/TDFeSSLXmlSignLibXml2.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Namespace URI used as the default namespace of the NFe root that emNFe builds and of the
// event-batch case; QLatin1StringView wraps it where it is inserted into QString templates.
constexpr const char *nfe = "http://www.portalfiscal.inf.br/nfe";

// Both signers of each test go through this same setup (OpenSSL crypto, libxml2 signing, the test
// company's PFX and password, then the digest), so the reading path is the only thing that differs
// between them.
void configurar(TDFeSSL &ssl, TSSLDgst digest)
{
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetSSLXmlSignLib(xsLibXml2);
    ssl.SetArquivoPFX(certteste::empresa().pfx);
    ssl.SetSenha(certteste::senha());
    ssl.SSLDgst = digest;
}

// One input text; docElement and infElement go to Assinar as written, so they may carry a prefix
// or be empty, and lidoDireto is the result expected from lerTextoAssinavel on that text.
struct Caso
{
    const char *nome;
    QString xml;
    const char *docElement;
    const char *infElement;
    bool lidoDireto; // the direct reading takes the text
};

// Puts infNFe and any trailing siblings (infNFeSupl, an existing Signature) inside an NFe root
// with the default namespace; for example, emNFe("<a/>") gives "<NFe xmlns=\"…nfe\"><a/></NFe>".
QString emNFe(const QString &infNFe, const QString &depois = QString())
{
    return QStringLiteral("<NFe xmlns=\"%1\">").arg(QLatin1StringView(nfe)) + infNFe + depois +
           QStringLiteral("</NFe>");
}

// Cases marked true are expected to be taken by the direct reading; those marked false are
// expected to be refused by it, such as an empty element, a raw '>' or &quot; in text, numeric
// references, comments, a lowercase encoding name, a namespace declared below the signed element,
// a double blank, an attribute before xmlns, an existing Signature, a signed root, a raw tab in an
// attribute and trailing text. The last case is true only because its CR and LF are removed before
// the direct call.
std::vector<Caso> casos()
{
    // Template whose %1 slot sits after ide inside infNFe; inf.arg(QString()) fills it with
    // nothing and gives the plain note.
    const QString inf = QStringLiteral("<infNFe Id=\"NFe35\" versao=\"4.00\"><ide><cUF>35</cUF></ide>%1</infNFe>");
    return {
        {"nota simples", emNFe(inf.arg(QString())), "NFe", "infNFe", true},
        {"declaracao UTF-8", QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + emNFe(inf.arg(QString())),
         "NFe", "infNFe", true},
        {"prefixo declarado na raiz",
         QStringLiteral("<NFe xmlns=\"%1\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">").arg(
             QLatin1StringView(nfe)) +
             inf.arg(QString()) + QStringLiteral("</NFe>"),
         "NFe", "infNFe", true},
        {"atributos fora de ordem",
         emNFe(QStringLiteral("<infNFe versao=\"4.00\" Id=\"NFe35\"><det nItem=\"1\" b=\"2\" a=\"3\"><x>1</x></det>"
                              "</infNFe>")),
         "NFe", "infNFe", true},
        {"escapes de atributo",
         emNFe(inf.arg(QStringLiteral("<obsCont xCampo=\"a&amp;b&lt;c&gt;d&quot;e&#10;f&#13;g&#9;h'i\"><xTexto>t"
                                      "</xTexto></obsCont>"))),
         "NFe", "infNFe", true},
        {"escapes de texto e CR",
         emNFe(inf.arg(QStringLiteral("<xNome>P&amp;o &lt;3&gt; \"x\" 'y'&#13;z\tw</xNome>"))), "NFe", "infNFe", true},
        {"acentos e fora do plano basico",
         emNFe(inf.arg(QStringLiteral("<xNome>Pão São João ©  \U0001F600</xNome><a v=\"ção\">é</a>"))), "NFe",
         "infNFe", true},
        {"CDATA dentro e fora",
         emNFe(inf.arg(QStringLiteral("<q><![CDATA[a&b<c>d]]></q><r>x<![CDATA[ ção ]]>y</r>")),
               QStringLiteral("<infNFeSupl><qrCode><![CDATA[https://x/?p=1&q=<2>]]></qrCode></infNFeSupl>")),
         "NFe", "infNFe", true},
        {"evento dentro do lote",
         QStringLiteral("<envEvento xmlns=\"%1\" versao=\"1.00\"><idLote>1</idLote><evento xmlns=\"%1\" "
                        "versao=\"1.00\"><infEvento Id=\"ID110111\"><cOrgao>35</cOrgao></infEvento></evento>"
                        "</envEvento>")
             .arg(QLatin1StringView(nfe)),
         "evento", "infEvento", true},
        {"elemento assinado declara o seu namespace",
         QStringLiteral("<a><b xmlns=\"urn:b\" xmlns:p=\"urn:p\" Id=\"B1\"><c>1</c></b></a>"), "a", "b", true},
        {"pai dentro do assinado", emNFe(QStringLiteral("<infNFe Id=\"N1\"><ide><x>1</x></ide></infNFe>")), "ide",
         "infNFe", true},
        {"sem namespace", QStringLiteral("<NFe><infNFe Id=\"N1\"><x>1</x></infNFe></NFe>"), "NFe", "infNFe", true},
        {"pai vazio e a raiz", emNFe(inf.arg(QString())), "", "infNFe", true},
        {"nome com prefixo", emNFe(inf.arg(QString())), "nfe:NFe", "x:infNFe", true},
        {"elemento vazio", emNFe(inf.arg(QStringLiteral("<vazio/>"))), "NFe", "infNFe", false},
        {"maior que cru no texto", emNFe(inf.arg(QStringLiteral("<x>a>b</x>"))), "NFe", "infNFe", false},
        {"aspas escapadas no texto", emNFe(inf.arg(QStringLiteral("<x>&quot;</x>"))), "NFe", "infNFe", false},
        {"referencia numerica no texto", emNFe(inf.arg(QStringLiteral("<x>&#233;</x>"))), "NFe", "infNFe", false},
        {"comentario", emNFe(inf.arg(QStringLiteral("<!-- c --><x>1</x>"))), "NFe", "infNFe", false},
        {"outra declaracao", QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + emNFe(inf.arg(QString())),
         "NFe", "infNFe", false},
        {"namespace abaixo do assinado", emNFe(inf.arg(QStringLiteral("<x xmlns=\"urn:x\">1</x>"))), "NFe", "infNFe",
         false},
        {"dois brancos na marca", emNFe(QStringLiteral("<infNFe  Id=\"N1\"><x>1</x></infNFe>")), "NFe", "infNFe",
         false},
        {"atributo antes da declaracao",
         QStringLiteral("<NFe versao=\"4.00\" xmlns=\"%1\">").arg(QLatin1StringView(nfe)) + inf.arg(QString()) +
             QStringLiteral("</NFe>"),
         "NFe", "infNFe", false},
        {"assinatura existente",
         emNFe(inf.arg(QString()), QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"
                                                  "<SignedInfo></SignedInfo></Signature>")),
         "NFe", "infNFe", false},
        {"raiz assinada", QStringLiteral("<infNFe Id=\"N1\"><x>1</x></infNFe>"), "infNFe", "infNFe", false},
        {"atributo com tabulacao crua", emNFe(inf.arg(QStringLiteral("<x a=\"1\t2\">1</x>"))), "NFe", "infNFe",
         false},
        {"texto depois da raiz", emNFe(inf.arg(QString())) + QStringLiteral(" "), "NFe", "infNFe", false},
        {"quebras de linha removidas antes",
         QStringLiteral("<NFe xmlns=\"%1\">\r\n<infNFe Id=\"N1\">\n<x>1</x></infNFe>\r</NFe>\n")
             .arg(QLatin1StringView(nfe)),
         "NFe", "infNFe", true},
    };
}

// Runs every case under both digests, because each digest gives a different DigestValue and
// SignatureValue that the two paths must still agree on.
TEST(TextoAssinavel, SignedAsReadEqualsSignedThroughTheTree)
{
    for (TSSLDgst digest : {dgstSHA1, dgstSHA256}) {
        TDFeSSL direto;
        configurar(direto, digest);
        TDFeSSL arvore;
        configurar(arvore, digest);
        // dynamic_cast yields nullptr if the configured backend is not the libxml2 class; the
        // ASSERT then stops the test before UsarLeituraDireta is called through a null pointer.
        auto *backend = dynamic_cast<TDFeSSLXmlSignLibXml2 *>(arvore.SSLXmlSignClass());
        ASSERT_NE(backend, nullptr);
        // Only arvore has the direct reading turned off; direto keeps the backend's default.
        backend->UsarLeituraDireta(false);

        for (const Caso &c : casos()) {
            const QString doc = QString::fromUtf8(c.docElement);
            const QString inf = QString::fromUtf8(c.infElement);
            QString semQuebras = c.xml;
            // CR and LF are removed only for the direct reader call below; both Assinar calls
            // still receive c.xml with its line breaks.
            semQuebras.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
            // Drops everything up to and including the first ':'; "x:infNFe" becomes "infNFe", and
            // "" has no ':' (indexOf gives -1), so it stays empty.
            const auto semPrefixo = [](const char *n) {
                const QByteArray b(n);
                const qsizetype p = b.indexOf(':');
                return p < 0 ? b : b.mid(p + 1);
            };
            // Checks that the reader accepts or refuses each text as the case expects. This check
            // is separate from the equality below, which must hold for refused texts too.
            EXPECT_EQ(kv::xmldsig::lerTextoAssinavel(semQuebras.toUtf8(), semPrefixo(c.docElement),
                                                     semPrefixo(c.infElement))
                          .has_value(),
                      c.lidoDireto)
                << c.nome;

            // The tree's signature is the reference; the direct signer's output must equal it byte
            // for byte.
            const QString esperado = arvore.Assinar(c.xml, doc, inf);
            const QString obtido = direto.Assinar(c.xml, doc, inf);
            EXPECT_EQ(obtido, esperado) << c.nome;
        }
    }
}

// Sends the signatures of the cases the direct reading takes to an external verifier. Cases it
// refuses are skipped, and so is "pai dentro do assinado", whose docElement lies inside the signed
// element.
TEST(TextoAssinavel, AcceptedByXmlsec)
{
    TDFeSSL ssl;
    configurar(ssl, dgstSHA1);
    for (const Caso &c : casos()) {
        if (!c.lidoDireto || std::string_view(c.nome) == "pai dentro do assinado")
            continue;
        const QString assinado =
            ssl.Assinar(c.xml, QString::fromUtf8(c.docElement), QString::fromUtf8(c.infElement));
        QString saida;
        QString elemento = QString::fromUtf8(c.infElement);
        // When there is no ':', indexOf gives -1 and mid(0) keeps the whole name; "x:infNFe"
        // becomes "infNFe", the element name the verifier is given.
        elemento = elemento.mid(elemento.indexOf(QLatin1Char(':')) + 1);
        EXPECT_TRUE(certteste::xmlsecAceita(assinado, elemento, &saida)) << c.nome << ": " << saida.toStdString();
    }
}

// The four texts cover an unclosed root, a parent nfeProc that is absent, a signed element infCTe
// that is absent, and a mismatched end tag </y>.
TEST(TextoAssinavel, FailuresAreTheTreeReadingsOwn)
{
    // Texts the direct reading refuses reach the tree, which raises as
    // before: broken, without the parent or without the signed element.
    const struct
    {
        const char *xml;
        const char *docElement;
        const char *infElement;
    } casosFalha[] = {
        {"<NFe><infNFe Id=\"N1\"><x>1</x></infNFe>", "NFe", "infNFe"},
        {"<NFe><infNFe Id=\"N1\"><x>1</x></infNFe></NFe>", "nfeProc", "infNFe"},
        {"<NFe><infNFe Id=\"N1\"><x>1</x></infNFe></NFe>", "NFe", "infCTe"},
        {"<NFe><infNFe Id=\"N1\"><x>1</y></infNFe></NFe>", "NFe", "infNFe"},
    };
    TDFeSSL direto;
    configurar(direto, dgstSHA1);
    TDFeSSL arvore;
    configurar(arvore, dgstSHA1);
    dynamic_cast<TDFeSSLXmlSignLibXml2 *>(arvore.SSLXmlSignClass())->UsarLeituraDireta(false);
    for (const auto &c : casosFalha) {
        // Returns the text of the exception Assinar throws, or "assinou" when signing succeeds, so
        // that success and failure can be compared as strings.
        const auto mensagem = [&](TDFeSSL &ssl) {
            try {
                ssl.Assinar(QString::fromUtf8(c.xml), QString::fromUtf8(c.docElement),
                            QString::fromUtf8(c.infElement));
            } catch (const std::exception &e) {
                return std::string(e.what());
            }
            return std::string("assinou");
        };
        // The tree must fail on every text, and the direct signer must fail with exactly the same
        // message.
        const std::string esperada = mensagem(arvore);
        EXPECT_NE(esperada, "assinou") << c.xml;
        EXPECT_EQ(mensagem(direto), esperada) << c.xml;
    }
}

} // namespace
