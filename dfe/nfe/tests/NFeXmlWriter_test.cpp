// The fixture invoices (golden text and the official schema) and the frame
// of the writer: root, key, supplementary QR-code group, signature, and the
// groups the frame itself decides on.

#include "dfe/nfe/TNFeXmlWriter.h"

#include "ApoioNFeTeste.h"
#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/TNFe.h"
#include "tests/support/QtPrinters.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// Fixture for every test below: fixarFusoHorario from the support header runs before each test
// builds any model or writer.
class NFeXmlWriterTeste : public ::testing::Test
{
protected:
    void SetUp() override { fixarFusoHorario(); }
};

// Runs a full build and returns the text of the writer's document. Calling it again on the same
// writer builds again from the model as it is now, which several tests use to compare two states
// of one model.
QString gerar(TNFeXmlWriter &w)
{
    w.GerarXml();
    return w.Document()->GetXml();
}

// ---------------------------------------------------------------- fixtures

void vendaSimples(TNFe &n)
{
    // One item of 2 × 50 = 100, billed as one invoice with one instalment of 100 and paid by bank
    // slip for the same 100.
    preencherBase(n);
    TDetCollectionItem &item = novoItem(n, QStringLiteral("1001"), "2", 50.0, "100");
    item.prod.cEAN = QStringLiteral("4006381333931");
    item.prod.cEANTrib = QStringLiteral("4006381333931");
    // Runs of spaces in the product name reach the writer as given, so the golden text pins what
    // the writer makes of them.
    item.prod.xProd = QStringLiteral("Teclado   USB  com fio");
    // Totals are summed from the items, so it comes after the item is complete and before the
    // billing and payment that repeat its 100.
    somarTotais(n);
    n.cobr.fat.nFat = QStringLiteral("1234");
    n.cobr.fat.vOrig = d("100");
    n.cobr.fat.vLiq = d("100");
    TDupCollectionItem &dup = *n.cobr.dup.Add();
    dup.nDup = QStringLiteral("001");
    dup.dVenc = QDateTime(QDate(2024, 4, 15), QTime(0, 0));
    dup.vDup = d("100");
    novoPagamento(n, fpBoletoBancario, "100");
}

void simplesNacional(TNFe &n)
{
    preencherBase(n);
    n.emit_.CRT = crtSimplesNacional;
    // Two items of 10 × 10 = 100 and 5 × 20 = 100 under the Simples Nacional regime, paid in cash
    // for their 200.
    TDetCollectionItem &tributado = novoItem(n, QStringLiteral("2001"), "10", 10.0, "100");
    TDetCollectionItem &substituido = novoItem(n, QStringLiteral("2002"), "5", 20.0, "100");
    substituido.prod.SetCFOP(QStringLiteral("5405"));
    for (TDetCollectionItem *item : {&tributado, &substituido}) {
        // Default-constructed tax groups drop whatever novoItem put in them, so only the CSOSN and
        // CST set here reach the writer.
        item->imposto.ICMS = TICMS();
        item->imposto.PIS = TPIS();
        item->imposto.PIS.CST = pis99;
        item->imposto.COFINS = TCOFINS();
        item->imposto.COFINS.CST = cof99;
    }
    tributado.imposto.ICMS.CSOSN = csosn102;
    TICMS &st = substituido.imposto.ICMS;
    // CSOSN 500 carries the ST already retained: base 80, rate 18, substitute 5 and retained 9.4.
    st.CSOSN = csosn500;
    st.vBCSTRet = d("80");
    st.pST = d("18");
    st.vICMSSubstituto = d("5");
    st.vICMSSTRet = d("9.4");
    somarTotais(n);
    novoPagamento(n, fpDinheiro, "200");
}

void icmsST(TNFe &n)
{
    preencherBase(n);
    // ST by added-value margin: the ST base 140 is the item's 100 raised by the 40% margin.
    TDetCollectionItem &dez = novoItem(n, QStringLiteral("3001"), "1", 100.0, "100");
    TICMS &i10 = dez.imposto.ICMS;
    i10.CST = cst10;
    i10.modBCST = dbisMargemValorAgregado;
    i10.pMVAST = d("40");
    i10.vBCST = d("140");
    i10.pICMSST = d("18");
    i10.vICMSST = d("7.2");
    TDetCollectionItem &sessenta = novoItem(n, QStringLiteral("3002"), "4", 25.0, "100");
    sessenta.prod.SetCFOP(QStringLiteral("5405"));
    TICMS &i60 = sessenta.imposto.ICMS;
    // Reset before setting CST 60, so only the retained-ST fields set below stay in this group.
    i60 = TICMS();
    i60.CST = cst60;
    i60.vBCSTRet = d("50");
    i60.pST = d("18");
    i60.vICMSSubstituto = d("5");
    i60.vICMSSTRet = d("4");
    // Two items of 100 each plus the 7.2 of ST give the 207.2 paid in cash.
    somarTotais(n);
    novoPagamento(n, fpDinheiro, "207.2");
}

void ipiTributado(TNFe &n)
{
    preencherBase(n);
    // IPI at 10% on a base of 100 gives 10, so the cash payment is 100 + 10 = 110.
    TDetCollectionItem &item = novoItem(n, QStringLiteral("4001"), "1", 100.0, "100");
    item.prod.SetCFOP(QStringLiteral("5101"));
    TIPI &ipi = item.imposto.IPI;
    ipi.CST = ipi50;
    ipi.vBC = d("100");
    ipi.pIPI = d("10");
    ipi.vIPI = d("10");
    somarTotais(n);
    novoPagamento(n, fpDinheiro, "110");
}

void servicoISSQN(TNFe &n)
{
    preencherBase(n);
    // A service item: the issuer gets IM and CNAE, the item's ICMS group is reset, and ISSQN at 5%
    // on 200 gives 10.
    n.emit_.IM = QStringLiteral("12345678");
    n.emit_.CNAE = QStringLiteral("6201501");
    TDetCollectionItem &item = novoItem(n, QStringLiteral("SRV01"), "1", 200.0, "200");
    item.prod.xProd = QStringLiteral("Serviço de instalação");
    item.prod.NCM = QStringLiteral("00");
    item.prod.SetCFOP(QStringLiteral("5933"));
    item.imposto.ICMS = TICMS();
    TISSQN &iss = item.imposto.ISSQN;
    iss.vBC = d("200");
    iss.vAliq = d("5");
    iss.vISSQN = d("10");
    iss.cMunFG = 3550308;
    iss.cListServ = QStringLiteral("14.01");
    iss.indISS = iiExigivel;
    iss.indIncentivo = iiNao;
    somarTotais(n);
    // Date of competence and tax regime are set on the ISSQN totals once somarTotais has run.
    TISSQNtot &tot = n.total.ISSQNtot;
    tot.dCompet = QDateTime(QDate(2024, 3, 15), QTime(0, 0));
    tot.cRegTrib = rtNenhum;
    novoPagamento(n, fpTransferenciaBancaria, "200");
}

void interestadualConsumidorFinal(TNFe &n)
{
    preencherBase(n);
    TIde &ide = n.ide;
    // Interstate sale to a final consumer over the internet, in the test environment, with no
    // intermediary.
    ide.tpAmb = taHomologacao;
    ide.idDest = doInterestadual;
    ide.indFinal = cfConsumidorFinal;
    ide.indPres = pcInternet;
    ide.indIntermed = iitSemIntermediador;
    TDest &dest = n.dest;
    // CPF written with dots and dash; the golden text pins how the writer writes it.
    dest.CNPJCPF = QStringLiteral("123.456.789-09");
    dest.xNome = QStringLiteral("Maria da Silva");
    dest.enderDest.xLgr = QStringLiteral("AVENIDA AFONSO PENA");
    dest.enderDest.nro = QStringLiteral("7");
    dest.enderDest.xBairro = QStringLiteral("CENTRO");
    dest.enderDest.cMun = 3106200;
    dest.enderDest.xMun = QStringLiteral("BELO HORIZONTE");
    dest.enderDest.UF = QStringLiteral("MG");
    dest.enderDest.CEP = 30130000;
    // Recipient with no state registration: ie9 with IE left empty.
    dest.indIEDest = ie9;
    dest.IE.clear();
    dest.email = QStringLiteral("maria@example.com");
    TDetCollectionItem &item = novoItem(n, QStringLiteral("5001"), "1", 100.0, "100");
    item.prod.SetCFOP(QStringLiteral("6108"));
    item.imposto.ICMS.pICMS = d("12");
    item.imposto.ICMS.vICMS = d("12");
    // Share of the destination state: the 18% internal rate less the 12% interstate rate, 6% on a
    // base of 100, gives vICMSUFDest 6; FCP at 2% on 100 gives 2.
    TICMSUFDest &u = item.imposto.ICMSUFDest;
    u.vBCUFDest = d("100");
    u.vBCFCPUFDest = d("100");
    u.pFCPUFDest = d("2");
    u.pICMSUFDest = d("18");
    u.pICMSInter = d("12");
    u.pICMSInterPart = d("100");
    u.vFCPUFDest = d("2");
    u.vICMSUFDest = d("6");
    somarTotais(n);
    novoPagamento(n, fpPixDinamico, "100");
}

// The NFC-e of `nfceCartaoTroco` with its QR-code texts; they carry the
// access key, so they are composed from a first build.
void nfceSemQrCode(TNFe &n)
{
    // Model 65 in the test environment: 2 × 5 = 10 and 1 × 100 = 100, so 110 in all.
    preencherBase(n, 65);
    n.ide.tpAmb = taHomologacao;
    novoItem(n, QStringLiteral("6001"), "2", 5.0, "10").prod.xProd = QStringLiteral("Refrigerante lata");
    TDetCollectionItem &segundo = novoItem(n, QStringLiteral("6002"), "1", 100.0, "100");
    segundo.prod.xProd = QStringLiteral("Vinho tinto");
    // The second item's PIS amounts are set to default DecimalFixo values, and its COFINS is
    // rebuilt with CST 07.
    segundo.imposto.PIS.vBC = segundo.imposto.PIS.pPIS = segundo.imposto.PIS.vPIS = kv::DecimalFixo();
    segundo.imposto.COFINS = TCOFINS();
    segundo.imposto.COFINS.CST = cof07;
    somarTotais(n);
    // A card payment of 30 with its integration, acquirer CNPJ, brand and authorisation, plus 100
    // in cash. 130 paid against 110 leaves the 20 of change.
    TpagCollectionItem &cartao = novoPagamento(n, fpCartaoCredito, "30");
    cartao.tpIntegra = tpi2;
    cartao.CNPJ = QStringLiteral("10440482000154");
    cartao.tBand = bc01;
    cartao.cAut = QStringLiteral("AUT123456");
    novoPagamento(n, fpDinheiro, "100");
    n.pag.vTroco = d("20");
}

// Only the access key varies. Every other parameter is fixed text or a run of 'a', 'b' or 'c' of
// set length, and the vNF=110.00 in it matches the invoice's 110.
QString qrCodeVersao1(const QString &chave)
{
    return QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/"
                          "ConsultaQRCode.aspx?chNFe=") +
           chave + QStringLiteral("&nVersao=100&tpAmb=2&dhEmi=") + QString(50, QLatin1Char('a')) +
           QStringLiteral("&vNF=110.00&vICMS=19.80&digVal=") + QString(56, QLatin1Char('b')) +
           QStringLiteral("&cIdToken=000001&cHashQRCode=") + QString(40, QLatin1Char('c'));
}

void nfceCartaoTroco(TNFe &n)
{
    nfceSemQrCode(n);
    // A throwaway build made only to read ChaveAcesso. The QR-code texts set after it are written
    // by the build the test itself makes.
    TNFeXmlWriter chave(&n);
    chave.GerarXml();
    n.infNFeSupl.qrCode = qrCodeVersao1(chave.ChaveAcesso);
    n.infNFeSupl.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
}

// A golden file name paired with the function that fills the model it describes.
struct CasoFixture
{
    const char *golden;
    void (*preencher)(TNFe &);
};

const CasoFixture fixtures[] = {
    {"venda-simples.xml", vendaSimples},
    {"simples-nacional.xml", simplesNacional},
    {"icms-st.xml", icmsST},
    {"ipi-tributado.xml", ipiTributado},
    {"servico-issqn.xml", servicoISSQN},
    {"interestadual-consumidor-final.xml", interestadualConsumidorFinal},
    {"nfce-cartao-troco.xml", nfceCartaoTroco},
};

TEST_F(NFeXmlWriterTeste, FixtureInvoicesMatchTheirGoldenTextAndTheOfficialSchema)
{
    // Each fixture gets a fresh model and writer, and SCOPED_TRACE names the golden file in any
    // failure.
    for (const CasoFixture &caso : fixtures) {
        SCOPED_TRACE(caso.golden);
        TNFe n;
        caso.preencher(n);
        TNFeXmlWriter w(&n);
        paraSchema(w);
        const QString xml = gerar(w);

        EXPECT_EQ(w.ListaDeAlertas, QStringList());
        EXPECT_EQ(errosDeSchema(xml), QStringList());
        conferirGolden(QString::fromLatin1(caso.golden), xml);
        // The writers' own conventions, whatever the schema allows.
        EXPECT_FALSE(xml.startsWith(QStringLiteral("<?xml")));
        // Matches any self-closing tag, so an empty element must be written with an opening and a
        // closing tag.
        EXPECT_FALSE(xml.contains(QRegularExpression(QStringLiteral("<[^>]*/>"))));
    }
}

// What the writer writes on purpose although the current schema package
// refuses it: cIndOp and ISUFEmit, which the package does not have yet; a
// zero instalment, written "0.00"; and the retained ST of CST 60 without
// pST when nothing forces it out. Pinned here, kept out of the schema check.
TEST_F(NFeXmlWriterTeste, OutputTheSchemaPackageRefusesIsPinnedByItsGoldenText)
{
    TNFe n;
    preencherBase(n);
    n.ide.tpAmb = taHomologacao;
    n.ide.cIndOp = QStringLiteral("123456");
    n.emit_.ISUFEmit = QStringLiteral("123456789");
    // One item of 1 × 10. Its group is reset to CST 60 with retained base 10 and retained ST 1.8,
    // which is 18% of 10, and no pST.
    TICMS &icms = novoItem(n, QStringLiteral("7001"), "1", 10.0, "10").imposto.ICMS;
    icms = TICMS();
    icms.CST = cst60;
    icms.vBCSTRet = d("10");
    icms.vICMSSTRet = d("1.8");
    somarTotais(n);
    // The instalment gets a number and a due date but no vDup, which gives the zero instalment.
    TDupCollectionItem &dup = *n.cobr.dup.Add();
    dup.nDup = QStringLiteral("001");
    dup.dVenc = QDateTime(QDate(2024, 4, 15), QTime(0, 0));
    novoPagamento(n, fpDinheiro, "10");
    TNFeXmlWriter w(&n);
    paraSchema(w);
    const QString xml = gerar(w);
    EXPECT_EQ(w.ListaDeAlertas, alertasForaDoSchema());
    conferirGolden(QStringLiteral("fora-do-schema.xml"), xml);
    // Exactly four schema errors, one per case named above; on failure the message lists them all.
    EXPECT_EQ(errosDeSchema(xml).size(), 4) << errosDeSchema(xml).join(QLatin1Char('\n')).toStdString();
}

TEST_F(NFeXmlWriterTeste, NineHundredNinetyItemsAreValidAndOneMoreIsWrittenWithAnAlert)
{
    TNFe n;
    preencherBase(n);
    // 990 items of 1 × 1.5 total 1485, the amount paid in cash.
    for (int i = 1; i <= 990; ++i)
        novoItem(n, QStringLiteral("P%1").arg(i), "1", 1.5, "1.5");
    somarTotais(n);
    novoPagamento(n, fpDinheiro, "1485");
    TNFeXmlWriter w(&n);
    paraSchema(w);
    QString xml = gerar(w);
    EXPECT_EQ(xml.count(QStringLiteral("<det nItem=")), 990);
    EXPECT_TRUE(xml.contains(QStringLiteral("<det nItem=\"990\">")));
    EXPECT_EQ(w.ListaDeAlertas, QStringList());
    EXPECT_EQ(errosDeSchema(xml), QStringList());

    // The 991st item is added without summing the totals again. Only the count of det elements and
    // the alert are checked, on the same writer built a second time.
    novoItem(n, QStringLiteral("P991"), "1", 1.5, "1.5");
    xml = gerar(w);
    EXPECT_EQ(xml.count(QStringLiteral("<det nItem=")), 991);
    EXPECT_EQ(w.ListaDeAlertas,
              QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:H02/nItem(Numero do item) - Número de ocorrências maior "
                                         "que o máximo permitido - Máximo 990.")});
}

// ---------------------------------------------------------------- frame

TEST_F(NFeXmlWriterTeste, AProtocolNumberWrapsTheDocumentInNfeProc)
{
    // Without a protocol number the root is NFe in the portal namespace.
    TNFe n;
    vendaSimples(n);
    TNFeXmlWriter w(&n);
    EXPECT_TRUE(gerar(w).startsWith(QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe")));

    // With nProt set, the same writer's next build wraps NFe in nfeProc with versao 4.00.
    n.procNFe.nProt = QStringLiteral("135240000000001");
    const QString xml = gerar(w);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                              "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe")))
        << xml.left(200).toStdString();
}

TEST_F(NFeXmlWriterTeste, TheBuildWritesKeyIdCheckDigitAndDrawnCodeIntoTheModel)
{
    TNFe n;
    vendaSimples(n);
    // cNF 0 makes the build draw a numeric code. The generator is swapped for one returning
    // 24681357 and restored right after the build, before any assertion can end the test.
    n.ide.cNF = 0;
    const kv::GeradorCodigoNumerico anterior = kv::trocarGeradorCodigoNumerico([] { return 24681357; });
    TNFeXmlWriter w(&n);
    const QString xml = gerar(w);
    kv::trocarGeradorCodigoNumerico(anterior);

    ASSERT_EQ(w.ChaveAcesso.size(), 44);
    EXPECT_TRUE(ValidarChave(w.ChaveAcesso));
    EXPECT_EQ(n.infNFe.Id, QStringLiteral("NFe") + w.ChaveAcesso);
    EXPECT_EQ(n.ide.cNF, 24681357);
    // In the 44-digit key, the 8 characters from index 35 are the numeric code and the last
    // character is the check digit kept in ide.cDV.
    EXPECT_EQ(w.ChaveAcesso.mid(35, 8), QStringLiteral("24681357"));
    EXPECT_EQ(n.ide.cDV, w.ChaveAcesso.right(1).toInt());
    EXPECT_TRUE(xml.contains(QStringLiteral("<cNF>24681357</cNF>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<cDV>") + w.ChaveAcesso.right(1) + QStringLiteral("</cDV>")));
    // The issuer's CNPJ, or the one of a separate issuing body.
    EXPECT_EQ(w.ChaveAcesso.mid(6, 14), QStringLiteral("11222333000181"));
    // With a separate issuing body's CNPJ, the 14 characters from index 6 of the rebuilt key take
    // that CNPJ in place of the issuer's.
    n.avulsa.CNPJ = QStringLiteral("46377222000129");
    gerar(w);
    EXPECT_EQ(w.ChaveAcesso.mid(6, 14), QStringLiteral("46377222000129"));
}

TEST_F(NFeXmlWriterTeste, QrCodeGoesIntoCdataUnlessItIsAnAddressWithParameterP)
{
    // Text with no "?p=" goes into CDATA unescaped; text with "?p=" is escaped ("&" as "&amp;");
    // layout 3.10 writes no urlChave; an empty qrCode writes no infNFeSupl at all.
    struct Caso
    {
        const char *nome;
        double versao;
        const char *qrCode;
        const char *esperado; // the infNFeSupl element, or "" for none
    } casos[] = {
        {"sem ?p= em CDATA", 4.00, "http://x.gov.br/qr?chNFe=1&a=<b>",
         "<infNFeSupl><qrCode><![CDATA[http://x.gov.br/qr?chNFe=1&a=<b>]]></qrCode>"
         "<urlChave>http://x.gov.br/consulta</urlChave></infNFeSupl>"},
        {"com ?p= escapado", 4.00, "http://x.gov.br/qr?p=1|2&a",
         "<infNFeSupl><qrCode>http://x.gov.br/qr?p=1|2&amp;a</qrCode>"
         "<urlChave>http://x.gov.br/consulta</urlChave></infNFeSupl>"},
        {"3.10 sem urlChave", 3.10, "http://x.gov.br/qr?p=1", "<infNFeSupl><qrCode>http://x.gov.br/qr?p=1</qrCode></infNFeSupl>"},
        {"vazio", 4.00, "", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe n;
        nfceSemQrCode(n);
        n.infNFe.versao = c.versao;
        n.infNFeSupl.qrCode = QString::fromLatin1(c.qrCode);
        n.infNFeSupl.urlChave = QStringLiteral("http://x.gov.br/consulta");
        TNFeXmlWriter w(&n);
        const QString xml = gerar(w);
        const qsizetype inicio = xml.indexOf(QStringLiteral("<infNFeSupl>"));
        if (*c.esperado == '\0') {
            EXPECT_EQ(inicio, -1);
            continue;
        }
        ASSERT_GE(inicio, 0);
        // 13 is the length of "</infNFeSupl>", so the slice runs to the end of the closing tag.
        const qsizetype fim = xml.indexOf(QStringLiteral("</infNFeSupl>")) + 13;
        EXPECT_EQ(xml.mid(inicio, fim - inicio), QString::fromLatin1(c.esperado));
        // Right after infNFe, before anything else.
        EXPECT_EQ(xml.mid(inicio - 9, 9), QStringLiteral("</infNFe>"));
    }
}

TEST_F(NFeXmlWriterTeste, SignatureModesDecideTheSignatureElement)
{
    // Each mode against a signed or unsigned model: maSempre writes the element for an unsigned
    // model, maNunca leaves it out for a signed one, and the two "Somente" modes write it only
    // when the model's state matches.
    struct Caso
    {
        TModoAssinatura modo;
        bool assinada;
        bool escrita;
    } casos[] = {
        {maSempre, false, true},           {maNunca, true, false},
        {maSomenteAssinada, false, false}, {maSomenteAssinada, true, true},
        {maSomenteNaoAssinada, false, true}, {maSomenteNaoAssinada, true, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << "modo " << c.modo << " assinada " << c.assinada);
        TNFe n;
        vendaSimples(n);
        // A model counts as signed here when digest, signature value and certificate are filled
        // with Base64 text.
        if (c.assinada) {
            n.Signature.DigestValue = QStringLiteral("ZGlnZXN0");
            n.Signature.SignatureValue = QStringLiteral("YXNzaW5hdHVyYQ==");
            n.Signature.X509Certificate = QStringLiteral("Y2VydGlmaWNhZG8=");
        }
        TNFeXmlWriter w(&n);
        w.Opcoes()->ModoAssinatura = c.modo;
        const QString xml = gerar(w);
        EXPECT_EQ(xml.contains(QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")), c.escrita);
        // When written, the model's Signature.URI is set to "#NFe" plus the key, and the document
        // ends with the signature, "</NFe>" and a newline.
        if (c.escrita) {
            EXPECT_EQ(n.Signature.URI, QStringLiteral("#NFe") + w.ChaveAcesso);
            EXPECT_TRUE(xml.contains(QStringLiteral("<Reference URI=\"#NFe") + w.ChaveAcesso + QStringLiteral("\">")));
            EXPECT_TRUE(xml.endsWith(QStringLiteral("</Signature></NFe>\n")));
        }
    }
}

TEST_F(NFeXmlWriterTeste, AnNfceWithoutRecipientDataHasNoDest)
{
    // Only an NFC-e whose recipient has no document and whose state is not "EX" drops dest; an
    // NF-e keeps it even with no document.
    struct Caso
    {
        const char *nome;
        int modelo;
        const char *documento;
        const char *uf;
        bool comDest;
    } casos[] = {
        {"NFC-e anônima", 65, "", "SP", false},
        {"NFC-e com CPF", 65, "12345678909", "", true},
        {"NFC-e ao exterior", 65, "", "EX", true},
        {"NF-e sem documento", 55, "", "SP", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe n;
        nfceSemQrCode(n);
        n.ide.mod = c.modelo;
        n.dest.CNPJCPF = QString::fromLatin1(c.documento);
        n.dest.enderDest.UF = QString::fromLatin1(c.uf);
        TNFeXmlWriter w(&n);
        EXPECT_EQ(gerar(w).contains(QStringLiteral("<dest>")), c.comDest);
    }
}

TEST_F(NFeXmlWriterTeste, PaymentsAreOnePagFromLayout400AndOnePagEachBeforeOnlyForNfce)
{
    // From layout 4.00 an NFC-e has one pag with a detPag per payment, here 2. In 3.10 it has one
    // pag per payment and no detPag. A 3.10 NF-e and a 2.00 NFC-e have none.
    struct Caso
    {
        int modelo;
        double versao;
        int pag;
        int detPag;
    } casos[] = {{65, 4.00, 1, 2}, {65, 3.10, 2, 0}, {55, 3.10, 0, 0}, {65, 2.00, 0, 0}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << "modelo " << c.modelo << " versão " << c.versao);
        TNFe n;
        nfceSemQrCode(n);
        n.ide.mod = c.modelo;
        n.infNFe.versao = c.versao;
        TNFeXmlWriter w(&n);
        const QString xml = gerar(w);
        EXPECT_EQ(xml.count(QStringLiteral("<pag>")), c.pag);
        EXPECT_EQ(xml.count(QStringLiteral("<detPag>")), c.detPag);
        // Change is written once, after the payments, and only from 4.00.
        EXPECT_EQ(xml.contains(QStringLiteral("</detPag><vTroco>20.00</vTroco></pag>")), c.detPag > 0);
    }
}

} // namespace
