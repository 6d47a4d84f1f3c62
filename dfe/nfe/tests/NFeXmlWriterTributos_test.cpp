// IPI, II, PIS, COFINS and their ST groups, ISSQN, ICMSUFDest, obsItem and
// gCred.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "ApoioNFeTeste.h"
#include "dfe/nfe/TNFe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

class NFeXmlWriterTributos : public NotaDeUmItem
{
protected:
    // Regenerates the invoice and returns only this item's imposto group.
    QString imposto() { return grupo(QStringLiteral("imposto")); }
};

TEST_F(NFeXmlWriterTributos, IpiIsLeftOutOfNfceAndOfAnEmptyOrdinaryItemAndGetsFramework999)
{
    TIPI &ipi = item->imposto.IPI;
    // The untouched item writes no IPI.
    EXPECT_FALSE(imposto().contains(QStringLiteral("<IPI>")));

    // In 4.00, clEnq is not written. The empty cEnq is written as 999 and stored back into
    // ipi.cEnq, which the next check reads.
    ipi.CST = ipi50;
    ipi.clEnq = QStringLiteral("ABC");
    EXPECT_EQ(elemento(imposto(), QStringLiteral("IPI")),
              QStringLiteral("<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>0.00</vBC><pIPI>0.0000</pIPI>"
                             "<vIPI>0.00</vIPI></IPITrib></IPI>"));
    EXPECT_EQ(ipi.cEnq, QStringLiteral("999"));

    n.infNFe.versao = 3.10;
    // Layout 3.10 writes clEnq ahead of cEnq.
    EXPECT_TRUE(imposto().contains(QStringLiteral("<IPI><clEnq>ABC</clEnq><cEnq>999</cEnq>")));

    n.infNFe.versao = 4.00;
    ipi.CST = ipi52;
    // CST 52 takes the IPINT group, holding only the CST.
    EXPECT_TRUE(imposto().contains(QStringLiteral("<IPI><cEnq>999</cEnq><IPINT><CST>52</CST></IPINT></IPI>")));
    // With GerarIPINaoTributado off, the untaxed group and its IPI wrapper are dropped.
    w.Opcoes()->GerarIPINaoTributado = false;
    EXPECT_FALSE(imposto().contains(QStringLiteral("<IPI>")));

    ipi.CST = ipi50;
    // Model 65 leaves IPI out even for the taxed CST 50.
    n.ide.mod = 65;
    EXPECT_FALSE(imposto().contains(QStringLiteral("<IPI>")));
}

// IPI has both its rate and its quantity forms. PIS and PISST have only quantity fields set, and
// the vBC of 10 given to PISST wins no vBC in the output. COFINSST has the rate form alone.
TEST_F(NFeXmlWriterTributos, BothFormsOfATaxRaiseTheirAlertAndTheQuantityFormIsWritten)
{
    item->imposto.IPI.CST = ipi50;
    item->imposto.IPI.pIPI = d("10");
    item->imposto.IPI.qUnid = d("2");
    item->imposto.IPI.vUnid = d("0.5");
    item->imposto.IPI.vIPI = d("1");
    TPIS &pis = item->imposto.PIS;
    pis.CST = pis99;
    pis.qBCProd = d("3");
    pis.vAliqProd = d("0.1");
    TPISST &pisst = item->imposto.PISST;
    pisst.vBC = d("10");
    pisst.qBCProd = d("1");
    pisst.vPIS = d("0.2");
    TCOFINSST &cofinsst = item->imposto.COFINSST;
    cofinsst.vBC = d("10");
    cofinsst.pCOFINS = d("7.6");
    cofinsst.vCOFINS = d("0.76");
    cofinsst.indSomaCOFINSST = iscCOFINSSTNaoCompoe;

    // The quantity form is kept in each group: IPITrib loses vBC and pIPI. PISST gets a zero
    // vAliqProd, and PISOutr's vPIS of 0.17 comes from the fixture.
    const QString i = imposto();
    EXPECT_TRUE(i.contains(QStringLiteral("<IPITrib><CST>50</CST><qUnid>2.0000</qUnid><vUnid>0.5000</vUnid>"
                                          "<vIPI>1.00</vIPI></IPITrib>")));
    EXPECT_TRUE(i.contains(QStringLiteral("<PISOutr><CST>99</CST><qBCProd>3.0000</qBCProd><vAliqProd>0.1000</vAliqProd>"
                                          "<vPIS>0.17</vPIS></PISOutr>")));
    EXPECT_TRUE(i.contains(QStringLiteral("<PISST><qBCProd>1.0000</qBCProd><vAliqProd>0.0000</vAliqProd>"
                                          "<vPIS>0.20</vPIS></PISST>")));
    EXPECT_TRUE(i.contains(QStringLiteral("<COFINSST><vBC>10.00</vBC><pCOFINS>7.6000</pCOFINS><vCOFINS>0.76</vCOFINS>"
                                          "<indSomaCOFINSST>0</indSomaCOFINSST></COFINSST>")));
    const char *ambas = "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>";
    // Only the three groups given both forms are alerted, in the order they are written. PISST
    // reuses the PISOutr description.
    EXPECT_EQ(w.ListaDeAlertas,
              (QStringList{alerta("O07", "IPITrib", "IPI Tributável",
                                  "As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e "
                                  "<vUnid>"),
                           alerta("Q05", "PISOutr", "Grupo PIS outras operações", ambas),
                           alerta("R01", "PISST", "Grupo PIS outras operações", ambas)}));

    // The sum indicator exists from 4.00 only; an ST group with only its
    // tax value is not written.
    n.infNFe.versao = 3.10;
    EXPECT_TRUE(imposto().contains(QStringLiteral("<vCOFINS>0.76</vCOFINS></COFINSST>")));
    pisst = TPISST();
    // Resetting PISST and setting only vPIS leaves nothing that opens the group.
    pisst.vPIS = d("1");
    EXPECT_FALSE(imposto().contains(QStringLiteral("<PISST>")));
}

// In model 55, CST 01 is written with zero values. In model 65, CSTs 01 and 50 are dropped while
// their values are zero. CST 07 is written there anyway, and so is CST 99, with zeros.
TEST_F(NFeXmlWriterTributos, PisAndCofinsGroupsBySituationAndModel)
{
    const struct
    {
        int modelo;
        TCSTPis cst;
        bool valores;
        const char *esperado; // "" when no PIS
    } casos[] = {
        {55, pis01, false, "<PIS><PISAliq><CST>01</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISAliq></PIS>"},
        {65, pis01, false, ""},
        {65, pis01, true, "<PIS><PISAliq><CST>01</CST><vBC>10.00</vBC><pPIS>1.6500</pPIS><vPIS>0.17</vPIS></PISAliq></PIS>"},
        {65, pis03, true,
         "<PIS><PISQtde><CST>03</CST><qBCProd>0.0000</qBCProd><vAliqProd>0.0000</vAliqProd><vPIS>0.17</vPIS></PISQtde></PIS>"},
        {65, pis07, false, "<PIS><PISNT><CST>07</CST></PISNT></PIS>"},
        {65, pis99, false, "<PIS><PISOutr><CST>99</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISOutr></PIS>"},
        {65, pis50, false, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(testing::Message() << c.modelo << " CST " << CSTPisToStr(c.cst).toStdString());
        n.ide.mod = c.modelo;
        TPIS &pis = item->imposto.PIS;
        // Each case starts from a fresh TPIS, so values of a preceding case cannot leak in.
        pis = TPIS();
        pis.CST = c.cst;
        // For CST 03, PISQtde writes none of these but vPIS: its quantity fields stay zero.
        if (c.valores) {
            pis.vBC = d("10");
            pis.pPIS = d("1.65");
            pis.vPIS = d("0.17");
        }
        EXPECT_EQ(elemento(imposto(), QStringLiteral("PIS")), QString::fromLatin1(c.esperado));
    }
}

TEST_F(NFeXmlWriterTributos, ImportTaxIsWrittenForAnImportEvenWhenZero)
{
    EXPECT_FALSE(imposto().contains(QStringLiteral("<II>")));
    // A CFOP starting with 3 brings II in with all zeros, placed between ICMS and PIS.
    item->prod.SetCFOP(QStringLiteral("3.102"));
    EXPECT_TRUE(imposto().contains(QStringLiteral("</ICMS><II><vBC>0.00</vBC><vDespAdu>0.00</vDespAdu><vII>0.00</vII>"
                                                  "<vIOF>0.00</vIOF></II><PIS>")));
}

TEST_F(NFeXmlWriterTributos, IssqnByLayoutWithItsChecks)
{
    TISSQN &iss = item->imposto.ISSQN;
    iss.cListServ = QStringLiteral("14.01");
    // cMunFG is unset, so it is written as seven zeros and alerted as invalid. indISS and
    // indIncentivo come out as 1 without being set.
    EXPECT_EQ(elemento(imposto(), QStringLiteral("ISSQN")),
              QStringLiteral("<ISSQN><vBC>0.00</vBC><vAliq>0.0000</vAliq><vISSQN>0.00</vISSQN><cMunFG>0000000</cMunFG>"
                             "<cListServ>14.01</cListServ><indISS>1</indISS><indIncentivo>1</indIncentivo></ISSQN>"));
    EXPECT_EQ(w.ListaDeAlertas, QStringList{alerta("U05", "cMunFG", "Código do Município FG", "Conteúdo inválido")});

    iss.cMunFG = 3550308;
    // A real municipality and the list check together leave 14.01 with no alert.
    w.Opcoes()->ConferirListaServicos = true;
    imposto();
    EXPECT_EQ(w.ListaDeAlertas, QStringList());
    // "1401" is short from 3.10, and its service code reads as 141.
    iss.cListServ = QStringLiteral("1401");
    imposto();
    // The length alert comes before the content alert.
    EXPECT_EQ(w.ListaDeAlertas,
              (QStringList{alerta("U06", "cListServ", "Lista Prestação de Serviços",
                                  "Tamanho menor que o mínimo permitido [1401]"),
                           alerta("U06", "cListServ", "Lista Prestação de Serviços", "Conteúdo inválido")}));

    iss.cSitTrib = ISSQNcSitTribRetida;
    n.infNFe.versao = 2.00;
    // cSitTrib is written in layout 2.00 only; 3.00 omits it.
    EXPECT_TRUE(imposto().contains(QStringLiteral("<cListServ>1401</cListServ><cSitTrib>R</cSitTrib></ISSQN>")));
    n.infNFe.versao = 3.00;
    EXPECT_TRUE(imposto().contains(QStringLiteral("<cListServ>1401</cListServ></ISSQN>")));
}

TEST_F(NFeXmlWriterTributos, InterstateShareHasTheFcpBaseFrom400)
{
    TICMSUFDest &u = item->imposto.ICMSUFDest;
    u.pICMSInter = d("12");
    // The interstate rate alone does not open the group; the share percentage does.
    EXPECT_FALSE(imposto().contains(QStringLiteral("<ICMSUFDest>")));
    u.pICMSInterPart = d("100");
    EXPECT_EQ(elemento(imposto(), QStringLiteral("ICMSUFDest")),
              QStringLiteral("<ICMSUFDest><vBCUFDest>0.00</vBCUFDest><vBCFCPUFDest>0.00</vBCFCPUFDest>"
                             "<pFCPUFDest>0.0000</pFCPUFDest><pICMSUFDest>0.0000</pICMSUFDest><pICMSInter>12.00</pICMSInter>"
                             "<pICMSInterPart>100.0000</pICMSInterPart><vFCPUFDest>0.00</vFCPUFDest>"
                             "<vICMSUFDest>0.00</vICMSUFDest><vICMSUFRemet>0.00</vICMSUFRemet></ICMSUFDest>"));
    n.infNFe.versao = 3.10;
    // Layout 3.10 drops the FCP base but keeps the rest of the group.
    EXPECT_FALSE(imposto().contains(QStringLiteral("vBCFCPUFDest")));
}

TEST_F(NFeXmlWriterTributos, ObservationsAndPresumedCredits)
{
    // obsCont has a field name and no text, so it is not written. obsFisco is written with its
    // empty xCampo attribute, which raises VA06.
    item->obsCont.xCampo = QStringLiteral("nao usado");
    item->obsFisco.xTexto = QStringLiteral("texto do fisco");
    // Five credits over a maximum of four: all five are written, from SP000100 to SP000104, and
    // I05g is raised.
    for (int i = 0; i < 5; ++i) {
        TCredPresumidoCollectionItem &c = *item->prod.gCred.New();
        c.cCredPresumido = QStringLiteral("SP000%1").arg(i + 100);
        c.pCredPresumido = 2.5;
        c.vCredPresumido = 0.25;
    }
    const QString xml = gerar();
    EXPECT_EQ(elemento(xml, QStringLiteral("obsItem")),
              QStringLiteral("<obsItem><obsFisco xCampo=\"\"><xTexto>texto do fisco</xTexto></obsFisco></obsItem>"));
    EXPECT_EQ(xml.count(QStringLiteral("<gCred>")), 5);
    EXPECT_EQ(elemento(xml, QStringLiteral("gCred")),
              QStringLiteral("<gCred><cCredPresumido>SP000100</cCredPresumido><pCredPresumido>2.5000</pCredPresumido>"
                             "<vCredPresumido>0.25</vCredPresumido></gCred>"));
    EXPECT_EQ(w.ListaDeAlertas,
              (QStringList{alerta("I05g", "gCred", "Quantidade de Documento Fiscal",
                                  "Número de ocorrências maior que o máximo permitido - Máximo 4"),
                           alerta("VA06", "xCampo", "Identificação do Campo", "Nenhum valor informado")}));
}

} // namespace
