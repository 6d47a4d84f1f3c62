// An invoice of the writer signed with the test company's certificate:
// accepted by xmlsec1 and by our verification, refused once changed, still
// valid against the official schema, and signed once however often it is
// signed.

#include "ApoioNFeTeste.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/core/TDFeSSLXmlSignLibXml2.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

class AssinaturaNFe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixarFusoHorario();
        m_ssl.SetSSLCryptLib(cryOpenSSL);
        m_ssl.SetSSLXmlSignLib(xsLibXml2);
        m_ssl.SetArquivoPFX(certteste::empresa().pfx);
        m_ssl.SetSenha(certteste::senha());
    }

    // A sale of two items; the writer leaves an empty signature template or
    // none, as told.
    static QString notaDoWriter(TModoAssinatura modo)
    {
        TNFe n;
        preencherBase(n);
        novoItem(n, QStringLiteral("1001"), "2", 50.0, "100");
        TDetCollectionItem &item = novoItem(n, QStringLiteral("1002"), "1", 35.5, "35.50");
        item.prod.xProd = QStringLiteral("Cabo de força   com plugue");
        somarTotais(n);
        novoPagamento(n, fpDinheiro, "135.50");
        TNFeXmlWriter w(&n);
        w.Opcoes()->ModoAssinatura = modo;
        w.GerarXml();
        return w.Document()->GetXml();
    }

    QString assinar(const QString &xml) { return m_ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe")); }

    QString schemaNFe() const { return pastaSchemas() + QStringLiteral("/nfe_v4.00.xsd"); }

    TDFeSSL m_ssl;
};

TEST_F(AssinaturaNFe, SignedInvoiceIsAcceptedAndStillValid)
{
    for (TModoAssinatura modo : {maSempre, maSomenteAssinada}) {
        const QString assinada = assinar(notaDoWriter(modo));
        EXPECT_EQ(assinada.count(QStringLiteral("<Signature ")), 1);
        EXPECT_TRUE(assinada.contains(QStringLiteral("<Reference URI=\"#NFe35")));

        QString saida;
        EXPECT_TRUE(certteste::xmlsecAceita(assinada, QStringLiteral("infNFe"), &saida)) << saida.toStdString();
        QString mensagem;
        EXPECT_TRUE(m_ssl.SSLXmlSignClass()->ValidarAssinatura(assinada, mensagem, QStringLiteral("infNFe")))
            << mensagem.toStdString();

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
    alterada.replace(posicao, 21, QStringLiteral("<vProd>100.01</vProd>"));

    QString mensagem;
    EXPECT_FALSE(m_ssl.SSLXmlSignClass()->ValidarAssinatura(alterada, mensagem, QStringLiteral("infNFe")));
    EXPECT_EQ(mensagem, QStringLiteral("DigestValue não confere. Conteúdo de \"infNFe\" foi alterado"));
    EXPECT_FALSE(certteste::xmlsecAceita(alterada, QStringLiteral("infNFe")));
}

TEST_F(AssinaturaNFe, SigningTwiceLeavesOneSignature)
{
    const QString duas = assinar(assinar(notaDoWriter(maSempre)));
    EXPECT_EQ(duas.count(QStringLiteral("<Signature ")), 1);
    EXPECT_TRUE(certteste::xmlsecAceita(duas, QStringLiteral("infNFe")));
    QString mensagem;
    EXPECT_TRUE(m_ssl.Validar(duas, schemaNFe(), mensagem)) << mensagem.toStdString();
}

TEST_F(AssinaturaNFe, BrokenInvoiceIsRefusedByTheSchemaWithLibraryCode)
{
    QString quebrada = assinar(notaDoWriter(maSempre));
    quebrada.replace(QStringLiteral("<natOp>"), QStringLiteral("<natOperacao>"))
        .replace(QStringLiteral("</natOp>"), QStringLiteral("</natOperacao>"));
    QString mensagem;
    EXPECT_FALSE(m_ssl.Validar(quebrada, schemaNFe(), mensagem));
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral(" --> 1871 - "))) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains(QStringLiteral("natOperacao")));
}

} // namespace
