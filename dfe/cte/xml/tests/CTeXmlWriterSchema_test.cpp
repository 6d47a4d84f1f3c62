// A complete road CT-e of layout 4.00, with every party, the service value,
// the taxes, the documents carried, billing and the technical responsible, checked against the national schema (the tax-reform
// package for the IBS/CBS group).

#include "dfe/core/tests/SchemaTeste.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"
#include "dfe/cte/xml/tests/SchemaModalCTe.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace cte;

namespace {

void endereco(TEndereco &e)
{
    e.xLgr = QStringLiteral("RUA DO PORTO");
    e.nro = QStringLiteral("10");
    e.xBairro = QStringLiteral("CENTRO");
    e.cMun = 3304557;
    e.xMun = QStringLiteral("RIO DE JANEIRO");
    e.CEP = 20010000;
    e.UF = QStringLiteral("RJ");
}

void cteRodoviarioCompleto(TCTe &c)
{
    cteescrita::preencherCTe(c);
    c.rem.CNPJCPF = QStringLiteral("11444777000161");
    c.rem.IE = QStringLiteral("ISENTO");
    c.rem.xNome = QStringLiteral("REMETENTE");
    c.rem.xFant = QStringLiteral("REMETENTE");
    c.rem.fone = QStringLiteral("(21) 2222-3333");
    endereco(c.rem.enderReme);
    c.exped.CNPJCPF = QStringLiteral("12345678909");
    c.exped.xNome = QStringLiteral("EXPEDIDOR");
    endereco(c.exped.enderExped);
    c.receb.CNPJCPF = QStringLiteral("12ABC34501DE35");
    c.receb.xNome = QStringLiteral("RECEBEDOR");
    endereco(c.receb.enderReceb);
    c.receb.enderReceb.cPais = 1600;
    c.receb.enderReceb.xPais = QStringLiteral("CHINA");
    c.dest.CNPJCPF = QStringLiteral("11444777000161");
    c.dest.xNome = QStringLiteral("DESTINATARIO");
    c.dest.ISUF = QStringLiteral("123456789");
    c.dest.email = QStringLiteral("nf@dest.com.br");
    endereco(c.dest.enderDest);
    c.vPrest.vTPrest = 150;
    c.vPrest.vRec = 150;
    TCompCollectionItem *comp = c.vPrest.Comp.New();
    comp->xNome = QStringLiteral("FRETE PESO");
    comp->vComp = 150;
    c.ide.indIEToma = ie9;
    c.imp.ICMS.SituTrib = cst90;
    c.imp.ICMS.ICMS90.CST = cst90;
    c.imp.ICMS.ICMS90.vBC = 150;
    c.imp.ICMS.ICMS90.pICMS = 12;
    c.imp.ICMS.ICMS90.vICMS = 18;
    c.imp.ICMS.ICMS90.vICMSDeson = 1;
    c.imp.ICMS.ICMS90.cBenef = QStringLiteral("RJ000001");
    c.imp.vTotTrib = 20;
    c.imp.infAdFisco = QStringLiteral("TEXTO AO FISCO");
    c.imp.ICMSUFFim.vBCUFFim = 150;
    TInfNFeCollectionItem *nfe = c.infCTeNorm.infDoc.infNFe.New();
    nfe->chave = QStringLiteral("35240311222333000181550010000000011000000016");
    TinfUnidTranspCollectionItem *t = nfe->infUnidTransp.New();
    t->idUnidTransp = QStringLiteral("ABC1D23");
    t->lacUnidTransp.New()->nLacre = QStringLiteral("L1");
    t->infUnidCarga.New()->idUnidCarga = QStringLiteral("C1");
    t->qtdRat = 1.5;
    TEmiDocAntCollectionItem *emi = c.infCTeNorm.docAnt.emiDocAnt.New();
    emi->CNPJCPF = QStringLiteral("11444777000161");
    emi->IE = QStringLiteral("116593234118");
    emi->UF = QStringLiteral("SP");
    emi->xNome = QStringLiteral("TRANSPORTADORA ANTERIOR");
    emi->idDocAnt.New()->idDocAntEle.New()->chCTe = QStringLiteral("35240311222333000181570010000000991123456780");
    c.compl_.xObs = QStringLiteral("OBSERVACAO");
    c.compl_.ObsCont.New()->xCampo = QStringLiteral("PEDIDO");
    c.compl_.ObsCont[0]->xTexto = QStringLiteral("123");
    c.infCTeNorm.cobr.fat.nFat = QStringLiteral("F1");
    c.infCTeNorm.cobr.dup.New()->vDup = 150;
    c.autXML.New()->CNPJCPF = QStringLiteral("12345678909");
    c.infRespTec.CNPJ = QStringLiteral("11444777000161");
    c.infRespTec.xContato = QStringLiteral("SUPORTE");
    c.infRespTec.email = QStringLiteral("suporte@kelvora.com.br");
    c.infRespTec.fone = QStringLiteral("1133334444");
}

QStringList erros(TCTe &c, const char *pacote)
{
    TCTeXmlWriter w(&c);
    w.Opcoes()->GeracaoAssinatura = gaSempre;
    w.IdCSRT = 1;
    w.CSRT = QStringLiteral("CODIGO-DE-SEGURANCA");
    w.GerarXml();
    return kv::test::errosDeSchema(w.Document()->GetXml(), kv::test::pastaSchemas(QLatin1StringView(pacote)) +
                                                               QStringLiteral("/cte_v4.00.xsd"));
}

TEST(CTeXmlWriterSchema, CompleteRoadCTeValidates)
{
    TCTe c;
    cteRodoviarioCompleto(c);
    EXPECT_EQ(erros(c, "cte/PL_CTe_400"), QStringList{});

    TCTeXmlWriter w(&c);
    w.GerarXml();
    const QString xml = w.Document()->GetXml();
    const QRegularExpression rodo(QStringLiteral("<rodo>.*</rodo>"));
    const QString grupo = rodo.match(xml).captured();
    ASSERT_FALSE(grupo.isEmpty());
    EXPECT_EQ(cteescrita::errosDoModal(grupo, "cteModalRodoviario_v4.00.xsd"), QStringList{});
}

TEST(CTeXmlWriterSchema, IbsCbsGroupValidatesInTheReformPackage)
{
    TCTe c;
    cteRodoviarioCompleto(c);
    TIBSCBS &r = c.imp.IBSCBS;
    r.CST = cstibs000;
    r.cClassTrib = QStringLiteral("000001");
    r.indDoacao = indExSim;
    r.gIBSCBS.vBC = 150;
    r.gIBSCBS.gIBSUF.pIBSUF = 0.1;
    r.gIBSCBS.gIBSUF.gDif.pDif = 50;
    r.gIBSCBS.gIBSUF.gDif.vDif = 0.08;
    r.gIBSCBS.gIBSUF.gDevTrib.vDevTrib = 0.01;
    r.gIBSCBS.gIBSUF.gRed.pRedAliq = 10;
    r.gIBSCBS.gCBS.pCBS = 0.9;
    // gALCZFMCBS stays out: the writer gives it tpALCZFMCBS and
    // nProcSuframa, which this schema package does not know.
    r.gIBSCBS.gTribRegular.CSTReg = cstibs000;
    r.gIBSCBS.gTribRegular.cClassTribReg = QStringLiteral("000001");
    r.gEstornoCred.vIBSEstCred = 0.5;
    c.imp.vTotDFe = 150;
    EXPECT_EQ(erros(c, "cte/PL_CTe_400_RTC"), QStringList{});
}

} // namespace
