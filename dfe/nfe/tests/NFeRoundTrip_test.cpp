// Every fixture invoice read back into a model and written again gives the
// same text: what the writer writes, the reader reads whole.

#include "dfe/nfe/TNFeXmlReader.h"

#include "ApoioNFeTeste.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNFeXmlWriter.h"
#include "tests/support/QtPrinters.h"

#include <QDir>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cmath>

using namespace nfeteste;

namespace {

// One fixture together with what its round trip must produce. The default member initialisers let
// most rows give only a file name and a flag.
struct CasoIdaEVolta
{
    const char *arquivo;
    // Some fixtures pin output the current schema package refuses.
    bool validaNoSchema;
    // The technical responsible's code, which lives in the writer's
    // configuration rather than in the document ("" for none).
    const char *csrt = "";
    // What the writer alerts of the output the schema package refuses.
    QStringList (*alertas)() = nullptr;
};

// This table drives the round trip and the totals test, and the folder test demands that every
// *.xml in the golden folder appear here. Rows that do not validate name a function whose list
// must equal the writer's alerts. The row that needs the responsible technician's code supplies it
// here.
const CasoIdaEVolta casosIdaEVolta[] = {
    {"venda-simples.xml", true},
    {"simples-nacional.xml", true},
    {"icms-st.xml", true},
    {"ipi-tributado.xml", true},
    {"servico-issqn.xml", true},
    {"interestadual-consumidor-final.xml", true},
    {"nfce-cartao-troco.xml", true},
    {"fora-do-schema.xml", false, "", alertasForaDoSchema},
    {"transporte-volumes.xml", true, "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"},
    {"reforma-ibs-cbs.xml", true},
    {"compra-governamental.xml", true},
    {"reforma-fora-do-schema.xml", false, "", alertasReformaForaDoSchema},
    {"nfe-processada.xml", true},
};

// Returns an empty string when the file can't be opened, which the callers treat as a missing
// fixture. The content is decoded as UTF-8.
QString lerFixture(const QString &nome)
{
    QFile arquivo(caminhoGolden(nome));
    if (!arquivo.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(arquivo.readAll());
}

// For each fixture: parse it into a TNFe, write it again with the schema settings, and require
// identical text and the expected alerts. Schema validation runs only where the row allows it.
TEST(NFeRoundTrip, EveryFixtureInvoiceReadAndWrittenAgainGivesTheSameText)
{
    fixarFusoHorario();
    for (const CasoIdaEVolta &caso : casosIdaEVolta) {
        // All fixtures share one test, so each failure is tagged with the file it came from.
        SCOPED_TRACE(caso.arquivo);
        const QString original = lerFixture(QString::fromLatin1(caso.arquivo));
        // An ASSERT inside the loop returns from the whole test, so a missing fixture also stops
        // every later fixture.
        ASSERT_FALSE(original.isEmpty()) << "falta a fixture";

        TNFe n;
        TNFeXmlReader leitor(&n);
        leitor.Arquivo = original;
        ASSERT_TRUE(leitor.LerXml());

        TNFeXmlWriter w(&n);
        paraSchema(w);
        // The check is true only for a non-empty code. The id is taken from what the reader
        // stored, but the code itself comes from the table because it is writer configuration, not
        // document content.
        if (*caso.csrt) {
            w.IdCSRT = n.infRespTec.idCSRT;
            w.CSRT = QString::fromLatin1(caso.csrt);
        }
        ASSERT_TRUE(w.GerarXml());
        const QString reescrito = w.Document()->GetXml();
        // The whole text is compared, so any reordering, reformatting, changed decimals or dropped
        // element fails.
        EXPECT_EQ(reescrito, original);
        // A row without an alert function expects an empty list, so any alert raised on a
        // schema-valid fixture fails the test.
        EXPECT_EQ(w.ListaDeAlertas, caso.alertas ? caso.alertas() : QStringList());
        if (caso.validaNoSchema) {
            // A processed invoice, with root nfeProc, is validated against the processed-invoice
            // schema; a bare one is validated against nfe_v4.00.xsd.
            const bool processada = reescrito.startsWith(QStringLiteral("<nfeProc"));
            EXPECT_EQ(errosDeSchema(reescrito, processada ? QStringLiteral("procNFe_v4.00.xsd")
                                                          : QStringLiteral("nfe_v4.00.xsd")),
                      QStringList());
        }
    }
}

// Sums of a document by XPath in cents, with "n" as the NF-e namespace.
class SomasXml
{
public:
    // XML_PARSE_NONET keeps libxml from fetching anything over the network. On a parse error m_doc
    // stays null, no context is made, and valido() reports false.
    explicit SomasXml(const QString &xml)
    {
        const QByteArray texto = xml.toUtf8();
        m_doc = xmlReadMemory(texto.constData(), int(texto.size()), "nfe.xml", "UTF-8", XML_PARSE_NONET);
        if (m_doc) {
            m_ctx = xmlXPathNewContext(m_doc);
            // The fixtures' elements are in the NF-e namespace, and an unprefixed XPath name
            // matches only elements with no namespace. Every expression therefore uses the prefix
            // n.
            xmlXPathRegisterNs(m_ctx, BAD_CAST "n", BAD_CAST NFeNamespace);
        }
    }
    // The context is freed before the document it refers to.
    ~SomasXml()
    {
        if (m_ctx)
            xmlXPathFreeContext(m_ctx);
        if (m_doc)
            xmlFreeDoc(m_doc);
    }
    bool valido() const { return m_ctx != nullptr; }

    // Wrapping the expression in sum() always yields a number, and an empty node-set sums to 0, so
    // absent fields count as zero. Scaling by 100 and rounding to the nearest integer turns
    // decimal text into exact cents: "2.43" plus "2.43" gives about 4.86 as a double, which
    // becomes 486. This lets totals be compared without floating-point error.
    long long centavos(const QString &expressao) const
    {
        const QByteArray e = (QStringLiteral("sum(") + expressao + QLatin1Char(')')).toUtf8();
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST e.constData(), m_ctx);
        const double v = r ? r->floatval : NAN;
        xmlXPathFreeObject(r);
        return std::llround(v * 100);
    }

private:
    // Both pointers are owned by this object and released in the destructor.
    xmlDocPtr m_doc = nullptr;
    xmlXPathContextPtr m_ctx = nullptr;
};

// The authority refuses an invoice whose totals are not the sums of the
// values written in its items; every fixture must be one it would accept.
TEST(NFeRoundTrip, EveryFixtureTotalIsTheSumOfItsWrittenItems)
{
    // Goods are items without an ISSQN group and services are items with one. Some totals sum only
    // one of the two kinds.
    const QString mercadoria = QStringLiteral("//n:det[not(n:imposto/n:ISSQN)]");
    const QString servico = QStringLiteral("//n:det[n:imposto/n:ISSQN]");
    // The * matches whichever ICMS variant element the item carries (ICMS00, ICMS70 and so on), so
    // one path covers every CST.
    const QString icms = mercadoria + QStringLiteral("/n:imposto/n:ICMS/*/n:");
    // Pairs a path under //n:total/n: with the item fields whose sum it must equal.
    struct Regra
    {
        const char *total;
        QString itens;
    } regras[] = {
        {"ICMSTot/n:vBC", icms + QStringLiteral("vBC")},
        {"ICMSTot/n:vICMS", icms + QStringLiteral("vICMS")},
        {"ICMSTot/n:vICMSDeson", icms + QStringLiteral("vICMSDeson")},
        {"ICMSTot/n:vFCP", icms + QStringLiteral("vFCP")},
        {"ICMSTot/n:vBCST", icms + QStringLiteral("vBCST")},
        {"ICMSTot/n:vST", icms + QStringLiteral("vICMSST")},
        {"ICMSTot/n:vFCPST", icms + QStringLiteral("vFCPST")},
        {"ICMSTot/n:vFCPSTRet", icms + QStringLiteral("vFCPSTRet")},
        {"ICMSTot/n:vProd", mercadoria + QStringLiteral("/n:prod[n:indTot='1']/n:vProd")},
        {"ICMSTot/n:vFrete", QStringLiteral("//n:det/n:prod/n:vFrete")},
        {"ICMSTot/n:vSeg", QStringLiteral("//n:det/n:prod/n:vSeg")},
        {"ICMSTot/n:vDesc", QStringLiteral("//n:det/n:prod/n:vDesc")},
        {"ICMSTot/n:vOutro", QStringLiteral("//n:det/n:prod/n:vOutro")},
        {"ICMSTot/n:vII", QStringLiteral("//n:det/n:imposto/n:II/n:vII")},
        {"ICMSTot/n:vIPI", QStringLiteral("//n:det/n:imposto/n:IPI/n:IPITrib/n:vIPI")},
        {"ICMSTot/n:vIPIDevol", QStringLiteral("//n:det/n:impostoDevol/n:IPI/n:vIPIDevol")},
        {"ICMSTot/n:vPIS", mercadoria + QStringLiteral("/n:imposto/n:PIS/*/n:vPIS")},
        {"ICMSTot/n:vCOFINS", mercadoria + QStringLiteral("/n:imposto/n:COFINS/*/n:vCOFINS")},
        {"ICMSTot/n:vFCPUFDest", QStringLiteral("//n:det/n:imposto/n:ICMSUFDest/n:vFCPUFDest")},
        {"ICMSTot/n:vICMSUFDest", QStringLiteral("//n:det/n:imposto/n:ICMSUFDest/n:vICMSUFDest")},
        {"ICMSTot/n:vICMSUFRemet", QStringLiteral("//n:det/n:imposto/n:ICMSUFDest/n:vICMSUFRemet")},
        {"ISSQNtot/n:vServ", servico + QStringLiteral("/n:prod/n:vProd")},
        {"ISSQNtot/n:vBC", servico + QStringLiteral("/n:imposto/n:ISSQN/n:vBC")},
        {"ISSQNtot/n:vISS", servico + QStringLiteral("/n:imposto/n:ISSQN/n:vISSQN")},
        {"ISSQNtot/n:vPIS", servico + QStringLiteral("/n:imposto/n:PIS/*/n:vPIS")},
        {"ISSQNtot/n:vCOFINS", servico + QStringLiteral("/n:imposto/n:COFINS/*/n:vCOFINS")},
    };
    // Every rule is checked on every fixture; a total and its items that are both absent agree as
    // 0 = 0.
    for (const CasoIdaEVolta &caso : casosIdaEVolta) {
        SCOPED_TRACE(caso.arquivo);
        const SomasXml somas(lerFixture(QString::fromLatin1(caso.arquivo)));
        ASSERT_TRUE(somas.valido());
        const QString total = QStringLiteral("//n:total/n:");
        for (const Regra &r : regras) {
            SCOPED_TRACE(r.total);
            EXPECT_EQ(somas.centavos(total + QLatin1String(r.total)), somas.centavos(r.itens));
        }
        const QString t = total + QStringLiteral("ICMSTot/n:");
        auto v = [&](const char *tag) { return somas.centavos(t + QLatin1String(tag)); };
        // Only relief whose own ICMS group sets indDeduzDeson to 1 reduces the invoice value. The
        // '..' climbs from vICMSDeson to that ICMS variant element.
        const long long deducao = somas.centavos(icms + QStringLiteral("vICMSDeson[../n:indDeduzDeson='1']"));
        // Invoice value in cents. For example, vProd 100.00, vDesc 5.00 and vFrete 10.00, with
        // everything else zero, must give a vNF of 10500. The services value comes from the ISSQN
        // totals and is added on top.
        EXPECT_EQ(v("vNF"), v("vProd") - v("vDesc") - deducao + v("vST") + v("vFCPST") + v("vFrete") + v("vSeg") +
                                v("vOutro") + v("vII") + v("vIPI") + v("vIPIDevol") +
                                somas.centavos(total + QStringLiteral("ISSQNtot/n:vServ")));
    }
}

// The schema's per-unit rate of the selective tax survives a read and a
// write; the layout's own field for it is not what the schema knows.
TEST(NFeRoundTrip, TheSelectiveTaxPerUnitRateIsReadAndWrittenBack)
{
    fixarFusoHorario();
    QString original = lerFixture(QStringLiteral("reforma-ibs-cbs.xml"));
    const QString pIS = QStringLiteral("<pIS>1.00</pIS>");
    // Exactly one occurrence ensures the replace below adds pISEspec in a single place, right
    // after pIS.
    ASSERT_EQ(original.count(pIS), 1);
    original.replace(pIS, pIS + QStringLiteral("<pISEspec>2.50</pISEspec>"));
    // The edited input must already pass the schema, so a later failure lies in the reader or the
    // writer, not in the edit.
    ASSERT_EQ(errosDeSchema(original), QStringList());

    TNFe n;
    TNFeXmlReader leitor(&n);
    leitor.Arquivo = original;
    ASSERT_TRUE(leitor.LerXml());
    // 2.5 is exact in binary floating point, so comparing doubles with EXPECT_EQ is sound here.
    EXPECT_EQ(n.det.GetItem(0)->imposto.IS.pISEspec, 2.5);

    TNFeXmlWriter w(&n);
    paraSchema(w);
    ASSERT_TRUE(w.GerarXml());
    const QString reescrito = w.Document()->GetXml();
    // The rate comes back with four decimals ("2.5000") rather than the "2.50" that was read, so
    // this test checks containment instead of equality with the input. The following uTrib pins
    // the element order.
    EXPECT_TRUE(reescrito.contains(QStringLiteral("<pIS>1.00</pIS><pISEspec>2.5000</pISEspec><uTrib>")));
    EXPECT_EQ(w.ListaDeAlertas, QStringList());
    EXPECT_EQ(errosDeSchema(reescrito), QStringList());
}

// A fixture added to the folder without a place above would escape the
// round trip.
TEST(NFeRoundTrip, EveryInvoiceInTheFixtureFolderIsInTheRoundTrip)
{
    // Names are matched exactly and case-sensitively. A listed file missing from the folder is
    // caught instead by the round-trip test's ASSERT.
    QStringList listadas;
    for (const CasoIdaEVolta &caso : casosIdaEVolta)
        listadas.append(QString::fromLatin1(caso.arquivo));
    const QDir pasta(caminhoGolden(QString()));
    for (const QString &arquivo : pasta.entryList({QStringLiteral("*.xml")}, QDir::Files))
        EXPECT_TRUE(listadas.contains(arquivo)) << arquivo.toStdString();
}

} // namespace

// Every group the fixtures leave out, filled with values other than their
// defaults: written, read back and written again, the text is the same, so
// no element is read from the wrong place or dropped on the way.
TEST(NFeRoundTrip, GroupsOutsideTheFixturesAreReadBackWhole)
{
    // The model is built in code, written, read back and written again. The second text must equal
    // the first.
    fixarFusoHorario();
    TNFe n;
    preencherBase(n);
    n.ide.tpNF = tnfEntrada;
    // Four referenced documents, one of each kind, each in its own NFref entry, so every reference
    // branch of the reader is exercised.
    TNFrefCollectionItem &r1 = *n.ide.NFref.Add();
    r1.refNF.cUF = 35;
    r1.refNF.AAMM = QStringLiteral("2402");
    r1.refNF.CNPJ = QStringLiteral("11444777000161");
    r1.refNF.mod = 1;
    r1.refNF.serie = 3;
    r1.refNF.nNF = 4567;
    TNFrefCollectionItem &r2 = *n.ide.NFref.Add();
    r2.refNFP.cUF = 41;
    r2.refNFP.AAMM = QStringLiteral("2401");
    r2.refNFP.CNPJCPF = QStringLiteral("12345678909");
    r2.refNFP.IE = QStringLiteral("ISENTO");
    r2.refNFP.mod = QStringLiteral("4");
    r2.refNFP.serie = 7;
    r2.refNFP.nNF = 89;
    TNFrefCollectionItem &r3 = *n.ide.NFref.Add();
    r3.refECF.mod = ECFModRef2D;
    r3.refECF.nECF = QStringLiteral("12");
    r3.refECF.nCOO = QStringLiteral("345678");
    n.ide.NFref.Add()->refCTe = QStringLiteral("35240311222333000181570010000012341000012345");

    // Pickup and delivery are filled by one loop through a TRetirada pointer. Pickup gets a
    // 14-digit CNPJ and delivery an 11-digit CPF, so both forms of CNPJCPF travel through the
    // reader.
    for (TRetirada *local : {&n.retirada, static_cast<TRetirada *>(&n.entrega)}) {
        local->CNPJCPF = local == &n.retirada ? QStringLiteral("11444777000161") : QStringLiteral("12345678909");
        // The '&' and the accented letter must be escaped and encoded on write and restored on
        // read, or the second text would differ.
        local->xNome = QStringLiteral("Depósito & Cia");
        local->xLgr = QStringLiteral("RUA B");
        local->nro = QStringLiteral("12");
        local->xCpl = QStringLiteral("GALPAO 3");
        local->xBairro = QStringLiteral("INDUSTRIAL");
        local->cMun = 3509502;
        local->xMun = QStringLiteral("CAMPINAS");
        local->UF = QStringLiteral("SP");
        local->CEP = 13050000;
        local->cPais = 1058;
        local->xPais = QStringLiteral("BRASIL");
        local->fone = QStringLiteral("1933334444");
        local->email = QStringLiteral("deposito@example.com");
        local->IE = QStringLiteral("244091523113");
    }
    n.autXML.New()->CNPJCPF = QStringLiteral("12345678909");
    n.autXML.New()->CNPJCPF = QStringLiteral("11444777000161");

    TDetCollectionItem &item = novoItem(n, QStringLiteral("V1"), "2", 1500.25, "3000.50");
    TProd &p = item.prod;
    p.NVE.New()->NVE = QStringLiteral("AA0001");
    p.NVE.New()->NVE = QStringLiteral("BB0002");
    TDICollectionItem &di = *p.DI.New();
    di.nDI = QStringLiteral("2401234567");
    di.dDI = QDateTime(QDate(2024, 2, 10), QTime());
    di.xLocDesemb = QStringLiteral("SANTOS");
    di.UFDesemb = QStringLiteral("SP");
    di.dDesemb = QDateTime(QDate(2024, 2, 12), QTime());
    di.tpViaTransp = tvAerea;
    di.vAFRMM = d("12.34");
    di.tpIntermedio = tiEncomenda;
    di.CNPJ = QStringLiteral("11444777000161");
    di.UFTerceiro = QStringLiteral("RJ");
    di.cExportador = QStringLiteral("EXP01");
    // The two additions get distinct numbers and texts, so reading them back out of order or
    // merged would change the rewritten text.
    for (int k = 1; k <= 2; ++k) {
        TAdiCollectionItem &a = *di.adi.New();
        a.nAdicao = k;
        a.nSeqAdic = 10 + k;
        a.cFabricante = QStringLiteral("FAB%1").arg(k);
        a.vDescDI = d("1.50");
        a.nDraw = QStringLiteral("20240000%1").arg(k);
    }
    TdetExportCollectionItem &ex = *p.detExport.New();
    ex.nDraw = QStringLiteral("20241234567");
    ex.nRE = QStringLiteral("123456789012");
    ex.chNFe = QStringLiteral("35240311222333000181550010000012341000012345");
    ex.qExport = d("2.5");
    TRastroCollectionItem &ra = *p.rastro.New();
    ra.nLote = QStringLiteral("L-77");
    ra.qLote = d("2.125");
    ra.dFab = QDateTime(QDate(2024, 1, 5), QTime());
    ra.dVal = QDateTime(QDate(2026, 1, 5), QTime());
    ra.cAgreg = QStringLiteral("AG1");
    TveicProd &v = p.veicProd;
    v.tpOp = toFaturamentoDireto;
    v.chassi = QStringLiteral("9BWZZZ377VT004251");
    v.cCor = QStringLiteral("01");
    v.xCor = QStringLiteral("PRATA");
    v.pot = QStringLiteral("120");
    v.cilin = QStringLiteral("1600");
    v.pesoL = QStringLiteral("1100.5");
    v.pesoB = QStringLiteral("1200.75");
    v.nSerie = QStringLiteral("SER123");
    v.tpComb = QStringLiteral("16");
    v.nMotor = QStringLiteral("MOT98765");
    v.CMT = QStringLiteral("1800.0000");
    v.dist = QStringLiteral("2600");
    v.anoMod = 2025;
    v.anoFab = 2024;
    v.tpPint = QStringLiteral("M");
    v.tpVeic = 6;
    v.espVeic = 1;
    v.VIN = QStringLiteral("N");
    v.condVeic = cvSemiAcabado;
    v.cMod = QStringLiteral("123456");
    v.cCorDENATRAN = QStringLiteral("11");
    v.lota = 5;
    v.tpRest = 4;

    TDetCollectionItem &item2 = novoItem(n, QStringLiteral("M2"), "3", 10.0, "30");
    TMedCollectionItem &m = *item2.prod.med.New();
    m.cProdANVISA = QStringLiteral("1234567890123");
    m.xMotivoIsencao = QStringLiteral("ISENTO POR LEI");
    m.nLote = QStringLiteral("LT9");
    m.qLote = d("3");
    m.dFab = QDateTime(QDate(2024, 1, 1), QTime());
    m.dVal = QDateTime(QDate(2025, 1, 1), QTime());
    m.vPMC = d("45.67");
    item2.pDevol = d("50");
    item2.vIPIDevol = d("1.23");
    // '<' and '&' in free text must be escaped when written and unescaped when read.
    item2.infAdProd = QStringLiteral("Lote < 10 & frágil");
    item2.obsCont.xCampo = QStringLiteral("Campo");
    item2.obsCont.xTexto = QStringLiteral("Texto do contribuinte");
    item2.obsFisco.xCampo = QStringLiteral("Fisco");
    item2.obsFisco.xTexto = QStringLiteral("Texto do fisco");
    TICMS &ic = item2.imposto.ICMS;
    // Assigning a fresh TICMS replaces the whole group, so only the fields set below are present
    // in it.
    ic = TICMS();
    ic.orig = oe2;
    ic.CST = cst51;
    ic.modBC = dbiPauta;
    ic.pRedBC = d("10");
    ic.vBC = d("27");
    ic.pICMS = d("18");
    // Worked numbers: the base of 30 reduced by 10% gives vBC 27. 18% of 27 gives 4.86 for the
    // operation. Deferring 50% leaves 2.43 deferred and 2.43 due.
    ic.vICMSOp = d("4.86");
    ic.pDif = d("50");
    ic.vICMSDif = d("2.43");
    ic.vICMS = d("2.43");
    item2.imposto.II.vBC = d("30");
    item2.imposto.II.vDespAdu = d("1.11");
    item2.imposto.II.vII = d("2.22");
    item2.imposto.II.vIOF = d("0.33");
    item2.imposto.PISST.vBC = d("30");
    item2.imposto.PISST.pPIS = d("0.65");
    item2.imposto.PISST.vPIS = d("0.20");
    item2.imposto.PISST.indSomaPISST = ispPISSTCompoe;
    item2.imposto.COFINSST.vBC = d("30");
    item2.imposto.COFINSST.pCOFINS = d("3");
    item2.imposto.COFINSST.vCOFINS = d("0.90");
    item2.imposto.COFINSST.indSomaCOFINSST = iscCOFINSSTNaoCompoe;

    TDetCollectionItem &item3 = novoItem(n, QStringLiteral("C3"), "100", 5.5, "550");
    TComb &c = item3.prod.comb;
    c.cProdANP = 210203001;
    c.descANP = QStringLiteral("GLP");
    c.pGLP = d("60.5");
    c.pGNn = d("20.25");
    c.pGNi = d("19.25");
    c.vPart = d("3.10");
    c.CODIF = QStringLiteral("123456789");
    c.qTemp = d("99.1234");
    c.UFCons = QStringLiteral("SP");
    c.CIDE.qBCProd = d("100");
    c.CIDE.vAliqProd = d("0.05");
    c.CIDE.vCIDE = d("5");
    c.encerrante.nBico = 3;
    c.encerrante.nBomba = 2;
    c.encerrante.nTanque = 1;
    c.encerrante.vEncIni = d("1000.125");
    c.encerrante.vEncFin = d("1100.125");
    c.pBio = d("12");
    TorigCombCollectionItem &o = *c.origComb.New();
    o.indImport = iimImportado;
    o.cUFOrig = 41;
    o.pOrig = d("100");
    TICMS &ic3 = item3.imposto.ICMS;
    ic3 = TICMS();
    ic3.orig = oe0;
    ic3.CST = cst70;
    // Worked numbers: 550 reduced by 20% gives 440, and 12% of that is 52.80. A 30% margin gives
    // an ST base of 572. 18% of 572 is 102.96, and less the own ICMS of 52.80 that leaves 50.16.
    ic3.modBC = dbiValorOperacao;
    ic3.pRedBC = d("20");
    ic3.vBC = d("440");
    ic3.pICMS = d("12");
    ic3.vICMS = d("52.80");
    ic3.modBCST = dbisMargemValorAgregado;
    ic3.pMVAST = d("30");
    ic3.vBCST = d("572");
    ic3.pICMSST = d("18");
    ic3.vICMSST = d("50.16");
    ic3.vICMSDeson = d("10");
    ic3.motDesICMS = mdiOutros;

    TDetCollectionItem &item4 = novoItem(n, QStringLiteral("A4"), "1", 900.0, "900");
    TArmaCollectionItem &arma = *item4.prod.arma.New();
    arma.tpArma = tarUsoRestrito;
    arma.nSerie = QStringLiteral("SN1");
    arma.nCano = QStringLiteral("CN1");
    arma.descr = QStringLiteral("Pistola calibre .380");

    // Totals are summed only once every item is complete.
    somarTotais(n);
    n.total.retTrib.vRetPIS = d("1.10");
    n.total.retTrib.vRetCOFINS = d("2.20");
    n.total.retTrib.vIRRF = d("3.30");
    n.total.retTrib.vBCIRRF = d("44");
    n.agropecuario.guiaTransito.UFGuia = QStringLiteral("MT");
    n.agropecuario.guiaTransito.tpGuia = tg3;
    n.agropecuario.guiaTransito.serieGuia = QStringLiteral("A");
    n.agropecuario.guiaTransito.nGuia = QStringLiteral("123");
    novoPagamento(n, fpDinheiro, "4480.50");

    TNFeXmlWriter w(&n);
    ASSERT_TRUE(w.GerarXml());
    const QString escrito = w.Document()->GetXml();
    // Each group must appear as an opening tag, either bare or followed by attributes. Without
    // this check, a group the writer skips would vanish from both texts and the round trip would
    // still pass.
    for (const char *grupo : {"refNF", "refNFP", "refECF", "refCTe", "retirada", "entrega", "autXML", "NVE", "DI",
                              "adi", "detExport", "rastro", "veicProd", "med", "arma", "comb", "CIDE", "encerrante",
                              "origComb", "impostoDevol", "obsItem", "ICMS51", "ICMS70", "II", "PISST", "COFINSST",
                              "retTrib", "guiaTransito"})
        EXPECT_TRUE(escrito.contains(QLatin1Char('<') + QLatin1StringView(grupo) + QLatin1Char('>')) ||
                    escrito.contains(QLatin1Char('<') + QLatin1StringView(grupo) + QLatin1Char(' ')))
            << grupo << " não foi escrito";

    // A fresh model is read from the first text and written again. Equal texts show that the
    // reader restored every group, and equal alerts show it restored the same content the writer
    // judged.
    TNFe lida;
    TNFeXmlReader leitor(&lida);
    leitor.Arquivo = escrito;
    ASSERT_TRUE(leitor.LerXml());
    TNFeXmlWriter w2(&lida);
    ASSERT_TRUE(w2.GerarXml());
    EXPECT_EQ(w2.Document()->GetXml(), escrito);
    EXPECT_EQ(w2.ListaDeAlertas, w.ListaDeAlertas);
}
