// total with ICMSTot, ISSQNtot and retTrib; cobr; pag.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "ApoioNFeTeste.h"
#include "dfe/nfe/TNFe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// Adds nothing to NotaDeUmItem. Each test edits the fixture's invoice n, then reads one group back
// with grupo, which regenerates the XML each time. So a value set or a version changed midway
// shows in the next call, and w.ListaDeAlertas holds only that call's alerts.
class NFeXmlWriterTotal : public NotaDeUmItem
{
};

TEST_F(NFeXmlWriterTotal, IcmsTotalsByLayout)
{
    // Only vICMSUFDest and qBCMono are set here. The base of 10.00 and the ICMS 1.80, PIS 0.17 and
    // COFINS 0.76 totals come from the fixture's item.
    TICMSTot &t = n.total.ICMSTot;
    t.vICMSUFDest = d("6");
    t.qBCMono = d("1.5");
    n.total.vNFTot = 10.0;
    EXPECT_EQ(grupo(QStringLiteral("ICMSTot")),
              QStringLiteral("<ICMSTot><vBC>10.00</vBC><vICMS>1.80</vICMS><vICMSDeson>0.00</vICMSDeson>"
                             "<vICMSUFDest>6.00</vICMSUFDest><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST>"
                             "<vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><qBCMono>1.50</qBCMono>"
                             "<vProd>10.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc>"
                             "<vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.17</vPIS>"
                             "<vCOFINS>0.76</vCOFINS><vOutro>0.00</vOutro><vNF>10.00</vNF></ICMSTot>"));
    // In 4.00, vNFTot is written inside total right after ICMSTot.
    EXPECT_TRUE(grupo(QStringLiteral("total")).endsWith(QStringLiteral("</ICMSTot><vNFTot>10.00</vNFTot></total>")));
    // Layout 3.00 drops vICMSDeson, the FCP totals, qBCMono and vIPIDevol, even the vICMSUFDest of
    // 6 set above.
    n.infNFe.versao = 3.00;
    EXPECT_EQ(grupo(QStringLiteral("ICMSTot")),
              QStringLiteral("<ICMSTot><vBC>10.00</vBC><vICMS>1.80</vICMS><vBCST>0.00</vBCST><vST>0.00</vST>"
                             "<vProd>10.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc>"
                             "<vII>0.00</vII><vIPI>0.00</vIPI><vPIS>0.17</vPIS><vCOFINS>0.76</vCOFINS>"
                             "<vOutro>0.00</vOutro><vNF>10.00</vNF></ICMSTot>"));
}

TEST_F(NFeXmlWriterTotal, ServiceAndRetentionTotalsAppearWithTheirFirstValue)
{
    // With nothing filled in, neither group is written at all.
    EXPECT_EQ(grupo(QStringLiteral("ISSQNtot")), QString());
    EXPECT_EQ(grupo(QStringLiteral("retTrib")), QString());

    n.total.ISSQNtot.vISS = d("10");
    // rtNenhum writes no cRegTrib. The empty dCompet is still written and raises W22a.
    n.total.ISSQNtot.cRegTrib = rtNenhum;
    n.total.retTrib.vIRRF = d("1.5");
    EXPECT_EQ(grupo(QStringLiteral("ISSQNtot")),
              QStringLiteral("<ISSQNtot><vISS>10.00</vISS><dCompet></dCompet></ISSQNtot>"));
    EXPECT_EQ(w.ListaDeAlertas,
              QStringList{alerta("W22a", "dCompet", "Data da Prestação do Serviço", "Nenhum valor informado")});
    EXPECT_EQ(grupo(QStringLiteral("retTrib")), QStringLiteral("<retTrib><vIRRF>1.50</vIRRF></retTrib>"));

    n.total.ISSQNtot.cRegTrib = rt6;
    // Any other regime is written after dCompet, as its code (6 here).
    EXPECT_TRUE(grupo(QStringLiteral("ISSQNtot")).endsWith(QStringLiteral("</dCompet><cRegTrib>6</cRegTrib></ISSQNtot>")));
    n.infNFe.versao = 3.00;
    // Layout 3.00 keeps only vISS: both dCompet and cRegTrib disappear.
    EXPECT_EQ(grupo(QStringLiteral("ISSQNtot")), QStringLiteral("<ISSQNtot><vISS>10.00</vISS></ISSQNtot>"));
}

TEST_F(NFeXmlWriterTotal, BillingGroupsFollowTheirDataAndTheLayout)
{
    EXPECT_EQ(grupo(QStringLiteral("cobr")), QString());

    // A number of only spaces brings in no fat group. The duplicate alone opens cobr, with empty
    // nDup and dVenc in 4.00.
    n.cobr.fat.nFat = QStringLiteral("  ");
    TDupCollectionItem &dup = *n.cobr.dup.Add();
    dup.vDup = d("10");
    EXPECT_EQ(grupo(QStringLiteral("cobr")),
              QStringLiteral("<cobr><dup><nDup></nDup><dVenc></dVenc><vDup>10.00</vDup></dup></cobr>"));
    n.infNFe.versao = 3.10;
    // Layout 3.10 leaves the empty nDup and dVenc out.
    EXPECT_EQ(grupo(QStringLiteral("cobr")), QStringLiteral("<cobr><dup><vDup>10.00</vDup></dup></cobr>"));

    n.infNFe.versao = 4.00;
    // Clear leaves fat with only vLiq. Its zero vOrig and vDesc are written anyway.
    n.cobr.dup.Clear();
    n.cobr.fat.vLiq = d("10");
    EXPECT_EQ(grupo(QStringLiteral("cobr")),
              QStringLiteral("<cobr><fat><nFat></nFat><vOrig>0.00</vOrig><vDesc>0.00</vDesc><vLiq>10.00</vLiq></fat></cobr>"));
    // Required by default from 4.00: the empty number is reported.
    EXPECT_EQ(w.ListaDeAlertas, QStringList{alerta("Y03", "nFat", "Número da fatura", "Nenhum valor informado")});
    w.Opcoes()->CamposFatObrigatorios = false;
    // Without the option, the fat group holds only its filled value.
    EXPECT_EQ(grupo(QStringLiteral("cobr")), QStringLiteral("<cobr><fat><vLiq>10.00</vLiq></fat></cobr>"));

    // All 121 duplicates are written. The maximum of 120 only raises an alert.
    while (n.cobr.dup.Count() < 121)
        n.cobr.dup.Add()->vDup = d("1");
    EXPECT_EQ(grupo(QStringLiteral("cobr")).count(QStringLiteral("<dup>")), 121);
    EXPECT_TRUE(w.ListaDeAlertas.contains(
        alerta("Y07", "dup", "Numero do item", "Número de ocorrências maior que o máximo permitido - Máximo 120")));
}

TEST_F(NFeXmlWriterTotal, PaymentDetailsCardsAndTheirLimit)
{
    // The fixture's existing payment (tPag 01, vPag 10.00) gets the optional fields. The empty
    // CNPJPag is written beside UFPag and alerted as YA03c.
    TpagCollectionItem &p = *n.pag.GetItem(0);
    p.indPag = ipPrazo;
    p.xPag = QStringLiteral("Carteira");
    p.dPag = QDateTime(QDate(2024, 3, 20), QTime(0, 0));
    p.UFPag = QStringLiteral("SP");
    // A card holding only tpIntegra is still written as a card group.
    p.tpIntegra = tpi1;
    EXPECT_EQ(grupo(QStringLiteral("pag")),
              QStringLiteral("<pag><detPag><indPag>1</indPag><tPag>01</tPag><xPag>Carteira</xPag><vPag>10.00</vPag>"
                             "<dPag>2024-03-20</dPag><CNPJPag></CNPJPag><UFPag>SP</UFPag><card><tpIntegra>1</tpIntegra>"
                             "</card></detPag></pag>"));
    EXPECT_EQ(w.ListaDeAlertas,
              QStringList{alerta("YA03c", "CNPJPag", "CNPJ Transacional do Pagamento", "Nenhum valor informado")});

    // The limit of 100 payments is reported, not enforced: all 101 detPag are written.
    while (n.pag.Count() < 101)
        novoPagamento(n, fpDinheiro, "0.1");
    const QString pag = grupo(QStringLiteral("pag"));
    EXPECT_EQ(pag.count(QStringLiteral("<detPag>")), 101);
    EXPECT_TRUE(w.ListaDeAlertas.contains(
        alerta("YA01", "pag", "", "Número de ocorrências maior que o máximo permitido - Máximo 100")));
}

} // namespace
