// An invoice of the writer signed with the test company's certificate:
// accepted by xmlsec1 and by our verification, refused once changed, still
// valid against the official schema, and signed once however often it is
// signed. The verification binds the signature to the one element a reader
// takes: wrapped, duplicated or decoy elements are refused.

#include "ApoioNFeTeste.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/core/TDFeSSLXmlSignLibXml2.h"
#include "dfe/core/TRURoXmlDocument.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// Each test signs through `m_ssl`, which `SetUp` configures before any test body runs.
class AssinaturaNFe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fixes the zone offset so the invoice dates, which are part of the signed content, are
        // the same on every machine.
        fixarFusoHorario();
        // Signing uses OpenSSL for the cryptography and libxml2 for the XML signature, with the
        // test company's PFX and password. All four settings come before any call to `Assinar`.
        m_ssl.SetSSLCryptLib(cryOpenSSL);
        m_ssl.SetSSLXmlSignLib(xsLibXml2);
        m_ssl.SetArquivoPFX(certteste::empresa().pfx);
        m_ssl.SetSenha(certteste::senha());
    }

    // A sale of two items; the writer leaves an empty signature template or
    // none, as told.
    static QString notaDoWriter(TModoAssinatura modo)
    {
        // With modelo 55 the base invoice is issued in São Paulo (cUF 35). That is why the signed
        // Id, and the reference below, start with "NFe35".
        TNFe n;
        preencherBase(n);
        // The first item is 2 × 50 = 100.00. Its `<vProd>100.00</vProd>` is the text the tampering
        // tests look for.
        novoItem(n, QStringLiteral("1001"), "2", 50.0, "100");
        TDetCollectionItem &item = novoItem(n, QStringLiteral("1002"), "1", 35.5, "35.50");
        // The product name gets a run of inner spaces, so the signed content includes text with
        // repeated whitespace.
        item.prod.xProd = QStringLiteral("Cabo de força   com plugue");
        // Totals are summed after both items: vProd = 100.00 + 35.50 = 135.50. With no freight,
        // discount or tax added to vNF, vNF is 135.50, which is the amount paid next.
        somarTotais(n);
        novoPagamento(n, fpDinheiro, "135.50");
        TNFeXmlWriter w(&n);
        w.Opcoes()->ModoAssinatura = modo;
        w.GerarXml();
        return w.Document()->GetXml();
    }

    // The whole `NFe` document is signed with its reference on the `infNFe` element. Verifying
    // calls below name `infNFe` the same way.
    QString assinar(const QString &xml) { return m_ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe")); }

    QString schemaNFe() const { return pastaSchemas() + QStringLiteral("/nfe_v4.00.xsd"); }

    TDFeSSL m_ssl;
};

TEST_F(AssinaturaNFe, SignedInvoiceIsAcceptedAndStillValid)
{
    // Both modes must end with exactly one signature: `maSempre` leaves an empty template to fill,
    // and `maSomenteAssinada` leaves none.
    for (TModoAssinatura modo : {maSempre, maSomenteAssinada}) {
        const QString assinada = assinar(notaDoWriter(modo));
        EXPECT_EQ(assinada.count(QStringLiteral("<Signature ")), 1);
        EXPECT_TRUE(assinada.contains(QStringLiteral("<Reference URI=\"#NFe35")));

        QString saida;
        // The output of xmlsec1 is printed only when it refuses the signature.
        EXPECT_TRUE(certteste::xmlsecAceita(assinada, QStringLiteral("infNFe"), &saida)) << saida.toStdString();
        QString mensagem;
        EXPECT_TRUE(m_ssl.SSLXmlSignClass()->ValidarAssinatura(assinada, mensagem, QStringLiteral("infNFe")))
            << mensagem.toStdString();

        // `Validar` must succeed and leave its message empty. The schema check is then repeated
        // through the shared helper.
        EXPECT_TRUE(m_ssl.Validar(assinada, schemaNFe(), mensagem)) << mensagem.toStdString();
        EXPECT_TRUE(mensagem.isEmpty());
        EXPECT_EQ(errosDeSchema(assinada), QStringList());
    }
}

TEST_F(AssinaturaNFe, OneChangedCharacterOfTheInvoiceIsCaught)
{
    const QString assinada = assinar(notaDoWriter(maSempre));
    QString alterada = assinada;
    const qsizetype posicao = alterada.indexOf(QStringLiteral("<vProd>100.00</vProd>"));
    ASSERT_GE(posicao, 0);
    // 21 is the length of `<vProd>100.00</vProd>` (7 + 6 + 8). The tag is replaced with one of the
    // same length that differs in one digit.
    alterada.replace(posicao, 21, QStringLiteral("<vProd>100.01</vProd>"));

    QString mensagem;
    EXPECT_FALSE(m_ssl.SSLXmlSignClass()->ValidarAssinatura(alterada, mensagem, QStringLiteral("infNFe")));
    // The signature value still matches, but the content's digest does not, and the message must
    // say so word for word.
    EXPECT_EQ(mensagem, QStringLiteral("DigestValue não confere. Conteúdo de \"infNFe\" foi alterado"));
    EXPECT_FALSE(certteste::xmlsecAceita(alterada, QStringLiteral("infNFe")));
}

TEST_F(AssinaturaNFe, SigningTwiceLeavesOneSignature)
{
    // Signing an already signed invoice must replace the old signature, not add a second one, and
    // the result must still verify and pass the schema.
    const QString duas = assinar(assinar(notaDoWriter(maSempre)));
    EXPECT_EQ(duas.count(QStringLiteral("<Signature ")), 1);
    EXPECT_TRUE(certteste::xmlsecAceita(duas, QStringLiteral("infNFe")));
    QString mensagem;
    EXPECT_TRUE(m_ssl.Validar(duas, schemaNFe(), mensagem)) << mensagem.toStdString();
}

TEST_F(AssinaturaNFe, BrokenInvoiceIsRefusedByTheSchemaWithLibraryCode)
{
    QString quebrada = assinar(notaDoWriter(maSempre));
    // Both the opening and closing tags are renamed so the text stays well-formed XML, and only
    // the schema refuses it.
    quebrada.replace(QStringLiteral("<natOp>"), QStringLiteral("<natOperacao>"))
        .replace(QStringLiteral("</natOp>"), QStringLiteral("</natOperacao>"));
    QString mensagem;
    EXPECT_FALSE(m_ssl.Validar(quebrada, schemaNFe(), mensagem));
    // The message must start with the exact prefix and code the test pins and must name the
    // unexpected element.
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral(" --> 1871 - "))) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains(QStringLiteral("natOperacao")));
}

// The text between the first `inicio` and the `fim` after it, markers
// included.
QString trecho(const QString &texto, const QString &inicio, const QString &fim)
{
    // The end marker is searched from the start marker on. If either marker is missing, the result
    // is empty. Example: in "a<x>b</x>c" with `<x>` and `</x>`, i = 1 and f = 5, so the length is
    // 5 + 4 − 1 = 8, giving "<x>b</x>".
    const qsizetype i = texto.indexOf(inicio);
    const qsizetype f = i < 0 ? -1 : texto.indexOf(fim, i);
    return f < 0 ? QString() : texto.mid(i, f + fim.size() - i);
}

QString comCertificado(QString assinada, const QString &certificado)
{
    // Takes the whole current `X509Certificate` element and replaces it with one that carries the
    // given text, which may be empty.
    const QString atual = trecho(assinada, QStringLiteral("<X509Certificate>"), QStringLiteral("</X509Certificate>"));
    return assinada.replace(atual, QStringLiteral("<X509Certificate>") + certificado +
                                       QStringLiteral("</X509Certificate>"));
}

// A self-signed certificate of a key of its own, in Base64 DER.
QString certificadoDeOutraChave()
{
    const QString pem = certteste::pasta() + QStringLiteral("outra-chave.pem");
    // Runs openssl to create a new RSA key and a self-signed certificate in the test certificate
    // folder. The certificate has a different key from the one the invoice was signed with.
    certteste::openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                        QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                        certteste::pasta() + QStringLiteral("outra-chave.key"), QStringLiteral("-out"), pem,
                        QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=OUTRA EMPRESA:99888777000166")});
    QString texto = QString::fromLatin1(certteste::ler(pem));
    // The PEM armor lines and all line breaks are removed, leaving the Base64 body that goes
    // inside `X509Certificate`.
    texto.remove(QStringLiteral("-----BEGIN CERTIFICATE-----")).remove(QStringLiteral("-----END CERTIFICATE-----"));
    return texto.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
}

TEST_F(AssinaturaNFe, VerificationBindsTheSignatureToTheElementItSigned)
{
    const QString nota = notaDoWriter(maSempre);
    const QString assinada = assinar(nota);
    const QString infNFe = trecho(assinada, QStringLiteral("<infNFe "), QStringLiteral("</infNFe>"));
    ASSERT_FALSE(infNFe.isEmpty());
    // 4 is the length of `Id="`, so `inicioId` points at the first character of the Id value.
    const qsizetype inicioId = infNFe.indexOf(QStringLiteral("Id=\"")) + 4;
    const QString id = infNFe.mid(inicioId, infNFe.indexOf(QLatin1Char('"'), inicioId) - inicioId);
    ASSERT_TRUE(id.startsWith(QStringLiteral("NFe35")));

    // The same invoice with another amount, signed for real: its digest is
    // what an attacker computes without any key.
    const QString outra = assinar(QString(nota).replace(QStringLiteral("<vProd>100.00</vProd>"),
                                                          QStringLiteral("<vProd>100.01</vProd>")));
    // The original `SignedInfo` and `SignatureValue` are kept as text so they can be moved into
    // `outra`.
    const QString signedInfoOriginal =
        trecho(assinada, QStringLiteral("<SignedInfo>"), QStringLiteral("</SignedInfo>"));
    const QString valorOriginal =
        trecho(assinada, QStringLiteral("<SignatureValue>"), QStringLiteral("</SignatureValue>"));
    // `isca` is `outra` carrying the original signature value, with the original `SignedInfo`
    // inserted before its `infNFe`. `mid(12)` drops the 12 characters of `<SignedInfo>`, because
    // the new opening tag supplies the signature namespace. Verification must use the `SignedInfo`
    // inside `Signature` and report a signature-value mismatch.
    QString isca = QString(outra).replace(
        trecho(outra, QStringLiteral("<SignatureValue>"), QStringLiteral("</SignatureValue>")), valorOriginal);
    isca.replace(QStringLiteral("<infNFe "),
                 QStringLiteral("<SignedInfo xmlns=\"http://www.w3.org/2000/09/xmldsig#\">") +
                     signedInfoOriginal.mid(12) + QStringLiteral("<infNFe "));

    // The last digit of the Id is changed (9 becomes 8, any other digit becomes 9), so `forjada`
    // carries a different Id from the signed one and an amount of 1.00.
    QString forjada = infNFe;
    forjada.replace(id, id.left(id.size() - 1) + QLatin1Char(id.endsWith(QLatin1Char('9')) ? '8' : '9'))
        .replace(QStringLiteral("<vProd>100.00</vProd>"), QStringLiteral("<vProd>1.00</vProd>"));
    // The signed `infNFe` is wrapped in `<embrulho>`, and the forged one is placed after it,
    // leaving two `infNFe` elements in the text.
    const QString embrulhada = QString(assinada).replace(
        infNFe, QStringLiteral("<embrulho>") + infNFe + QStringLiteral("</embrulho>") + forjada);

    // A small event is signed on its `infEvento`. Verifying it as an `infNFe` signature must fail
    // to find the signature node.
    const QString evento = m_ssl.Assinar(
        QStringLiteral("<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                       "<infEvento Id=\"ID1101113524\"><cOrgao>35</cOrgao></infEvento></evento>"),
        QStringLiteral("evento"), QStringLiteral("infEvento"));

    // The complete `Signature` element of the intact invoice, used below to move the signature or
    // place something before it.
    const QString assinatura = trecho(assinada, QStringLiteral("<Signature "), QStringLiteral("</Signature>"));

    // xmlsec1 is the second opinion. It cannot see a wrapped original (it
    // follows the reference and never asks which element a reader takes),
    // nor an Id on an element it was not told carries Ids, nor a signature
    // away from its element: those rows are ours alone.
    enum Xmlsec { Aceita, Recusa, NaoVe };
    // Each case pairs a document with the exact message verification must give and with what
    // xmlsec1 must answer.
    const struct
    {
        const char *nome;
        QString xml;
        // An empty message also means `ValidarAssinatura` must return true.
        QString mensagem; // empty: verified
        // `NaoVe` marks cases where xmlsec1 is not consulted.
        Xmlsec xmlsec;
    } casos[] = {
        {"intacta", assinada, QString(), Aceita},
        {"um caractere alterado",
         QString(assinada).replace(QStringLiteral("<vProd>100.00</vProd>"), QStringLiteral("<vProd>100.01</vProd>")),
         QStringLiteral("DigestValue não confere. Conteúdo de \"infNFe\" foi alterado"), Recusa},
        {"certificado de outra chave", comCertificado(assinada, certificadoDeOutraChave()),
         QStringLiteral("SignatureValue não confere"), Recusa},
        {"certificado vazio", comCertificado(assinada, QString()),
         QStringLiteral("Assinatura recusada: o certificado X509 da assinatura está ausente ou não pôde ser lido."),
         Recusa},
        {"certificado ilegível", comCertificado(assinada, QStringLiteral("QUJDRA==")),
         QStringLiteral("Assinatura recusada: o certificado X509 da assinatura está ausente ou não pôde ser lido."),
         Recusa},
        {"original embrulhado e infNFe forjado", embrulhada,
         QStringLiteral("Assinatura recusada: o documento tem mais de um elemento <infNFe>."), NaoVe},
        {"dois infNFe com o Id assinado", QString(assinada).replace(infNFe, infNFe + infNFe),
         QStringLiteral("Assinatura recusada: o documento tem mais de um elemento <infNFe>."), Recusa},
        {"Id assinado em outro elemento",
         QString(assinada).replace(assinatura, QStringLiteral("<infNFeSupl Id=\"") + id +
                                                   QStringLiteral("\"><qrCode>x</qrCode></infNFeSupl>") + assinatura),
         QStringLiteral("Assinatura recusada: o Id \"%1\" aparece em mais de um elemento.").arg(id), NaoVe},
        {"assinatura longe do elemento",
         QString(assinada).replace(assinatura, QStringLiteral("<extra>") + assinatura + QStringLiteral("</extra>")),
         QStringLiteral("Assinatura recusada: a assinatura não está junto do elemento <infNFe> assinado."), NaoVe},
        {"SignedInfo isca antes do conteúdo alterado", isca, QStringLiteral("SignatureValue não confere"), Recusa},
        {"assinatura de outro tipo de elemento", evento, QStringLiteral("Erro: Falha ao localizar o nó de Assinatura"),
         Recusa},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        QString mensagem;
        const bool valida = m_ssl.SSLXmlSignClass()->ValidarAssinatura(c.xml, mensagem, QStringLiteral("infNFe"));
        // Validity and the message are checked separately: a true result with a message, or a
        // false result without one, fails.
        EXPECT_EQ(valida, c.mensagem.isEmpty());
        EXPECT_EQ(mensagem, c.mensagem);
        // xmlsec1 runs only for the `Aceita` and `Recusa` rows and must accept exactly when the
        // row says `Aceita`.
        if (c.xmlsec != NaoVe) {
            QString saida;
            EXPECT_EQ(certteste::xmlsecAceita(c.xml, QStringLiteral("infNFe"), &saida), c.xmlsec == Aceita)
                << saida.toStdString();
        }
    }
}

TEST_F(AssinaturaNFe, PrettyPrintedInvoiceSignsToTheSameValidText)
{
    TRURoXmlDocument documento;
    documento.LoadFromXml(notaDoWriter(maSempre));
    // `XML_SAVE_FORMAT` indents the output and `XML_SAVE_NO_DECL` leaves out the XML declaration.
    // More than 20 line breaks show that the indentation really took place.
    documento.SaveOptions = {TRURoXmlDocument::XML_SAVE_FORMAT, TRURoXmlDocument::XML_SAVE_NO_DECL};
    const QString indentada = documento.GetXml();
    ASSERT_GT(indentada.count(QLatin1Char('\n')), 20);

    const QString assinada = assinar(indentada);
    // Signing removes the line breaks, so the result has none, yet it must still verify with both
    // our check and xmlsec1.
    EXPECT_FALSE(assinada.contains(QLatin1Char('\n')));
    // The text that comes out is the one signing always gave; only its
    // signature is now the right one.
    EXPECT_EQ(assinada, assinar(QString(indentada).remove(QLatin1Char('\n'))));
    QString mensagem;
    EXPECT_TRUE(m_ssl.SSLXmlSignClass()->ValidarAssinatura(assinada, mensagem, QStringLiteral("infNFe")))
        << mensagem.toStdString();
    QString saida;
    EXPECT_TRUE(certteste::xmlsecAceita(assinada, QStringLiteral("infNFe"), &saida)) << saida.toStdString();
}

} // namespace
