// The modal groups other than road, by layout: text of each edge case, the
// limits of the waterway lists, and each 4.00 group checked against its
// modal schema.

#include "dfe/core/ChaveAcesso.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"
#include "dfe/cte/xml/tests/SchemaModalCTe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cte;
using cteescrita::preencherCTe;

namespace {

// Access keys built once for the cases. chaveNFe fills the waterway NF-e references, and chaveCTe
// fills the railway's origin CT-e.
const QString chaveNFe = GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 1), QTime()), QStringLiteral("11222333000181"), 1,
                                          1, 1, 10000001, 55, -1);
const QString chaveCTe = GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 1), QTime()), QStringLiteral("11222333000181"), 1,
                                          99, 1, 12345678, 57, -1);

// One modal case: the layout, the modal set on ide, a filler for the normal content, the expected
// inner XML of infModal, and a schema to validate against.
struct Caso
{
    const char *nome;
    double versao;
    TModal modal;
    std::function<void(TInfCTeNorm &)> preencher;
    // Null for rail cases that share ferrov200 or ferrov400; the loop picks one of the two by
    // layout.
    const char *esperado;
    const char *schema; // the 4.00 modal schema the group must pass, or null
};

// Fills every air field, including ones only some layouts write: per the expected texts, cIMP
// appears only in 2.00 and peri only in 4.00.
void aereo(TInfCTeNorm &n)
{
    TAereo &a = n.aereo;
    // Written padded to nine digits, as 000001234.
    a.nMinu = 1234;
    a.nOCA = QStringLiteral("12345678901");
    // dPrevAereo is written as a date only.
    a.dPrevAereo = QDateTime(QDate(2024, 3, 18), QTime(0, 0));
    a.xLAgEmi = QStringLiteral("AGENCIA");
    a.IdT = QStringLiteral("TOM1");
    a.tarifa.CL = QStringLiteral("G");
    a.tarifa.cTar = QStringLiteral("T1");
    a.tarifa.vTar = 250;
    a.natCarga.xDime = QStringLiteral("0100X0200X0300");
    a.natCarga.cInfManu.New()->cInfManu = cim01;
    a.natCarga.cIMP = QStringLiteral("ABC");
    TPeriCollectionItem *p = a.peri.New();
    p->nONU = QStringLiteral("1203");
    p->qTotEmb = QStringLiteral("2");
    p->qTotProd = QStringLiteral("40");
    // uaKG is written as 1, inside infTotAP in 4.00.
    p->uniAP = uaKG;
}

// Fills the fields that only 2.00 writes (booking, control number, ports) along with two
// containers: one with paper and NF-e documents, and one with a seal only.
void aquav(TInfCTeNorm &n)
{
    TAquav &a = n.aquav;
    a.vPrest = 1000;
    a.vAFRMM = 250;
    a.nBooking = QStringLiteral("BK1");
    a.nCtrl = QStringLiteral("CT1");
    a.xNavio = QStringLiteral("NAVIO SANTOS");
    a.balsa.New()->xBalsa = QStringLiteral("BALSA 1");
    a.nViag = QStringLiteral("77");
    a.direc = drSul;
    a.prtEmb = QStringLiteral("SANTOS");
    a.prtTrans = QStringLiteral("PARANAGUA");
    a.prtDest = QStringLiteral("RIO GRANDE");
    a.tpNav = tnav1;
    a.irin = QStringLiteral("PPXX");
    TdetContCollectionItem *c = a.detCont.New();
    c->nCont = QStringLiteral("CONT1");
    c->lacre.New()->nLacre = QStringLiteral("L1");
    TInfNFAquavCollectionItem *nf = c->infDoc.infNF.New();
    nf->serie = QStringLiteral("1");
    // The dot is dropped on output: nDoc comes out as 1234.
    nf->nDoc = QStringLiteral("1.234");
    nf->unidRat = 1.5;
    // The NFe prefix is stripped on output, so only the key appears in chave.
    c->infDoc.infNFe.New()->chave = QStringLiteral("NFe") + chaveNFe;
    // A container with no documents gets no infDoc element.
    TdetContCollectionItem *semDoc = a.detCont.New();
    semDoc->nCont = QStringLiteral("CONT2");
    semDoc->lacre.New()->nLacre = QStringLiteral("L2");
}

void ferrov(TInfCTeNorm &n)
{
    TFerrov &f = n.ferrov;
    f.tpTraf = ttMutuo;
    f.trafMut.respFat = rfFerroviaOrigem;
    f.trafMut.ferrEmi = rfFerroviaDestino;
    f.trafMut.vFrete = 900;
    // The CTe prefix is dropped: only the key appears in chCTeFerroOrigem under 4.00.
    f.trafMut.chCTeFerroOrigem = QStringLiteral("CTe") + chaveCTe;
    f.fluxo = QStringLiteral("FLX1");
    f.idTrem = QStringLiteral("TREM1");
    f.vFrete = 1200;
    n.ferrov.ferroEnv.New(); // neither CNPJ nor name: skipped
    TFerroEnvCollectionItem *e = f.ferroEnv.New();
    e->CNPJ = QStringLiteral("22333444000172");
    e->xNome = QStringLiteral("FERROVIA SUL");
    e->enderFerro.xLgr = QStringLiteral("RUA DOS TRILHOS");
    e->enderFerro.nro = QStringLiteral("10");
    e->enderFerro.xBairro = QStringLiteral("CENTRO");
    e->enderFerro.cMun = 4106902;
    e->enderFerro.xMun = QStringLiteral("CURITIBA");
    e->enderFerro.CEP = 80010000;
    e->enderFerro.UF = QStringLiteral("PR");
    TDetVagCollectionItem *v = f.detVag.New();
    v->nVag = 12345678;
    v->pesoR = 30;
    v->pesoBC = 31;
}

const char *enderFerro = "<ferroEnv><CNPJ>22333444000172</CNPJ><xNome>FERROVIA SUL</xNome><enderFerro>"
                         "<xLgr>RUA DOS TRILHOS</xLgr><nro>10</nro><xBairro>CENTRO</xBairro><cMun>4106902</cMun>"
                         "<xMun>CURITIBA</xMun><CEP>80010000</CEP><UF>PR</UF></enderFerro></ferroEnv>";

TEST(CTeXmlWriterModais, GroupsByLayout)
{
    const QString fe = QLatin1StringView(enderFerro);
    // The bare key, as it must appear in chCTeFerroOrigem once the prefix is stripped.
    const QString chaveFerro = chaveCTe;
    const std::vector<Caso> casos = {
        {"air 2.00: tariff then cargo nature with cIMP, no peri", 2.0, mdAereo, aereo,
         "<aereo><nMinu>000001234</nMinu><nOCA>12345678901</nOCA><dPrevAereo>2024-03-18</dPrevAereo>"
         "<xLAgEmi>AGENCIA</xLAgEmi><IdT>TOM1</IdT><tarifa><CL>G</CL><cTar>T1</cTar><vTar>250.00</vTar></tarifa>"
         "<natCarga><xDime>0100X0200X0300</xDime><cInfManu>01</cInfManu><cIMP>ABC</cIMP></natCarga></aereo>",
         nullptr},
        {"air 4.00: cargo nature without cIMP, tariff, peri", 4.0, mdAereo, aereo,
         "<aereo><nMinu>000001234</nMinu><nOCA>12345678901</nOCA><dPrevAereo>2024-03-18</dPrevAereo>"
         "<natCarga><xDime>0100X0200X0300</xDime><cInfManu>01</cInfManu></natCarga>"
         "<tarifa><CL>G</CL><cTar>T1</cTar><vTar>250.00</vTar></tarifa>"
         "<peri><nONU>1203</nONU><qTotEmb>2</qTotEmb><infTotAP><qTotProd>40</qTotProd><uniAP>1</uniAP></infTotAP>"
         "</peri></aereo>",
         "cteModalAereo_v4.00.xsd"},
        {"air 3.00 with only cIMP: no natCarga, no minute number", 3.0, mdAereo,
         [](TInfCTeNorm &n) {
             // cIMP with no other cargo field: 3.00 writes no natCarga and, with nMinu unset, no
             // minute number. tarifa still appears, with vTar 0.00.
             n.aereo.natCarga.cIMP = QStringLiteral("ABC");
             n.aereo.tarifa.CL = QStringLiteral("G");
         },
         "<aereo><tarifa><CL>G</CL><vTar>0.00</vTar></tarifa></aereo>", nullptr},
        {"air 2.00 with only cIMP: natCarga with cIMP", 2.0, mdAereo,
         [](TInfCTeNorm &n) {
             // The same input in 2.00 gives a natCarga holding only cIMP, placed after tarifa.
             n.aereo.natCarga.cIMP = QStringLiteral("ABC");
             n.aereo.tarifa.CL = QStringLiteral("G");
         },
         "<aereo><tarifa><CL>G</CL><vTar>0.00</vTar></tarifa><natCarga><cIMP>ABC</cIMP></natCarga></aereo>", nullptr},
        {"waterway 2.00: booking, ports and tpNav before irin", 2.0, mdAquaviario, aquav,
         "<aquav><vPrest>1000.00</vPrest><vAFRMM>250.00</vAFRMM><nBooking>BK1</nBooking><nCtrl>CT1</nCtrl>"
         "<xNavio>NAVIO SANTOS</xNavio><balsa><xBalsa>BALSA 1</xBalsa></balsa><nViag>77</nViag><direc>S</direc>"
         "<prtEmb>SANTOS</prtEmb><prtTrans>PARANAGUA</prtTrans><prtDest>RIO GRANDE</prtDest><tpNav>1</tpNav>"
         "<irin>PPXX</irin><detCont><nCont>CONT1</nCont><lacre><nLacre>L1</nLacre></lacre><infDoc><infNF>"
         "<serie>1</serie><nDoc>1234</nDoc><unidRat>1.50</unidRat></infNF><infNFe><chave>35240311222333000181550010"
         "000000011100000017</chave></infNFe></infDoc></detCont><detCont><nCont>CONT2</nCont><lacre><nLacre>L2"
         "</nLacre></lacre></detCont></aquav>",
         nullptr},
        {"waterway 4.00: no booking or ports, ends with tpNav", 4.0, mdAquaviario, aquav,
         "<aquav><vPrest>1000.00</vPrest><vAFRMM>250.00</vAFRMM><xNavio>NAVIO SANTOS</xNavio><balsa><xBalsa>BALSA 1"
         "</xBalsa></balsa><nViag>77</nViag><direc>S</direc><irin>PPXX</irin><detCont><nCont>CONT1</nCont><lacre>"
         "<nLacre>L1</nLacre></lacre><infDoc><infNF><serie>1</serie><nDoc>1234</nDoc><unidRat>1.50</unidRat></infNF>"
         "<infNFe><chave>35240311222333000181550010000000011100000017</chave></infNFe></infDoc></detCont><detCont>"
         "<nCont>CONT2</nCont><lacre><nLacre>L2</nLacre></lacre></detCont><tpNav>1</tpNav></aquav>",
         // The schema takes a container's paper notes or its NF-e, not both.
         nullptr},
        {"waterway 4.00 with NF-e only", 4.0, mdAquaviario,
         [](TInfCTeNorm &n) {
             aquav(n);
             // Leaving only the NF-e in the first container lets the group pass the 4.00 schema,
             // which the previous case cannot.
             n.aquav.detCont[0]->infDoc.infNF.Clear();
         },
         "<aquav><vPrest>1000.00</vPrest><vAFRMM>250.00</vAFRMM><xNavio>NAVIO SANTOS</xNavio><balsa><xBalsa>BALSA 1"
         "</xBalsa></balsa><nViag>77</nViag><direc>S</direc><irin>PPXX</irin><detCont><nCont>CONT1</nCont><lacre>"
         "<nLacre>L1</nLacre></lacre><infDoc><infNFe><chave>35240311222333000181550010000000011100000017</chave>"
         "</infNFe></infDoc></detCont><detCont><nCont>CONT2</nCont><lacre><nLacre>L2</nLacre></lacre></detCont>"
         "<tpNav>1</tpNav></aquav>",
         "cteModalAquaviario_v4.00.xsd"},
        {"rail 2.00 mutual: railways and wagons at the end", 2.0, mdFerroviario, ferrov, nullptr, nullptr},
        {"rail 4.00 mutual: railways inside trafMut", 4.0, mdFerroviario, ferrov, nullptr,
         "cteModalFerroviario_v4.00.xsd"},
        {"rail 4.00 own traffic: no trafMut, no railways", 4.0, mdFerroviario,
         [](TInfCTeNorm &n) {
             ferrov(n);
             // Own traffic in 4.00 drops trafMut, the railways and every other rail field except
             // fluxo.
             n.ferrov.tpTraf = ttProprio;
         },
         "<ferrov><tpTraf>0</tpTraf><fluxo>FLX1</fluxo></ferrov>", "cteModalFerroviario_v4.00.xsd"},
        {"pipeline 4.00: tariff of one half with six places", 4.0, mdDutoviario,
         [](TInfCTeNorm &n) {
             // 5000 raw is 0.5, written with six places as 0.500000.
             n.duto.vTar = kv::DecimalFixo::deBruto(5000);
             n.duto.dIni = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
             n.duto.dFim = QDateTime(QDate(2024, 3, 31), QTime(0, 0));
             n.duto.classDuto = cdGasoduto;
             n.duto.tpContratacao = tcoPontoAPonto;
             n.duto.codPontoEntrada = QStringLiteral("PE1");
         },
         "<duto><vTar>0.500000</vTar><dIni>2024-03-01</dIni><dFim>2024-03-31</dFim><classDuto>1</classDuto>"
         "<tpContratacao>1</tpContratacao><codPontoEntrada>PE1</codPontoEntrada></duto>",
         // The 4.00 schema has only vTar, dIni and dFim: the codes are pinned
         // here, not checked.
         nullptr},
        {"pipeline 4.00 of one half without codes", 4.0, mdDutoviario,
         [](TInfCTeNorm &n) {
             n.duto.vTar = kv::DecimalFixo::deBruto(5000);
             n.duto.dIni = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
             n.duto.dFim = QDateTime(QDate(2024, 3, 31), QTime(0, 0));
         },
         "<duto><vTar>0.500000</vTar><dIni>2024-03-01</dIni><dFim>2024-03-31</dFim></duto>",
         "cteModalDutoviario_v4.00.xsd"},
        {"pipeline: zero tariff and unset codes left out", 4.0, mdDutoviario,
         [](TInfCTeNorm &n) {
             n.duto.dIni = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
             n.duto.dFim = QDateTime(QDate(2024, 3, 31), QTime(0, 0));
         },
         "<duto><dIni>2024-03-01</dIni><dFim>2024-03-31</dFim></duto>", "cteModalDutoviario_v4.00.xsd"},
        {"multimodal 4.00 with insurer", 4.0, mdMultimodal,
         [](TInfCTeNorm &n) {
             n.multimodal.COTM = QStringLiteral("COTM1");
             n.multimodal.indNegociavel = inNegociavel;
             // xSeg brings the seg group, with the insurer's CNPJ inside infSeg and nApol and
             // nAver after it.
             n.multimodal.xSeg = QStringLiteral("SEGURADORA");
             n.multimodal.CNPJ = QStringLiteral("22333444000172");
             n.multimodal.nApol = QStringLiteral("AP1");
             n.multimodal.nAver = QStringLiteral("AV1");
         },
         "<multimodal><COTM>COTM1</COTM><indNegociavel>1</indNegociavel><seg><infSeg><xSeg>SEGURADORA</xSeg>"
         "<CNPJ>22333444000172</CNPJ></infSeg><nApol>AP1</nApol><nAver>AV1</nAver></seg></multimodal>",
         "cteMultiModal_v4.00.xsd"},
        {"multimodal 3.00 without insurer's name: no seg", 3.0, mdMultimodal,
         [](TInfCTeNorm &n) {
             n.multimodal.COTM = QStringLiteral("COTM1");
             // In 3.00, nApol alone does not bring seg. indNegociavel is never set and is written
             // as 0.
             n.multimodal.nApol = QStringLiteral("AP1");
         },
         "<multimodal><COTM>COTM1</COTM><indNegociavel>0</indNegociavel></multimodal>", nullptr},
        {"multimodal 2.00 never has seg", 2.0, mdMultimodal,
         [](TInfCTeNorm &n) {
             n.multimodal.COTM = QStringLiteral("COTM1");
             // 2.00 leaves seg out even when the insurer's name is given.
             n.multimodal.xSeg = QStringLiteral("SEGURADORA");
         },
         "<multimodal><COTM>COTM1</COTM><indNegociavel>0</indNegociavel></multimodal>", nullptr},
    };
    // Rail 2.00: trafMut holds only respFat and ferrEmi. idTrem, vFrete, the railways and detVag
    // follow fluxo at the top level, and the blank railway does not appear.
    const QString ferrov200 =
        QStringLiteral("<ferrov><tpTraf>1</tpTraf><trafMut><respFat>1</respFat><ferrEmi>2</ferrEmi></trafMut>"
                       "<fluxo>FLX1</fluxo><idTrem>TREM1</idTrem><vFrete>1200.00</vFrete>") +
        fe +
        QStringLiteral("<detVag><nVag>12345678</nVag><pesoR>30.00</pesoR><pesoBC>31.00</pesoBC></detVag></ferrov>");
    // Rail 4.00: trafMut also takes vFrete 900, the origin key and the railways, and the group
    // ends with fluxo. idTrem, the top-level vFrete and detVag are not written.
    const QString ferrov400 =
        QStringLiteral("<ferrov><tpTraf>1</tpTraf><trafMut><respFat>1</respFat><ferrEmi>2</ferrEmi>"
                       "<vFrete>900.00</vFrete><chCTeFerroOrigem>") +
        chaveFerro + QStringLiteral("</chCTeFerroOrigem>") + fe + QStringLiteral("</trafMut><fluxo>FLX1</fluxo></ferrov>");

    for (const Caso &k : casos) {
        TCTe c;
        // Every case uses model 57. GerarXml runs first and GerarInfModal is then called on its
        // own; alerts are not checked in this test.
        preencherCTe(c, 57, k.versao);
        c.ide.modal = k.modal;
        k.preencher(c.infCTeNorm);
        TCTeXmlWriter w(&c);
        w.GerarXml();
        TRURoXmlNodePtr infModal = w.GerarInfModal();
        ASSERT_NE(infModal, nullptr);
        QString grupo = infModal->GetOuterXml();
        // Strips the infModal wrapper. Everything up to the first '>' is removed, whatever
        // attributes the opening tag carries, and the length of the closing tag is cut from the
        // end, leaving only the modal group.
        const qsizetype inicio = grupo.indexOf(QLatin1Char('>')) + 1;
        grupo = grupo.mid(inicio, grupo.size() - inicio - qsizetype(strlen("</infModal>")));
        // A null esperado picks the shared rail text: ferrov200 below layout 3.00, ferrov400
        // otherwise.
        const QString esperado = k.esperado ? QString::fromUtf8(k.esperado)
                                 : k.versao < 3.0 ? ferrov200
                                                  : ferrov400;
        EXPECT_EQ(grupo, esperado) << k.nome;
        // Only cases that name a schema are validated, and errosDoModal must then return an empty
        // list.
        if (k.schema)
            EXPECT_EQ(cteescrita::errosDoModal(grupo, k.schema), QStringList{}) << k.nome;
    }
}

TEST(CTeXmlWriterModais, WaterwayLimitsAndChecks)
{
    TCTe c;
    preencherCTe(c, 57, 4.0);
    c.ide.modal = mdAquaviario;
    TCTeXmlWriter w(&c);
    w.GerarXml();
    // Each list is tried at its limit of 3 and at one over. Every item is still returned; only at
    // 4 are the two alerts expected.
    for (int n : {3, 4}) {
        TLacreCollection lacres;
        TBalsaCollection balsas;
        for (int i = 0; i < n; ++i) {
            lacres.New()->nLacre = QStringLiteral("L");
            balsas.New()->xBalsa = QStringLiteral("B");
        }
        // Cleared each round, so the 3-item round expects no alerts and the 4-item round sees only
        // its own two.
        w.ListaDeAlertas.clear();
        EXPECT_EQ(w.GerarLacre(lacres).size(), static_cast<std::size_t>(n));
        EXPECT_EQ(w.GerarBalsa(balsas).size(), static_cast<std::size_t>(n));
        // The alerts follow the call order: the lacre alert comes before the balsa one because
        // GerarLacre runs first.
        const QStringList esperado =
            n > 3 ? QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:#18/lacre(Número dos Lacres) - Número de ocorrências "
                                               "maior que o máximo permitido - Máximo 3."),
                                QStringLiteral("TAG:%TAGNIVEL% ID:#07/balsa(Identificador da Balsa) - Número de "
                                               "ocorrências maior que o máximo permitido - Máximo 3.")}
                  : QStringList{};
        EXPECT_EQ(w.ListaDeAlertas, esperado) << n;
    }

    TInfNFeAquavCollection nfe;
    // Keeps the first 43 characters of the key and replaces the last with a different digit, so
    // the check digit no longer matches. The key is still written, with one invalid-content alert.
    nfe.New()->chave = chaveNFe.left(43) + QLatin1Char(chaveNFe.endsWith(QLatin1Char('0')) ? '1' : '0');
    w.ListaDeAlertas.clear();
    EXPECT_EQ(w.GerarInfNFeAquav(nfe).size(), 1u);
    EXPECT_EQ(w.ListaDeAlertas, QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:#26/chave(Chave de acesso das NF-e "
                                                           "referenciadas) - Conteúdo inválido.")});
}

TEST(CTeXmlWriterModais, RailwaysInvolvedWithoutRegistration)
{
    TCTe c;
    // Layout 2.00, where the railways sit directly in the rail group.
    preencherCTe(c, 57, 2.0);
    c.ide.modal = mdFerroviario;
    ferrov(c.infCTeNorm);
    // A third railway with a name only and a blank IE. ferrov() already added one blank railway,
    // which is skipped, so two nodes are expected.
    TFerroEnvCollectionItem *ultima = c.infCTeNorm.ferrov.ferroEnv.New();
    ultima->xNome = QStringLiteral("FERROVIA NORTE");
    ultima->IE = QStringLiteral("  ");
    TCTeXmlWriter w(&c);
    w.GerarXml();
    w.ListaDeAlertas.clear();
    const std::vector<TRURoXmlNodePtr> nos = w.GerarFerroEnv();
    ASSERT_EQ(nos.size(), 2u);
    // With no CNPJ the element is still written, empty, before xNome.
    EXPECT_TRUE(nos[1]->GetOuterXml().startsWith(
        QStringLiteral("<ferroEnv><CNPJ/><xNome>FERROVIA NORTE</xNome><enderFerro>")))
        << nos[1]->GetOuterXml().toStdString();
    // A blank IE raises no IE alert.
    EXPECT_TRUE(w.ListaDeAlertas.filter(QStringLiteral("/IE(")).isEmpty());
}

} // namespace
