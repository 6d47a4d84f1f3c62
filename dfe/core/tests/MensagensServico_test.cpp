// The service messages every document kind shares: status, batch receipt,
// taxpayer query and batch submission.

#include "dfe/core/TConsCad.h"
#include "dfe/core/TConsReciDFe.h"
#include "dfe/core/TConsStatServ.h"
#include "dfe/core/TretEnvDFe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

const QString nsNFe = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

TEST(TConsStatServ, StateCodeOnlyWithItsSwitch)
{
    TConsStatServ semUF(QStringLiteral("4.00"), nsNFe, QString(), false);
    semUF.tpAmb = taProducao;
    semUF.cUF = 35;
    EXPECT_EQ(semUF.GerarXML(), QStringLiteral("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                               "<tpAmb>1</tpAmb><xServ>STATUS</xServ></consStatServ>"));

    TConsStatServ comUF(QStringLiteral("4.00"), QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/cte\""),
                        QStringLiteral("Cte"), true);
    comUF.cUF = 35;
    EXPECT_EQ(comUF.GerarXML(),
              QStringLiteral("<consStatServCte xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">"
                             "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServCte>"));
}

TEST(TRetConsStatServ, ReadsTheReplyAndRefusesBadOnes)
{
    TRetConsStatServ ret{QString()};
    ret.XmlResposta = QStringLiteral(
        "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>1</tpAmb>"
        "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo><cUF>35</cUF>"
        "<dhRecbto>2024-03-15T10:20:30-03:00</dhRecbto><tMed>1</tMed></retConsStatServ>");
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.versao, QStringLiteral("4.00"));
    EXPECT_EQ(ret.tpAmb, taProducao);
    EXPECT_EQ(ret.verAplic, QStringLiteral("SP_NFE_PL009_V4"));
    EXPECT_EQ(ret.cStat, 107);
    EXPECT_EQ(ret.xMotivo, QStringLiteral("Serviço em Operação"));
    EXPECT_EQ(ret.cUF, 35);
    EXPECT_EQ(ret.dhRecbto, QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
    EXPECT_EQ(ret.tMed, 1);
    EXPECT_FALSE(ret.dhRetorno.isValid()) << "a missing element gives the empty value";
    EXPECT_TRUE(ret.xObs.isEmpty());

    for (const char *ruim : {"", "não é xml", "<r><tpAmb>3</tpAmb></r>", "<r><cStat>107</cStat></r>"}) {
        TRetConsStatServ r{QString()};
        r.XmlResposta = QString::fromUtf8(ruim);
        EXPECT_FALSE(r.LerXml()) << ruim;
    }
}

TEST(TConsReciDFe, RequestAndTheReceiptNumberRule)
{
    TConsReciDFe cons(QStringLiteral("4.00"), nsNFe, QStringLiteral("NFe"));
    cons.tpAmb = taHomologacao;
    cons.nRec = QStringLiteral("351000012345678");
    EXPECT_TRUE(cons.GerarXML());
    EXPECT_EQ(cons.Gerador.ArquivoFormatoXML,
              QStringLiteral("<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                             "<nRec>351000012345678</nRec></consReciNFe>"));

    cons.nRec = QStringLiteral("123");
    EXPECT_FALSE(cons.GerarXML()) << "a receipt that is not 15 digits";
    EXPECT_TRUE(cons.Gerador.ArquivoFormatoXML.contains(QStringLiteral("<nRec>123</nRec>")));
    ASSERT_EQ(cons.Gerador.ListaDeAlertas.size(), 1);
    EXPECT_TRUE(cons.Gerador.ListaDeAlertas.first().contains(QStringLiteral("BP04")));
}

QString respostaRecibo(int cStat, int protocolos)
{
    QString xml = QStringLiteral("<retConsReciNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                 "<tpAmb>2</tpAmb><verAplic>SP_NFE</verAplic><nRec>351000012345678</nRec>"
                                 "<cStat>%1</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                                 "<dhRecbto>2024-03-15T10:00:00-03:00</dhRecbto>")
                      .arg(cStat);
    for (int i = 1; i <= protocolos; ++i) {
        xml += QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID13524000000000%1\"><tpAmb>2</tpAmb>"
                              "<verAplic>SP_NFE</verAplic><chNFe>3524031122233300018155001000000%3</chNFe>"
                              "<dhRecbto>2024-03-15T10:0%1:00-03:00</dhRecbto><nProt>13524000000000%1</nProt>"
                              "<digVal>abc%1=</digVal><cStat>%2</cStat><xMotivo>Motivo %1</xMotivo></infProt>"
                              "</protNFe>")
                   .arg(i)
                   .arg(i == 2 ? 539 : 100)
                   .arg(QString::number(i) + QStringLiteral("123456789"));
    }
    return xml + QStringLiteral("</retConsReciNFe>");
}

TEST(TRetConsReciDFe, ProtocolsOfAProcessedBatchInDocumentOrder)
{
    TRetConsReciDFe ret(QStringLiteral("NFe"));
    ret.Leitor.Arquivo = respostaRecibo(104, 3);
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.versao, QStringLiteral("4.00"));
    EXPECT_EQ(ret.tpAmb, taHomologacao);
    EXPECT_EQ(ret.nRec, QStringLiteral("351000012345678"));
    EXPECT_EQ(ret.cStat, 104);
    EXPECT_EQ(ret.cUF, 35);
    ASSERT_EQ(ret.ProtDFe.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TProtDFeCollectionItem *p = ret.ProtDFe.GetItem(i);
        const QString n = QString::number(i + 1);
        EXPECT_EQ(p->Id, QStringLiteral("ID13524000000000") + n);
        EXPECT_EQ(p->chDFe, QStringLiteral("3524031122233300018155001000000") + n + QStringLiteral("123456789"));
        EXPECT_EQ(p->nProt, QStringLiteral("13524000000000") + n);
        EXPECT_EQ(p->digVal, QStringLiteral("abc") + n + QLatin1Char('='));
        EXPECT_EQ(p->dhRecbto, QDateTime(QDate(2024, 3, 15), QTime(10, i + 1, 0)));
        EXPECT_EQ(p->cStat, i == 1 ? 539 : 100);
        EXPECT_TRUE(p->XMLprotDFe.startsWith(QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID13524000000000") + n));
        EXPECT_TRUE(p->XMLprotDFe.endsWith(QStringLiteral("</protNFe>")));
    }

    TRetConsReciDFe emProcessamento(QStringLiteral("NFe"));
    emProcessamento.Leitor.Arquivo = respostaRecibo(105, 2);
    ASSERT_TRUE(emProcessamento.LerXml());
    EXPECT_EQ(emProcessamento.ProtDFe.Count(), 0) << "only a processed batch has protocols";

    TRetConsReciDFe outroSufixo(QStringLiteral("CTe"));
    outroSufixo.Leitor.Arquivo = respostaRecibo(104, 1);
    EXPECT_FALSE(outroSufixo.LerXml());
}

TEST(TConsCad, OneDocumentIsSentAndTextsAreEscaped)
{
    TConsCad c;
    c.Versao = QStringLiteral("2.00");
    c.UF = QStringLiteral("SP");
    c.IE = QStringLiteral("110042490114");
    c.CNPJ = QStringLiteral("11222333000181");
    const QString inicio = QStringLiteral("<ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons>"
                                          "<xServ>CONS-CAD</xServ><UF>SP</UF>");
    EXPECT_EQ(c.GerarXML(), inicio + QStringLiteral("<IE>110042490114</IE></infCons></ConsCad>"));
    c.IE.clear();
    EXPECT_EQ(c.GerarXML(), inicio + QStringLiteral("<CNPJ>11222333000181</CNPJ></infCons></ConsCad>"));
    c.CNPJ.clear();
    EXPECT_EQ(c.GerarXML(), inicio + QStringLiteral("<CPF></CPF></infCons></ConsCad>"));
    c.CPF = QStringLiteral("<x>&");
    EXPECT_EQ(c.GerarXML(), inicio + QStringLiteral("<CPF>&lt;x&gt;&amp;</CPF></infCons></ConsCad>"));
}

TEST(TRetConsCad, RegisterEntriesWithPaddedDocuments)
{
    TRetConsCad ret;
    ret.XmlResposta = QStringLiteral(
        "<retConsCad versao=\"2.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infCons><verAplic>SP-2</verAplic>"
        "<cStat>111</cStat><xMotivo>Consulta cadastro com uma ocorrência</xMotivo><UF>SP</UF><CNPJ>181</CNPJ>"
        "<dhCons>2024-03-15T11:00:00-03:00</dhCons><cUF>35</cUF>"
        "<infCad><IE>110042490114</IE><CNPJ>11222333000181</CNPJ><UF>SP</UF><cSit>1</cSit><indCredNFe>1</indCredNFe>"
        "<indCredCTe>4</indCredCTe><xNome>EMPRESA TESTE LTDA</xNome><xRegApur>NORMAL</xRegApur><CNAE>4639701</CNAE>"
        "<dIniAtiv>2001-05-10</dIniAtiv><ender><xLgr>RUA A</xLgr><nro>10</nro><xBairro>CENTRO</xBairro>"
        "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><CEP>01001000</CEP></ender></infCad>"
        "<infCad><CPF>123456789</CPF><UF>SP</UF><cSit>0</cSit><dBaixa>2020-01-02</dBaixa></infCad>"
        "</infCons></retConsCad>");
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.versao, QStringLiteral("2.00"));
    EXPECT_EQ(ret.cStat, 111);
    EXPECT_EQ(ret.CNPJ, QStringLiteral("00000000000181"));
    EXPECT_TRUE(ret.CPF.isEmpty()) << "an empty document stays empty";
    EXPECT_EQ(ret.dhCons, QDateTime(QDate(2024, 3, 15), QTime(11, 0)));
    ASSERT_EQ(ret.InfCad.Count(), 2);
    const TInfCadCollectionItem *a = ret.InfCad.GetItem(0);
    EXPECT_EQ(a->CNPJ, QStringLiteral("11222333000181"));
    EXPECT_EQ(a->indCredCTe, 4);
    EXPECT_EQ(a->CNAE, 4639701);
    EXPECT_EQ(a->dIniAtiv.date(), QDate(2001, 5, 10));
    EXPECT_EQ(a->cMun, 3550308);
    EXPECT_EQ(a->CEP, QStringLiteral("01001000"));
    const TInfCadCollectionItem *b = ret.InfCad.GetItem(1);
    EXPECT_EQ(b->CPF, QStringLiteral("00123456789"));
    EXPECT_EQ(b->dBaixa.date(), QDate(2020, 1, 2));
    EXPECT_TRUE(b->xLgr.isEmpty());

    TRetConsCad vazio;
    EXPECT_FALSE(vazio.LerXml());
}

TEST(TretEnvDFe, ReceiptOfTheBatch)
{
    TretEnvDFe ret;
    ret.XmlResposta = QStringLiteral(
        "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
        "<verAplic>SP_NFE</verAplic><cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
        "<infRec><nRec>351000012345678</nRec><dhRecbto>2024-03-15T10:00:00-03:00</dhRecbto><tMed>1</tMed></infRec>"
        "</retEnviNFe>");
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 103);
    EXPECT_EQ(ret.tpAmb, taHomologacao);
    EXPECT_EQ(ret.infRec.nRec, QStringLiteral("351000012345678"));
    EXPECT_EQ(ret.infRec.tMed, 1);
    EXPECT_EQ(ret.infRec.dhRecbto, QDateTime(QDate(2024, 3, 15), QTime(10, 0)));

    TretEnvDFe ruim;
    ruim.XmlResposta = QStringLiteral("<retEnviNFe><tpAmb>9</tpAmb><cStat>103</cStat></retEnviNFe>");
    EXPECT_FALSE(ruim.LerXml());
}

} // namespace
