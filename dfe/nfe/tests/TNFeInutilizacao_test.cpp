// Number voiding against the local TLS server: the signed request, the
// processed voiding kept and saved for an accepted voiding and for one the
// authority already had, a model that is no NF-e and a justification too
// short to send.

#include "ServicoNFeTeste.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/nfe/TNFeInutilizacao.h"
#include "dfe/nfe/TWebServices.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// Drives number voiding through the component's web-service layer against a server that answers by
// SOAP action. The fixture points the NFe_SP_H voiding entry at the server and fills one range,
// numbers 10 to 12 of series 1, model 55. Each test then queues the authority's answer, calls
// Executar and checks the request, the resulting ID and protocol, the processed XML, the saved
// file and the component status. Errors raised before sending are shown by the request count
// staying where it was.
const QString servicoInutilizacao4 = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4");
const QString acaoInutilizacao4 = servicoInutilizacao4 + QStringLiteral("/nfeInutilizacaoNF");
const QString cnpj = QStringLiteral("11222333000181");
const QString idVoiding = QStringLiteral("ID35241122233300018155001000000010000000012");

// Only cStat and xMotivo vary. The range, CNPJ and nProt are fixed, and that nProt is the value
// later compared with Protocolo.
QByteArray respostaInutilizacao(int cStat, const QString &xMotivo)
{
    return envelopeResposta(
        servicoInutilizacao4,
        QStringLiteral("<retInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut>"
                       "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>") +
            QString::number(cStat) + QStringLiteral("</cStat><xMotivo>") + xMotivo +
            QStringLiteral("</xMotivo><cUF>35</cUF><ano>24</ano><CNPJ>") + cnpj +
            QStringLiteral("</CNPJ><mod>55</mod><serie>1</serie><nNFIni>10</nNFIni><nNFFin>12</nNFFin>"
                           "<dhRecbto>2024-03-15T10:00:00-03:00</dhRecbto><nProt>135240000000123</nProt>"
                           "</infInut></retInutNFe>"));
}

class InutilizacaoNFe : public ServicoNFeTeste
{
protected:
    void SetUp() override
    {
        prepararComponente(
            QStringLiteral("[NFe_SP_H]\nNfeInutilizacao_4.00=%1\n").arg(url(QStringLiteral("/sefaz/inutilizacao"))));
        // These are the fields the voiding request is built from. Each call of SetUp resets them
        // to this range and to a justification the request accepts.
        TNFeInutilizacao &i = inutilizacao();
        i.CNPJ = cnpj;
        i.Modelo = 55;
        i.Serie = 1;
        i.Ano = 24;
        i.NumeroInicial = 10;
        i.NumeroFinal = 12;
        i.Justificativa = QStringLiteral("Numeracao pulada por falha do sistema");
    }

    TNFeInutilizacao &inutilizacao() { return c->nfe.WebServices().Inutilizacao(); }
};

TEST_F(InutilizacaoNFe, ProcessedVoidingKeptForAcceptedAndRepeatedRanges)
{
    struct Caso {
        int cStat;
        const char *xMotivo;
        bool resultado;
    };
    const Caso casos[] = {{102, "Inutilizacao de numero homologado", true},
                          {563, "Rejeicao: Ja existe pedido de Inutilizacao com a mesma faixa", false}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.cStat);
        // Called again for each case so every case starts from a fresh component and an empty
        // request list, which is why exactly one request is expected below.
        SetUp();
        servidor->enfileirar(acaoInutilizacao4, respostaInutilizacao(caso.cStat, QString::fromUtf8(caso.xMotivo)));
        // 102 gives true and 563 gives false, yet both cases expect the same ID, protocol,
        // processed XML and saved file: a range the authority already holds is still kept.
        EXPECT_EQ(inutilizacao().Executar(), caso.resultado);
        ASSERT_EQ(pedidos().size(), 1);
        EXPECT_EQ(acao(0), acaoInutilizacao4);
        EXPECT_TRUE(corpo(0).contains(QStringLiteral("<infInut Id=\"") + idVoiding + QStringLiteral("\">")))
            << corpo(0).toStdString();
        EXPECT_TRUE(corpo(0).contains(QStringLiteral("<Signature")));
        EXPECT_EQ(inutilizacao().ID, idVoiding);
        EXPECT_EQ(inutilizacao().Protocolo, QStringLiteral("135240000000123"));

        const QString &proc = inutilizacao().XML_ProcInutNFe;
        EXPECT_TRUE(proc.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe "
                                                   "versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                                   "<inutNFe")));
        EXPECT_EQ(errosDeSchema(proc, QStringLiteral("procInutNFe_v4.00.xsd")), QStringList());
        // The file name is the Id without its first two characters, followed by -procInutNFe.xml.
        EXPECT_TRUE(inutilizacao().NomeArquivo.endsWith(idVoiding.mid(2) + QStringLiteral("-procInutNFe.xml")));
        EXPECT_EQ(lerArquivo(inutilizacao().NomeArquivo).contains(QStringLiteral("<retInutNFe")), true);
        EXPECT_EQ(c->nfe.Status(), 0);
    }
}

TEST_F(InutilizacaoNFe, RefusedAnswerUnknownModelAndShortJustification)
{
    servidor->enfileirar(acaoInutilizacao4, respostaInutilizacao(241, QStringLiteral("Rejeicao: Um numero da faixa ja foi utilizado")));
    EXPECT_FALSE(inutilizacao().Executar());
    // A refusal such as 241 leaves no processed voiding and writes no file.
    EXPECT_TRUE(inutilizacao().XML_ProcInutNFe.isEmpty());
    EXPECT_EQ(arquivosGravados(QStringLiteral("*-procInutNFe.xml")), QStringList());

    // A model the voiding does not accept throws before any request: the count stays at the one
    // request from the refused call, and the status is back at 0.
    inutilizacao().Modelo = 57;
    try {
        inutilizacao().Executar();
        ADD_FAILURE() << "no error";
    } catch (const ERURoNFeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Modelo Inválido: 57"));
    }
    EXPECT_EQ(pedidos().size(), 1);
    EXPECT_EQ(c->nfe.Status(), 0);

    // A justification the authority refuses is not sent.
    inutilizacao().Modelo = 55;
    inutilizacao().Justificativa = QStringLiteral("Numero pulado");
    try {
        inutilizacao().Executar();
        ADD_FAILURE() << "no error";
    } catch (const ERURoNFeException &e) {
        // Only the field name is checked in the message, since the rest of it is not fixed here.
        EXPECT_TRUE(e.message().contains(QStringLiteral("xJust"))) << e.message().toStdString();
    }
    EXPECT_EQ(pedidos().size(), 1);
    EXPECT_EQ(c->nfe.Status(), 0);
}

} // namespace
