// det, prod with the product-specific groups, and the imposto frame.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "ApoioNFeTeste.h"
#include "dfe/nfe/TNFe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// Checks what the writer produces for an item's det group: prod with its barcode, description,
// CEST, import, export, medicine and fuel groups, the imposto frame, and the returned-goods and
// observation tail. Each test sets fields on n and item, then reads one group back through grupo,
// prod() or imposto(), or a whole generation through gerar(), and compares the text and the alerts
// in w.ListaDeAlertas. Layout version, emission date, model and environment all change the output,
// so tests flip n.infNFe.versao and n.ide fields between generations. Some tests also check values
// the writer stores back into the item: cEAN, cEANTrib and xProd.
class NFeXmlWriterDet : public NotaDeUmItem
{
protected:
    // Both helpers are called again after every field change, and each comparison expects the
    // group as generated from the state set just before.
    QString prod() { return grupo(QStringLiteral("prod")); }
    QString imposto() { return grupo(QStringLiteral("imposto")); }
};

// The substitution needs layout 4.00 and an emission from 2018-12-02 00:00 on. One second earlier,
// or layout 3.10 even in 2019, leaves cEAN empty. When it applies, SEM GTIN is both written and
// stored into cEAN and cEANTrib.
TEST_F(NFeXmlWriterDet, AnEmptyBarcodeBecomesSemGtinForDocumentsAfterTheFirstOfDecember2018)
{
    const struct
    {
        double versao;
        QDateTime emissao;
        const char *escrito;
        const char *modelo;
    } casos[] = {
        {4.00, QDateTime(QDate(2018, 12, 2), QTime(0, 0)), "<cEAN>SEM GTIN</cEAN>", "SEM GTIN"},
        {4.00, QDateTime(QDate(2018, 12, 1), QTime(23, 59, 59)), "<cEAN></cEAN>", ""},
        {3.10, QDateTime(QDate(2019, 6, 1), QTime(8, 0)), "<cEAN></cEAN>", ""},
    };
    for (const auto &c : casos) {
        // Versions repeat across cases, so the emission date labels a failure.
        SCOPED_TRACE(c.emissao.toString(Qt::ISODate).toStdString());
        n.infNFe.versao = c.versao;
        n.ide.dhEmi = c.emissao;
        // Two blanks count as an empty barcode: the cases expect an empty cEAN element, not the
        // spaces.
        item->prod.cEAN = QStringLiteral("  ");
        // Cleared on each pass because a substituting case stores SEM GTIN in cEANTrib, which
        // would otherwise carry into the next case.
        item->prod.cEANTrib.clear();
        const QString p = prod();
        EXPECT_TRUE(p.contains(QString::fromLatin1(c.escrito)));
        // With no substitution cEAN keeps its two blanks, so an empty modelo is compared against
        // those blanks instead.
        EXPECT_EQ(item->prod.cEAN, QString::fromLatin1(c.modelo).isEmpty() ? QStringLiteral("  ") : QString::fromLatin1(c.modelo));
        EXPECT_EQ(item->prod.cEANTrib, QString::fromLatin1(c.modelo));
    }
}

// The cases cover letters, a length other than 8, 12, 13 or 14, and a bad check digit; valid codes
// pass the GTIN mod-10 check. For 4006381333931, weighting the first twelve digits 1,3,1,3… gives
// 4+0+0+18+3+24+1+9+3+9+9+9 = 89, so the check digit is 10 - 9 = 1, and the same code ending in 2
// is rejected. SEM GTIN is accepted as it stands.
TEST_F(NFeXmlWriterDet, BarcodesAreCheckedAsGtin)
{
    const struct
    {
        const char *gtin;
        const char *mensagem; // "" when valid
    } casos[] = {
        {"78912A", "Código GTIN inválido, o código GTIN deve conter somente números."},
        {"1234567890", "Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres."},
        {"4006381333932", "Código GTIN inválido."},
        {"4006381333931", ""},
        {"96385074", ""},
        {"SEM GTIN", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.gtin);
        item->prod.cEAN = QString::fromLatin1(c.gtin);
        // cEANTrib gets the same code so that both fields are checked with one input.
        item->prod.cEANTrib = QString::fromLatin1(c.gtin);
        gerar();
        // A bad code yields exactly two alerts, cEAN (I03) before cEANTrib (I12), with the same
        // message. A valid one leaves the list empty, so the list holds only this generation's
        // alerts.
        const QStringList esperados =
            *c.mensagem ? QStringList{alerta("I03", "cEAN", "Código de Barra do Item", c.mensagem),
                                      alerta("I12", "cEANTrib", "Código de Barra do Item Tributação", c.mensagem)}
                        : QStringList();
        EXPECT_EQ(w.ListaDeAlertas, esperados);
    }
}

// The homologation description replaces xProd in the item itself, not just in the XML, but only
// for model 65 and only for the first item.
TEST_F(NFeXmlWriterDet, OnlyTheFirstItemOfAnNfceInHomologationGetsTheHomologationDescription)
{
    // A second item shows that the substitution stops at item 0: its stored and written xProd stay
    // Produto 2.
    novoItem(n, QStringLiteral("2"), "1", 10.0, "10");
    n.ide.tpAmb = taHomologacao;
    // Homologation alone, under the fixture's model, leaves the description untouched.
    gerar();
    EXPECT_EQ(n.det.GetItem(0)->prod.xProd, QStringLiteral("Produto 1"));
    n.ide.mod = 65;
    const QString xml = gerar();
    EXPECT_EQ(n.det.GetItem(0)->prod.xProd,
              QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    EXPECT_EQ(n.det.GetItem(1)->prod.xProd, QStringLiteral("Produto 2"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<xProd>Produto 2</xProd>")));
}

// Punctuation is stripped from CEST, so 12.345.67 becomes 1234567. Under the fixture's layout,
// indEscala and CNPJFab follow CEST, cBenef comes next, and vUnCom has ten decimals.
TEST_F(NFeXmlWriterDet, CestWithScaleAndManufacturerFrom400AndUnitValuesByLayout)
{
    item->prod.CEST = QStringLiteral("12.345.67");
    item->prod.indEscala = ieNaoRelevante;
    item->prod.CNPJFab = QStringLiteral("11444777000161");
    item->prod.cBenef = QStringLiteral("SP123456");
    item->prod.vUnCom = 1.5;
    QString p = prod();
    EXPECT_TRUE(p.contains(QStringLiteral("<NCM>84713012</NCM><CEST>1234567</CEST><indEscala>N</indEscala>"
                                          "<CNPJFab>11444777000161</CNPJFab><cBenef>SP123456</cBenef><CFOP>")));
    EXPECT_TRUE(p.contains(QStringLiteral("<vUnCom>1.5000000000</vUnCom>")));

    // Without CEST, indEscala and CNPJFab vanish too even though they are still set; cBenef stays,
    // right after NCM.
    item->prod.CEST.clear();
    p = prod();
    EXPECT_TRUE(p.contains(QStringLiteral("<NCM>84713012</NCM><cBenef>SP123456</cBenef><CFOP>")));

    // At 3.10 CEST is still written, but neither the scale, the manufacturer nor cBenef.
    n.infNFe.versao = 3.10;
    item->prod.CEST = QStringLiteral("12.345.67");
    p = prod();
    EXPECT_TRUE(p.contains(QStringLiteral("<NCM>84713012</NCM><CEST>1234567</CEST><CFOP>")));

    // vUnCom drops from ten decimals to four under layout 1.10.
    n.infNFe.versao = 1.10;
    EXPECT_TRUE(prod().contains(QStringLiteral("<vUnCom>1.5000</vUnCom>")));
}

// Only the maritime import writes vAFRMM, as 0.00 even though it was never set. Two med groups are
// both written even though K01 reports a maximum of one.
TEST_F(NFeXmlWriterDet, ImportDeclarationsExportsAndMedicines)
{
    TDICollectionItem &maritima = *item->prod.DI.New();
    maritima.nDI = QStringLiteral("2401234567");
    maritima.dDI = QDateTime(QDate(2024, 1, 10), QTime(0, 0));
    maritima.xLocDesemb = QStringLiteral("SANTOS");
    maritima.UFDesemb = QStringLiteral("SP");
    maritima.dDesemb = QDateTime(QDate(2024, 1, 12), QTime(0, 0));
    maritima.tpViaTransp = tvMaritima;
    maritima.tpIntermedio = tiContaPropria;
    maritima.cExportador = QStringLiteral("EXP01");
    TAdiCollectionItem &adi = *maritima.adi.New();
    adi.nAdicao = 1;
    adi.nSeqAdic = 1;
    adi.cFabricante = QStringLiteral("FAB01");
    TDICollectionItem &rodoviaria = *item->prod.DI.New();
    rodoviaria.tpViaTransp = tvRodoviaria;
    item->prod.detExport.New()->nDraw = QStringLiteral("20240000001");
    for (int i = 0; i < 2; ++i) {
        TMedCollectionItem &med = *item->prod.med.New();
        med.cProdANVISA = QStringLiteral("1234567890123");
        med.vPMC = d("19.9");
    }
    const QString p = prod();
    EXPECT_EQ(elemento(p, QStringLiteral("DI")),
              QStringLiteral("<DI><nDI>2401234567</nDI><dDI>2024-01-10</dDI><xLocDesemb>SANTOS</xLocDesemb>"
                             "<UFDesemb>SP</UFDesemb><dDesemb>2024-01-12</dDesemb><tpViaTransp>1</tpViaTransp>"
                             "<vAFRMM>0.00</vAFRMM><tpIntermedio>1</tpIntermedio><cExportador>EXP01</cExportador>"
                             "<adi><nAdicao>1</nAdicao><nSeqAdic>1</nSeqAdic><cFabricante>FAB01</cFabricante></adi>"
                             "</DI>"));
    // The road import's tpViaTransp 7 is followed directly by tpIntermedio, with no vAFRMM between
    // them.
    EXPECT_TRUE(p.contains(QStringLiteral("<tpViaTransp>7</tpViaTransp><tpIntermedio>1</tpIntermedio>")));
    EXPECT_TRUE(p.contains(QStringLiteral("<detExport><nDraw>20240000001</nDraw></detExport>")));
    // Both entries appear in full, each with vPMC at two decimals.
    EXPECT_EQ(p.count(QStringLiteral("<med><cProdANVISA>1234567890123</cProdANVISA><vPMC>19.90</vPMC></med>")), 2);
    EXPECT_TRUE(w.ListaDeAlertas.contains(
        alerta("K01", "med", "Numero do item", "Número de ocorrências maior que o máximo permitido - Máximo 1")));
}

// pGLP is written with two decimals and the natural gas shares with four, with pGNi written as
// 0.0000 although it is unset. A CODIF made of blanks is left out.
TEST_F(NFeXmlWriterDet, FuelSharesOfLpgAndTheTailByLayout)
{
    TComb &comb = item->prod.comb;
    comb.cProdANP = 210203001;
    comb.descANP = QStringLiteral("GLP");
    comb.pGLP = d("100");
    comb.pGNn = d("60.5");
    comb.UFCons = QStringLiteral("SP");
    comb.CODIF = QStringLiteral("  ");
    EXPECT_EQ(elemento(prod(), QStringLiteral("comb")),
              QStringLiteral("<comb><cProdANP>210203001</cProdANP><descANP>GLP</descANP><pGLP>100.00</pGLP>"
                             "<pGNn>60.5000</pGNn><pGNi>0.0000</pGNi><UFCons>SP</UFCons></comb>"));

    // A fuel before layout 2.00 keeps the current tail while it has no
    // legacy ICMS values, and switches to the legacy groups with one.
    n.infNFe.versao = 1.10;
    // This uses a different ANP code with temperature, CIDE and pump data; descANP and the gas
    // shares are no longer in the output.
    comb.cProdANP = 320102001;
    comb.qTemp = d("10");
    comb.encerrante.nBico = 1;
    comb.CIDE.vCIDE = d("1");
    QString c = elemento(prod(), QStringLiteral("comb"));
    EXPECT_EQ(c, QStringLiteral("<comb><cProdANP>320102001</cProdANP><qTemp>10.0000</qTemp><UFCons>SP</UFCons>"
                                "<CIDE><qBCProd>0.0000</qBCProd><vAliqProd>0.0000</vAliqProd><vCIDE>1.00</vCIDE></CIDE>"
                                "<encerrante><nBico>1</nBico><nTanque>0</nTanque><vEncIni>0.000</vEncIni>"
                                "<vEncFin>0.000</vEncFin></encerrante></comb>"));
    // A single nonzero legacy value is enough: UFCons and encerrante drop out, and ICMSComb, with
    // its other values zero, follows CIDE.
    comb.ICMSComb.vICMS = d("10");
    c = elemento(prod(), QStringLiteral("comb"));
    EXPECT_EQ(c, QStringLiteral("<comb><cProdANP>320102001</cProdANP><qTemp>10.0000</qTemp>"
                                "<CIDE><qBCProd>0.0000</qBCProd><vAliqProd>0.0000</vAliqProd><vCIDE>1.00</vCIDE></CIDE>"
                                "<ICMSComb><vBCICMS>0.00</vBCICMS><vICMS>10.00</vICMS><vBCICMSST>0.00</vBCICMSST>"
                                "<vICMSST>0.00</vICMSST></ICMSComb></comb>"));
}

TEST_F(NFeXmlWriterDet, TheTaxGroupsOfAnItemFollowItsKindAndTheNoteKind)
{
    // A service item: ISSQN instead of ICMS, IPI only from 3.00.
    item->imposto.ISSQN.cSitTrib = ISSQNcSitTribNormal;
    item->imposto.ISSQN.cListServ = QStringLiteral("1401");
    // IPI is set as well so the test can show at which layout it joins the service item's imposto.
    item->imposto.IPI.CST = ipi53;
    n.infNFe.versao = 2.00;
    QString i = imposto();
    EXPECT_TRUE(i.startsWith(QStringLiteral("<imposto><ISSQN>")));
    EXPECT_FALSE(i.contains(QStringLiteral("<IPI>")));
    n.infNFe.versao = 3.10;
    i = imposto();
    // IPI comes first, with cEnq 999 and CST 53 inside IPINT, and ISSQN follows it.
    EXPECT_TRUE(i.startsWith(QStringLiteral("<imposto><IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI><ISSQN>")));

    // A credit note of kind 01 carries none of the classic taxes.
    item->imposto.ISSQN = TISSQN();
    n.infNFe.versao = 4.00;
    item->imposto.vTotTrib = d("3.5");
    n.ide.finNFe = fnCredito;
    n.ide.tpNFCredito = tnc01;
    EXPECT_EQ(imposto(), QStringLiteral("<imposto><vTotTrib>3.50</vTotTrib></imposto>"));
    // Kind 04 brings the ICMS group back under the same note purpose.
    n.ide.tpNFCredito = tnc04;
    EXPECT_TRUE(imposto().contains(QStringLiteral("<ICMS>")));
}

// Without pDevol the det has no impostoDevol. Once it is set, impostoDevol, infAdProd, obsItem and
// vItem follow imposto in that order.
TEST_F(NFeXmlWriterDet, ReturnedGoodsAndItemObservations)
{
    QString det = grupo(QStringLiteral("det"));
    EXPECT_FALSE(det.contains(QStringLiteral("impostoDevol")));
    item->pDevol = d("100");
    item->vIPIDevol = d("1.5");
    item->infAdProd = QStringLiteral("Lote 42");
    // A 25-letter field name is written as stored but raises VA06 as too long, the only alert of
    // this generation.
    item->obsFisco.xCampo = QStringLiteral("CampoComVinteECincoLetras");
    item->obsFisco.xTexto = QStringLiteral("valor");
    item->vItem = d("10");
    det = grupo(QStringLiteral("det"));
    EXPECT_TRUE(det.contains(QStringLiteral("</imposto><impostoDevol><pDevol>100.00</pDevol><IPI>"
                                            "<vIPIDevol>1.50</vIPIDevol></IPI></impostoDevol><infAdProd>Lote 42</infAdProd>"
                                            "<obsItem><obsFisco xCampo=\"CampoComVinteECincoLetras\"><xTexto>valor</xTexto>"
                                            "</obsFisco></obsItem><vItem>10.00</vItem></det>")));
    EXPECT_EQ(w.ListaDeAlertas, QStringList{alerta("VA06", "xCampo", "Identificação do Campo",
                                                   "Tamanho maior que o máximo permitido")});
}

} // namespace
