// The NFC-e security-code administration and the free send against the
// local TLS server: the header each keeps at layout 4.00, the request and
// the answer read.

#include "ServicoNFeTeste.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/nfe/TAdministrarCSCNFCe.h"
#include "dfe/nfe/TNFeEnvioWebService.h"
#include "dfe/nfe/TWebServices.h"
#include "dfe/nfe/messages/TAdmCSCNFCe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// The CSC service's namespace serves twice: it is the xmlns of nfeCabecMsg in the request header,
// and it is the namespace of the answer envelope. The SOAP action is this namespace followed by
// the operation name.
const QString servicoCSC = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/CscNFCe");
const QString acaoCSC = servicoCSC + QStringLiteral("/admCscNFCe");
// The free send is given this action directly by the test. The queued answer can therefore be
// matched to it even though no entry in the services table names it.
const QString acaoLivre = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/nfeConsultaNF");

class AdministracaoCSC : public ServicoNFeTeste
{
protected:
    // The table has only an NFCe_SP_H section. The model is switched to NFC-e after
    // prepararComponente, away from the default model 55, so that the CSC address is looked up in
    // that section.
    void SetUp() override
    {
        prepararComponente(
            QStringLiteral("[NFCe_SP_H]\nAdministrarCSCNFCe_1.00=%1\n").arg(url(QStringLiteral("/sefaz/csc"))));
        c->conf()->GetGeral()->SetModeloDF(moNFCe);
    }

    TAdministrarCSCNFCe &csc() { return c->nfe.WebServices().AdministrarCSCNFCe(); }
    TNFeEnvioWebService &livre() { return c->nfe.WebServices().EnvioWebService(); }
};

TEST_F(AdministracaoCSC, HeaderKeptAtLayout400)
{
    // This sets up a revocation request. idCsc 2 must go out padded to six digits as "000002",
    // right after the root CNPJ.
    csc().raizCNPJ = QStringLiteral("11222333");
    csc().indOp = ioRevogaCSC;
    csc().idCsc = 2;
    csc().codigoCsc = QStringLiteral("ABCDEF0123456789");
    // The answer is queued under the CSC action, and the server hands it back to the request that
    // carries that action. The result is wrapped in admCscNFCeResult.
    servidor->enfileirar(
        acaoCSC, envelopeResposta(servicoCSC,
                                  QStringLiteral("<retAdmCscNFCe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                                 "<tpAmb>2</tpAmb><indOp>3</indOp><cStat>152</cStat>"
                                                 "<xMotivo>CSC revogado</xMotivo></retAdmCscNFCe>"),
                                  QStringLiteral("admCscNFCeResult")));

    EXPECT_TRUE(csc().Executar());
    ASSERT_EQ(pedidos().size(), 1);
    EXPECT_EQ(acao(0), acaoCSC);
    // The header carries the service namespace, cUF 35 for the UF SP set by the fixture, and
    // versaoDados 1.00.
    EXPECT_TRUE(corpo(0).contains(QStringLiteral("<soap12:Header><nfeCabecMsg xmlns=\"") + servicoCSC +
                                  QStringLiteral("\"><cUF>35</cUF><versaoDados>1.00</versaoDados></nfeCabecMsg>")))
        << corpo(0).toStdString();
    EXPECT_TRUE(corpo(0).contains(QStringLiteral("<raizCNPJ>11222333</raizCNPJ><dadosCsc><idCsc>000002</idCsc>")));
    // cStat and xMotivo are read out of the answer body, and MensagemRetorno takes xMotivo. Status
    // is back at 0 once the call returns.
    EXPECT_EQ(csc().RetAdmCSCNFCe().cStat, 152);
    EXPECT_EQ(csc().MensagemRetorno, QStringLiteral("CSC revogado"));
    EXPECT_EQ(c->nfe.Status(), 0);
}

TEST_F(AdministracaoCSC, FreeSendDeclaresTheMessageVersion)
{
    // The address and action come from the test rather than from the table. The header's
    // versaoDados must be 4.00, the versao attribute of the message being sent.
    livre().URLEnvio = url(QStringLiteral("/livre"));
    livre().SoapAction = acaoLivre;
    livre().XMLEnvio = QStringLiteral("<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                      "<tpAmb>2</tpAmb><xServ>CONSULTAR</xServ></consSitNFe>");
    servidor->enfileirar(acaoLivre, envelopeResposta(acaoLivre, QStringLiteral("<retConsSitNFe>ok</retConsSitNFe>")));
    EXPECT_TRUE(livre().Executar());
    ASSERT_EQ(pedidos().size(), 1);
    EXPECT_EQ(pedidos().at(0).value(QStringLiteral("caminho")).toString(), QStringLiteral("/livre"));
    EXPECT_TRUE(corpo(0).contains(QStringLiteral("<versaoDados>4.00</versaoDados>"))) << corpo(0).toStdString();
    EXPECT_TRUE(corpo(0).contains(livre().XMLEnvio));
    EXPECT_TRUE(livre().RespostaDados.contains(QStringLiteral("<retConsSitNFe>ok</retConsSitNFe>")));

    // An answer without a body is an error of the call.
    servidor->enfileirar(acaoLivre, "<soap:Envelope><soap:Body></soap:Body></soap:Envelope>");
    // An envelope with an empty Body makes Executar throw ERURoDFeException instead of returning
    // false. Status still returns to 0 after the throw.
    EXPECT_THROW(livre().Executar(), ERURoDFeException);
    EXPECT_EQ(c->nfe.Status(), 0);
}

} // namespace
