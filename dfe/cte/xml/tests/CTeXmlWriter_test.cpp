// The CT-e writer's frame (key, root, wrapper, signature, protocol), the
// identification, issuer and taker groups across layouts and models, the
// group writers still to be written, and the round trip through the reader.

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/FusoHorarioDFe.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/TCTeXmlReader.h"
#include "dfe/cte/tests/ApoioLeituraCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cte;
using cteescrita::preencherCTe;

namespace {

// Builds one writer over c, generates and returns the XML text; the writer also fills fields of c
// as it goes (infCte.Id, and ide.cCT when it is zero), which later checks read back from c. The
// default gaSeAssinado means a TCTe without a SignatureValue gets no Signature group.
QString gerar(TCTe &c, TGeracaoAssinatura assinatura = gaSeAssinado, QStringList *alertas = nullptr)
{
    TCTeXmlWriter w(&c);
    w.Opcoes()->GeracaoAssinatura = assinatura;
    w.GerarXml();
    // Alerts are copied only when a list is passed, and only after GerarXml has written and
    // checked every group.
    if (alertas)
        *alertas = w.ListaDeAlertas;
    return w.Document()->GetXml();
}

// The key as the layout defines it, with its own modulus-11 digit.
QString chaveEsperada(const TCTe &c, int cCT)
{
    // Joins 43 digits: 2 for cUF, 4 for yyMM of dhEmi, the CNPJ (14 digits in these fixtures), 2
    // for mod, 3 for serie, 9 for nCT, a fixed "1" and 8 for the code. The fixed "1" matches the
    // <tpEmis>1</tpEmis> of the default fixture, so this key only holds for fixtures left at that
    // emission type.
    const QString base = QStringLiteral("%1%2%3%4%5%6%7%8")
                             .arg(c.ide.cUF, 2, 10, QLatin1Char('0'))
                             .arg(c.ide.dhEmi.toString(QStringLiteral("yyMM")))
                             .arg(c.emit_.CNPJ)
                             .arg(c.ide.mod, 2, 10, QLatin1Char('0'))
                             .arg(c.ide.serie, 3, 10, QLatin1Char('0'))
                             .arg(c.ide.nCT, 9, 10, QLatin1Char('0'))
                             .arg(QStringLiteral("1"))
                             .arg(cCT, 8, 10, QLatin1Char('0'));
    // Weights run 2, 3, ..., 9 from the rightmost digit leftwards, then wrap back to 2 at the
    // tenth digit from the right.
    int soma = 0;
    int peso = 2;
    for (qsizetype i = base.size() - 1; i >= 0; --i) {
        soma += base[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // A remainder of 0 or 1 gives digit 0, any other gives 11 minus it; e.g. a sum of 105 leaves
    // 105 % 11 = 6, so the digit is 5.
    const int resto = soma % 11;
    return base + QString::number(resto < 2 ? 0 : 11 - resto);
}

// Returns the text between the first "<tag>" and the next "</tag>", markup of child elements
// included; a tag written with attributes is not found, and a missing opening or closing tag gives
// an empty string.
QString elemento(const QString &xml, const QString &tag)
{
    const qsizetype a = xml.indexOf(QLatin1Char('<') + tag + QLatin1Char('>'));
    const qsizetype b = xml.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), a);
    if (a < 0 || b < 0)
        return QString();
    // Skips "<", the tag and ">"; e.g. "<cDV>7</cDV>" has a = 0 and b = 6, so mid(5, 1) yields
    // "7".
    return xml.mid(a + tag.size() + 2, b - a - tag.size() - 2);
}

// The default fixture carries cCT 12345678, so the key is computed with it; cDV must equal the
// last character of Id, the check digit.
TEST(CTeXmlWriterFrame, IdIsTheKeyOfTheFieldsAndADrawnCodeLandsInCCT)
{
    TCTe c;
    preencherCTe(c);
    const QString xml = gerar(c);
    EXPECT_EQ(c.infCte.Id, QStringLiteral("CTe") + chaveEsperada(c, 12345678));
    EXPECT_TRUE(xml.contains(QStringLiteral("Id=\"") + c.infCte.Id + QLatin1Char('"')));
    EXPECT_EQ(elemento(xml, QStringLiteral("cDV")), c.infCte.Id.right(1));

    TCTe sorteado;
    preencherCTe(sorteado);
    // A zero cCT makes the writer draw a code from the numeric code generator.
    sorteado.ide.cCT = 0;
    // The swap returns the previous generator, which is put back right after; no ASSERT sits
    // between them, so the restore always runs and later tests draw codes normally.
    const auto anterior = kv::trocarGeradorCodigoNumerico([] { return 4711; });
    const QString xmlSorteado = gerar(sorteado);
    kv::trocarGeradorCodigoNumerico(anterior);
    const QString chave = ExtrairChaveAcesso(sorteado.infCte.Id);
    EXPECT_EQ(chave, chaveEsperada(sorteado, 4711));
    // In the 44-digit key the code starts at offset 35 (2+4+14+2+3+9+1 digits precede it) and is 8
    // digits long.
    EXPECT_EQ(elemento(xmlSorteado, QStringLiteral("cCT")), chave.mid(35, 8));
    // The drawn code is also stored back into the TCTe.
    EXPECT_EQ(sorteado.ide.cCT, 4711);
}

// Each row gives model, type, version, protocol number and whether SignatureValue is set, and
// expects the root start, the document element, whether versao sits on that element, and whether
// protCTe and Signature appear.
TEST(CTeXmlWriterFrame, RootWrapperAndSignatureByModelVersionAndProtocol)
{
    struct Caso
    {
        int mod;
        TtpCTe tpCTe;
        double versao;
        const char *nProt;
        bool assinado;
        const char *inicio; // the root's start, up to the first blank
        const char *documento;
        bool versaoNoDocumento;
        bool protocolo;
        bool assinatura;
    };
    // In these rows a non-empty nProt turns the root into a proc wrapper, a simplified or
    // substitute simplified type writes CTeSimp, model 64 writes GTVe and 67 writes CTeOS; the
    // 99/3.0 row is written as a plain CTe.
    const Caso casos[] = {
        {57, tcNormal, 4.0, "", false, "<CTe", "CTe", false, false, false},
        {57, tcSimplificado, 4.0, "", false, "<CTeSimp", "CTeSimp", false, false, false},
        {57, tcSubstSimplificado, 4.0, "135240000000001", true, "<cteSimpProc", "CTeSimp", false, true, true},
        {64, tcGTVe, 4.0, "", false, "<GTVe", "GTVe", true, false, false},
        {67, tcNormal, 4.0, "135240000000001", false, "<cteOSProc", "CTeOS", true, true, false},
        {99, tcNormal, 3.0, "", true, "<CTe", "CTe", false, false, true},
        {57, tcNormal, 4.0, "135240000000001", true, "<cteProc", "CTe", false, true, true},
    };
    for (const Caso &k : casos) {
        TCTe c;
        preencherCTe(c, k.mod, k.versao);
        c.ide.tpCTe = k.tpCTe;
        // The 67 row has a protocol but no SignatureValue: it still gets the wrapper and protCTe,
        // without Signature.
        c.protCTe.nProt = QLatin1StringView(k.nProt);
        c.protCTe.cStat = 100;
        c.protCTe.dhRecbto = QDateTime(QDate(2024, 3, 15), QTime(10, 21, 0));
        // Signed, or signed in part (an empty SignatureValue).
        c.Signature.DigestValue = QStringLiteral("ZGlnZXN0");
        c.Signature.X509Certificate = QStringLiteral("Y2VydA==");
        // Rows without SignatureValue keep DigestValue and X509Certificate, yet expect no
        // Signature element.
        if (k.assinado)
            c.Signature.SignatureValue = QStringLiteral("c2lnbg==");
        const QString xml = gerar(c);
        // The first 120 characters of the XML name the failing row in the test report.
        SCOPED_TRACE(xml.left(120).toStdString());
        // The blank after the start keeps "<CTe" from also matching "<CTeSimp".
        EXPECT_TRUE(xml.startsWith(QLatin1StringView(k.inicio) + QLatin1Char(' '))) << k.inicio;
        const QString documento = QLatin1StringView(k.documento);
        // The trailing blank again keeps a prefix such as CTe from matching CTeSimp; lowercase
        // proc roots never match.
        const qsizetype posDocumento = xml.indexOf(QLatin1Char('<') + documento + QLatin1Char(' '));
        ASSERT_GE(posDocumento, 0);
        // Only the document's own start tag, up to its '>', is searched for versao, so the
        // wrapper's attribute does not count.
        const QString inicioDocumento = xml.mid(posDocumento, xml.indexOf(QLatin1Char('>'), posDocumento) - posDocumento);
        EXPECT_EQ(inicioDocumento.contains(QStringLiteral("versao=")), k.versaoNoDocumento) << inicioDocumento.toStdString();
        EXPECT_EQ(xml.contains(QStringLiteral("<protCTe")), k.protocolo);
        EXPECT_EQ(xml.contains(QStringLiteral("<Signature")), k.assinatura);
        if (k.protocolo)
            EXPECT_TRUE(xml.contains(QStringLiteral("</") + documento + QStringLiteral("><protCTe")));
        if (k.assinatura)
            EXPECT_TRUE(xml.contains(QStringLiteral("<Reference URI=\"#") + c.infCte.Id + QLatin1Char('"')));
    }
}

// 3.5 is written as the 2.0 rows of the next test are: forPag, toma03 and dhEmi without offset,
// while versao keeps two decimals as "3.50".
TEST(CTeXmlWriterFrame, VersionOutsideTheThreeIsWrittenByTheOldestRules)
{
    TCTe c;
    preencherCTe(c, 57, 3.5);
    const QString xml = gerar(c);
    EXPECT_TRUE(xml.contains(QStringLiteral("<forPag>1</forPag>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<toma03>")));
    EXPECT_EQ(elemento(xml, QStringLiteral("dhEmi")), QStringLiteral("2024-03-15T10:20:30"));
    EXPECT_TRUE(xml.contains(QStringLiteral("versao=\"3.50\"")));
}

TEST(CTeXmlWriterFrame, QrCodeGoesIntoCdataUntouched)
{
    TCTe c;
    preencherCTe(c);
    c.infCTeSupl.qrCodCTe =
        QStringLiteral("https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode?chCTe=35240311222333000181570010000001231123456785&tpAmb=2");
    const QString xml = gerar(c);
    // The QR code is wrapped in CDATA unchanged, so characters such as "&" are not escaped.
    EXPECT_TRUE(xml.contains(QStringLiteral("<infCTeSupl><qrCodCTe><![CDATA[") + c.infCTeSupl.qrCodCTe +
                             QStringLiteral("]]></qrCodCTe></infCTeSupl>")));
}

// ---------------------------------------------------------------- identification, issuer, taker

TEST(CTeXmlWriterIde, LayoutsDifferInPaymentReferenceDateAndTaker)
{
    struct Caso
    {
        double versao;
        const char *dhEmi;
        const char *toma3;
    };
    // 2.0 writes forPag, refCTE, toma03 and dhEmi without offset; 3.0 and 4.0 write the -03:00
    // offset, toma3 and indIEToma.
    const Caso casos[] = {
        {2.0, "2024-03-15T10:20:30", "<toma03><toma>3</toma></toma03>"},
        {3.0, "2024-03-15T10:20:30-03:00", "<toma3><toma>3</toma></toma3>"},
        {4.0, "2024-03-15T10:20:30-03:00", "<toma3><toma>3</toma></toma3>"},
    };
    for (const Caso &k : casos) {
        TCTe c;
        preencherCTe(c, 57, k.versao);
        // refCTE is given with its "CTe" prefix; only 2.0 writes it, and then as the bare 44
        // digits.
        c.ide.refCTE = QStringLiteral("CTe35240311222333000181570010000001231123456785");
        const QString xml = gerar(c);
        const bool v200 = k.versao == 2.0;
        EXPECT_EQ(xml.contains(QStringLiteral("<forPag>1</forPag>")), v200) << k.versao;
        EXPECT_EQ(xml.contains(QStringLiteral("<refCTE>35240311222333000181570010000001231123456785</refCTE>")), v200);
        EXPECT_EQ(elemento(xml, QStringLiteral("dhEmi")), QLatin1StringView(k.dhEmi));
        EXPECT_TRUE(xml.contains(QLatin1StringView(k.toma3))) << xml.toStdString();
        EXPECT_EQ(xml.contains(QStringLiteral("<indIEToma>1</indIEToma>")), !v200);
    }
}

TEST(CTeXmlWriterIde, IdentificationOfACTeIsWrittenInLayoutOrder)
{
    TCTe c;
    preencherCTe(c);
    // Checks the exact element order of ide and emit for the default fixture (model 57, 4.0); cDV
    // comes from the computed Id rather than being spelled out.
    const QString xml = gerar(c);
    EXPECT_EQ(QStringLiteral("<ide>") + elemento(xml, QStringLiteral("ide")) + QStringLiteral("</ide>"),
              QStringLiteral("<ide><cUF>35</cUF><cCT>12345678</cCT><CFOP>6353</CFOP>"
                             "<natOp>PRESTACAO DE SERVICO DE TRANSPORTE</natOp><mod>57</mod><serie>1</serie>"
                             "<nCT>123</nCT><dhEmi>2024-03-15T10:20:30-03:00</dhEmi><tpImp>1</tpImp>"
                             "<tpEmis>1</tpEmis><cDV>") +
                  c.infCte.Id.right(1) +
                  QStringLiteral("</cDV><tpAmb>2</tpAmb><tpCTe>0</tpCTe><procEmi>0</procEmi>"
                                 "<verProc>Kelvora 1.0</verProc><cMunEnv>3550308</cMunEnv>"
                                 "<xMunEnv>SAO PAULO</xMunEnv><UFEnv>SP</UFEnv><modal>01</modal><tpServ>0</tpServ>"
                                 "<cMunIni>3550308</cMunIni><xMunIni>SAO PAULO</xMunIni><UFIni>SP</UFIni>"
                                 "<cMunFim>3304557</cMunFim><xMunFim>RIO DE JANEIRO</xMunFim><UFFim>RJ</UFFim>"
                                 "<retira>1</retira><indIEToma>1</indIEToma><toma3><toma>3</toma></toma3></ide>"));
    EXPECT_EQ(QStringLiteral("<emit>") + elemento(xml, QStringLiteral("emit")) + QStringLiteral("</emit>"),
              QStringLiteral("<emit><CNPJ>11222333000181</CNPJ><IE>111222333119</IE>"
                             "<xNome>TRANSPORTADORA TESTE LTDA</xNome><enderEmit><xLgr>RUA DAS FLORES</xLgr>"
                             "<nro>100</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun>"
                             "<CEP>01001000</CEP><UF>SP</UF></enderEmit><CRT>3</CRT></emit>"));
}

TEST(CTeXmlWriterIde, TakerGroupsByModel)
{
    // A third-party taker with a name: toma4 (tomaTerceiro for the GTV-e)
    // and no toma3.
    for (int mod : {57, 64}) {
        TCTe c;
        preencherCTe(c, mod);
        if (mod == 64)
            c.ide.tpCTe = tcGTVe;
        // Both models get departure and arrival times; only the GTV-e writes dhChegadaDest, here
        // one hour after dhEmi.
        c.ide.dhSaidaOrig = c.ide.dhEmi;
        c.ide.dhChegadaDest = c.ide.dhEmi.addSecs(3600);
        TToma4 &t = c.ide.toma4;
        t.toma = tmOutros;
        t.CNPJCPF = QStringLiteral("22333444000172");
        t.IE = QStringLiteral("ISENTO");
        t.xNome = QStringLiteral("TOMADORA");
        t.enderToma.xLgr = QStringLiteral("RUA B");
        t.enderToma.nro = QStringLiteral("7");
        t.enderToma.xBairro = QStringLiteral("MOOCA");
        t.enderToma.cMun = 3550308;
        t.enderToma.xMun = QStringLiteral("SAO PAULO");
        // CEP 3101000 is written padded to eight digits as 03101000; cPais left unset is written
        // as 1058.
        t.enderToma.CEP = 3101000;
        t.enderToma.UF = QStringLiteral("SP");
        const QString xml = gerar(c);
        const QString grupo = mod == 57 ? QStringLiteral("toma4") : QStringLiteral("tomaTerceiro");
        EXPECT_EQ(elemento(xml, grupo),
                  QStringLiteral("<toma>4</toma><CNPJ>22333444000172</CNPJ><IE>ISENTO</IE><xNome>TOMADORA</xNome>"
                                 "<enderToma><xLgr>RUA B</xLgr><nro>7</nro><xBairro>MOOCA</xBairro>"
                                 "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><CEP>03101000</CEP><UF>SP</UF>"
                                 "<cPais>1058</cPais></enderToma>"));
        // The filled-in country is also stored back into the TCTe.
        EXPECT_EQ(c.ide.toma4.enderToma.cPais, 1058);
        EXPECT_FALSE(xml.contains(QStringLiteral("<toma3>")));
        // In this fixture CRT, procEmi and cMunIni appear only for model 57.
        EXPECT_EQ(xml.contains(QStringLiteral("<CRT>")), mod == 57);
        EXPECT_EQ(xml.contains(QStringLiteral("<procEmi>")), mod == 57);
        EXPECT_EQ(xml.contains(QStringLiteral("<cMunIni>")), mod == 57);
        EXPECT_EQ(elemento(xml, QStringLiteral("dhChegadaDest")),
                  mod == 64 ? QStringLiteral("2024-03-15T11:20:30-03:00") : QString());
    }

    // A GTV-e whose third party has only an IE keeps its toma, named so.
    TCTe g;
    preencherCTe(g, 64);
    g.ide.tpCTe = tcGTVe;
    // Only the IE of toma4 is set, with no name: the GTV-e then writes its toma group, still named
    // toma, before tomaTerceiro.
    g.ide.toma4.IE = QStringLiteral("116593234118");
    const QString xml = gerar(g);
    EXPECT_TRUE(xml.contains(QStringLiteral("<toma><toma>3</toma></toma><tomaTerceiro>")));
}

TEST(CTeXmlWriterIde, ServiceOrderWritesItsIndicatorRouteAndOptionalPlaces)
{
    TCTe c;
    preencherCTe(c, 67);
    // A service of the CT-e OS's own (0 is a cargo CT-e's and is alerted).
    c.ide.tpServ = tsTranspPessoas;
    c.ide.indIEToma = ie9;
    c.ide.cMunIni = 1234567; // no such city: the CT-e OS does not check it
    // With xMunIni cleared, no xMunIni is written and UFIni follows cMunIni directly.
    c.ide.xMunIni.clear();
    // Eleven route states are all written, one past the maximum of 10, and produce exactly one
    // alert.
    for (int i = 0; i < 11; ++i)
        c.ide.infPercurso.New()->UFPer = QStringLiteral("MG");
    QStringList alertas;
    const QString xml = gerar(c, gaSeAssinado, &alertas);
    EXPECT_TRUE(xml.contains(QStringLiteral("<tpServ>6</tpServ><indIEToma>9</indIEToma><cMunIni>1234567</cMunIni>"
                                            "<UFIni>SP</UFIni>")));
    EXPECT_EQ(xml.count(QStringLiteral("<infPercurso><UFPer>MG</UFPer></infPercurso>")), 11);
    // Model 67 writes neither retira nor toma3.
    EXPECT_FALSE(xml.contains(QStringLiteral("<retira>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("<toma3>")));
    EXPECT_EQ(alertas, QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:#023/infPercurso() - Número de ocorrências maior "
                                                  "que o máximo permitido - Máximo 10.")});
}

TEST(CTeXmlWriterIde, ContingencyFieldsOnlyForEmissionTypeFive)
{
    // Every type gets dhCont and xJust, but only teFSDA writes them; dhCont carries the -03:00
    // offset in 4.0 and none in 2.0.
    for (TRURoTipoEmissao tipo : {teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCSP}) {
        for (double versao : {2.0, 4.0}) {
            TCTe c;
            preencherCTe(c, 57, versao);
            c.ide.tpEmis = tipo;
            c.ide.dhCont = QDateTime(QDate(2024, 3, 15), QTime(9, 0, 0));
            c.ide.xJust = QStringLiteral("SERVICO DA SEFAZ FORA DO AR");
            const QString xml = gerar(c);
            const bool cinco = tipo == teFSDA;
            EXPECT_EQ(elemento(xml, QStringLiteral("dhCont")),
                      !cinco ? QString()
                             : versao == 2.0 ? QStringLiteral("2024-03-15T09:00:00")
                                             : QStringLiteral("2024-03-15T09:00:00-03:00"))
                << tipo;
            EXPECT_EQ(xml.contains(QStringLiteral("<xJust>SERVICO DA SEFAZ FORA DO AR</xJust>")), cinco);
        }
    }
}

TEST(CTeXmlWriterIde, SimplifiedTakerInHomologationAndForeignOrUnsetCountries)
{
    struct Caso
    {
        TRURoTipoAmbiente ambiente;
        int cPais;
        const char *esperado;
    };
    // In homologation the name is replaced by a fixed text; cPais 0 is written as 1058; cPais 1600
    // gives a CNPJ of zeros, cMun 9999999, xMun EXTERIOR and UF EX, keeping the CEP.
    const Caso casos[] = {
        {taHomologacao, 1058,
         "<toma>3</toma><indIEToma>9</indIEToma><CPF>12345678909</CPF>"
         "<xNome>CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome><enderToma><xLgr>RUA C</xLgr>"
         "<nro>1</nro><xBairro>CENTRO</xBairro><cMun>3304557</cMun><xMun>RIO DE JANEIRO</xMun><CEP>20000000</CEP>"
         "<UF>RJ</UF><cPais>1058</cPais></enderToma>"},
        {taProducao, 0,
         "<toma>3</toma><indIEToma>9</indIEToma><CPF>12345678909</CPF><xNome>JOSE DA SILVA</xNome><enderToma>"
         "<xLgr>RUA C</xLgr><nro>1</nro><xBairro>CENTRO</xBairro><cMun>3304557</cMun><xMun>RIO DE JANEIRO</xMun>"
         "<CEP>20000000</CEP><UF>RJ</UF><cPais>1058</cPais></enderToma>"},
        {taProducao, 1600,
         "<toma>3</toma><indIEToma>9</indIEToma><CNPJ>00000000000000</CNPJ><xNome>JOSE DA SILVA</xNome><enderToma>"
         "<xLgr>RUA C</xLgr><nro>1</nro><xBairro>CENTRO</xBairro><cMun>9999999</cMun><xMun>EXTERIOR</xMun>"
         "<CEP>20000000</CEP><UF>EX</UF><cPais>1600</cPais></enderToma>"},
    };
    for (const Caso &k : casos) {
        TCTe c;
        preencherCTe(c);
        c.ide.tpCTe = tcSimplificado;
        c.ide.tpAmb = k.ambiente;
        TToma &t = c.toma;
        t.toma = tmDestinatario;
        t.indIEToma = ie9;
        // The punctuated number is written as <CPF>12345678909</CPF> in the first two rows, its
        // punctuation stripped.
        t.CNPJCPF = QStringLiteral("123.456.789-09");
        t.xNome = QStringLiteral("JOSE DA SILVA");
        t.enderToma.xLgr = QStringLiteral("RUA C");
        t.enderToma.nro = QStringLiteral("1");
        t.enderToma.xBairro = QStringLiteral("CENTRO");
        t.enderToma.cMun = 3304557;
        t.enderToma.xMun = QStringLiteral("RIO DE JANEIRO");
        t.enderToma.CEP = 20000000;
        t.enderToma.UF = QStringLiteral("RJ");
        t.enderToma.cPais = k.cPais;
        const QString xml = gerar(c);
        EXPECT_TRUE(xml.contains(QStringLiteral("<toma>") + QLatin1StringView(k.esperado) + QStringLiteral("</toma>")))
            << xml.toStdString();
        // Only the states of the route, in the simplified CT-e's ide.
        EXPECT_TRUE(xml.contains(QStringLiteral("<tpServ>0</tpServ><UFIni>SP</UFIni><UFFim>RJ</UFFim><retira>1</retira>")));
    }
}

TEST(CTeXmlWriterIde, UnsetRegimeIn400IsAnEmptyElementWithOneAlert)
{
    TCTe c;
    preencherCTe(c);
    // In 4.00 an unset regime still writes an empty CRT and one alert; the 3.0 fixture below omits
    // CRT and alerts nothing.
    c.emit_.CRT = crtNenhum;
    QStringList alertas;
    const QString xml = gerar(c, gaSeAssinado, &alertas);
    EXPECT_TRUE(xml.contains(QStringLiteral("</enderEmit><CRT></CRT></emit>")));
    EXPECT_EQ(alertas, QStringList{QStringLiteral(
                           "TAG:%TAGNIVEL% ID:#103/CRT(Código do Regime Tributário) - Nenhum valor informado.")});

    TCTe antigo;
    preencherCTe(antigo, 57, 3.0);
    antigo.emit_.CRT = crtNenhum;
    QStringList alertasAntigo;
    EXPECT_FALSE(gerar(antigo, gaSeAssinado, &alertasAntigo).contains(QStringLiteral("<CRT")));
    EXPECT_TRUE(alertasAntigo.isEmpty()) << alertasAntigo.join(QLatin1Char('\n')).toStdString();
}

TEST(CTeXmlWriterIde, InvalidContentIsAlertedAndWrittenAllTheSame)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TCTe &)> estragar;
        const char *escrito;
        const char *alerta;
    };
    // Each case spoils one field; the writer writes the bad value as given (cMun 1 padded to
    // 0000001) and adds a "Conteúdo inválido" alert with that field's ID.
    const Caso casos[] = {
        {"cUF", [](TCTe &c) { c.ide.cUF = 99; }, "<cUF>99</cUF>", "ID:#005/cUF(Código IBGE da UF)"},
        {"cMunEnv", [](TCTe &c) { c.ide.cMunEnv = 3599999; }, "<cMunEnv>3599999</cMunEnv>",
         "ID:#022/cMunEnv(Código do Município onde o CT-e está sendo emitido)"},
        {"UFFim", [](TCTe &c) { c.ide.UFFim = QStringLiteral("XX"); }, "<UFFim>XX</UFFim>", "ID:#033/UFFim(Sigla da UF)"},
        {"refCTE", [](TCTe &c) {
             // refCTE is only written in 2.0, so the version is lowered; this key differs from the
             // accepted one of the layout test only in its last digit, as this CNPJ differs from
             // the fixture's.
             c.infCte.versao = 2.0;
             c.ide.refCTE = QStringLiteral("CTe35240311222333000181570010000001231123456780");
         },
         "<refCTE>35240311222333000181570010000001231123456780</refCTE>",
         "ID:#021/refCTE(Chave de acesso do CT-e referenciado)"},
        {"CNPJ", [](TCTe &c) { c.emit_.CNPJ = QStringLiteral("11222333000180"); }, "<CNPJ>11222333000180</CNPJ>",
         "ID:#098/CNPJ(CNPJ(MF))"},
        {"enderEmit", [](TCTe &c) { c.emit_.enderEmit.cMun = 1; }, "<cMun>0000001</cMun>",
         "ID:C09/cMun(Código IBGE do município)"},
    };
    for (const Caso &k : casos) {
        TCTe c;
        preencherCTe(c);
        k.estragar(c);
        QStringList alertas;
        const QString xml = gerar(c, gaSeAssinado, &alertas);
        EXPECT_TRUE(xml.contains(QLatin1StringView(k.escrito))) << k.nome;
        EXPECT_TRUE(alertas.contains(QStringLiteral("TAG:%TAGNIVEL% ") + QString::fromUtf8(k.alerta) +
                                     QStringLiteral(" - Conteúdo inválido.")))
            << k.nome << ": " << alertas.join(QLatin1Char('\n')).toStdString();
    }

    // With the registrations checked, a wrong IE of the issuer is alerted.
    TCTe c;
    preencherCTe(c);
    c.emit_.IE = QStringLiteral("111.222.333.110");
    TCTeXmlWriter w(&c);
    // ConferirInscricoes makes the writer check the issuer's IE, which here differs from the
    // fixture's 111222333119.
    w.Opcoes()->ConferirInscricoes = true;
    w.GerarXml();
    EXPECT_TRUE(w.ListaDeAlertas.contains(
        QStringLiteral("TAG:%TAGNIVEL% ID:#099/IE(Inscrição Estadual) - Conteúdo inválido.")))
        << w.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
}

TEST(CTeXmlWriterIde, AddressHelpersAndRegistrations)
{
    TCTe c;
    preencherCTe(c);
    TCTeXmlWriter w(&c);

    struct CasoIE
    {
        const char *ie;
        const char *esperado; // empty: no element
    };
    // "ISENTO" is kept, punctuation is stripped from a number, and both an empty IE and "ISENTA"
    // give no node.
    const CasoIE ies[] = {{"ISENTO", "<IE>ISENTO</IE>"}, {"116.593.234-118", "<IE>116593234118</IE>"}, {"", ""},
                          {"ISENTA", ""}};
    for (const CasoIE &k : ies) {
        TRURoXmlNodePtr no = w.GerarIE(QLatin1StringView(k.ie), QStringLiteral("SP"));
        QString texto;
        if (no) {
            TRURoXmlDocument d;
            // The node is moved into a document only to render it as text.
            d.SetRoot(std::move(no));
            texto = d.GetXml();
            // Drops the XML declaration, everything up to "?>", leaving the element alone.
            texto = texto.mid(texto.indexOf(QStringLiteral("?>")) + 2).trimmed();
        }
        EXPECT_EQ(texto, QLatin1StringView(k.esperado)) << k.ie;
    }

    int cMun = 0;
    QString xMun;
    QString uf;
    // Country 0 turns any city into 9999999, EXTERIOR and EX.
    w.AjustarMunicipio(3550308, QStringLiteral("SAO PAULO"), QStringLiteral("SP"), 0, cMun, xMun, uf);
    EXPECT_EQ(cMun, 9999999);
    EXPECT_EQ(xMun, QStringLiteral("EXTERIOR"));
    EXPECT_EQ(uf, QStringLiteral("EX"));

    // With normalisation on, a missing code is looked up from name and UF, and a missing name and
    // UF are filled from the code.
    w.Opcoes()->NormatizarMunicipios = true;
    w.AjustarMunicipio(0, QStringLiteral("Campinas"), QStringLiteral("SP"), 1058, cMun, xMun, uf);
    EXPECT_EQ(cMun, 3509502);
    w.AjustarMunicipio(3304557, QString(), QString(), 1058, cMun, xMun, uf);
    // The looked-up name is compared uppercased, since its case comes from the lookup.
    EXPECT_EQ(xMun.toUpper(), QStringLiteral("RIO DE JANEIRO"));
    EXPECT_EQ(uf, QStringLiteral("RJ"));
}

// ---------------------------------------------------------------- groups still to come

TEST(CTeXmlWriterGrupos, WritersOfGroupsNotYetBuiltAreListed)
{
    // Each writer is asked on the richest fixture of its model; the list
    // shrinks as the groups are written, and ends empty.
    struct Grupo
    {
        const char *nome;
        const char *fixture;
        std::function<bool(TCTeXmlWriter &)> escreve;
    };
    // Adapts a writer returning one node: the group counts as written when the node is not null.
    const auto um = [](TRURoXmlNodePtr (TCTeXmlWriter::*f)()) {
        return [f](TCTeXmlWriter &w) { return (w.*f)() != nullptr; };
    };
    // Adapts a writer returning a list: the group counts as written when the list is not empty.
    const auto lista = [](std::vector<TRURoXmlNodePtr> (TCTeXmlWriter::*f)()) {
        return [f](TCTeXmlWriter &w) { return !(w.*f)().empty(); };
    };
    const Grupo grupos[] = {
        {"GerarCompl", "cte-normal-rodoviario.xml", um(&TCTeXmlWriter::GerarCompl)},
        {"GerarRem", "cte-normal-rodoviario.xml", um(&TCTeXmlWriter::GerarRem)},
        {"GerarExped", "cte-normal-rodoviario.xml", um(&TCTeXmlWriter::GerarExped)},
        {"GerarReceb", "cte-normal-rodoviario.xml", um(&TCTeXmlWriter::GerarReceb)},
        {"GerarDest", "cte-normal-rodoviario.xml", um(&TCTeXmlWriter::GerarDest)},
        {"GerarVPrest", "cte-normal-rodoviario.xml", um(&TCTeXmlWriter::GerarVPrest)},
        {"GerarImp", "cte-normal-rodoviario.xml", um(&TCTeXmlWriter::GerarImp)},
        {"GerarInfCTeNorm", "cte-normal-rodoviario.xml", um(&TCTeXmlWriter::GerarInfCTeNorm)},
        {"GerarAutXML", "cte-normal-rodoviario.xml", lista(&TCTeXmlWriter::GerarAutXML)},
        {"GerarInfRespTec", "cte-normal-rodoviario.xml", um(&TCTeXmlWriter::GerarInfRespTec)},
        {"GerarInfCteCompLista", "cte-complemento.xml", lista(&TCTeXmlWriter::GerarInfCteCompLista)},
        {"GerarOrigem", "gtve.xml", um(&TCTeXmlWriter::GerarOrigem)},
        {"GerarDestino", "gtve.xml", um(&TCTeXmlWriter::GerarDestino)},
        {"GerarDetGTV", "gtve.xml", um(&TCTeXmlWriter::GerarDetGTV)},
        // The fixture has no payment and is no substitute: both are given one.
        {"GerarPgtoVinc", "ctesimp.xml",
         [](TCTeXmlWriter &w) {
             // A payment entry is added first, since the fixture has none.
             w.CTe->pgtoVinc.pgto.New();
             return w.GerarPgtoVinc() != nullptr;
         }},
        {"GerarInfCarga", "ctesimp.xml", um(&TCTeXmlWriter::GerarInfCarga)},
        {"GerarDet", "ctesimp.xml", lista(&TCTeXmlWriter::GerarDet)},
        {"GerarInfModal", "ctesimp.xml", um(&TCTeXmlWriter::GerarInfModal)},
        {"GerarCobr", "ctesimp.xml", um(&TCTeXmlWriter::GerarCobr)},
        {"GerarInfCteSub", "ctesimp.xml",
         [](TCTeXmlWriter &w) {
             // The type is switched to substitute simplified before the call.
             w.CTe->ide.tpCTe = tcSubstSimplificado;
             return w.GerarInfCteSub() != nullptr;
         }},
        {"GerarTotal", "ctesimp.xml", um(&TCTeXmlWriter::GerarTotal)},
    };
    QStringList vazios;
    for (const Grupo &g : grupos) {
        TCTe c;
        TCTeXmlReader leitor(&c);
        // Each group reads its fixture into a fresh TCTe; a fixture that fails to read stops the
        // test.
        leitor.Arquivo = cteleitura::lerFixture(QLatin1StringView(g.fixture));
        ASSERT_TRUE(leitor.LerXml()) << g.fixture;
        TCTeXmlWriter w(&c);
        // A full GerarXml runs first, then the group writer is called again directly on the same
        // writer.
        w.GerarXml();
        if (!g.escreve(w))
            vazios << QLatin1StringView(g.nome);
    }
    // Names are gathered instead of failing at once, so one run lists every group still unwritten.
    EXPECT_EQ(vazios, QStringList{});
}

// ---------------------------------------------------------------- round trip

TEST(CTeXmlWriterIdaEVolta, WrittenFixturesReadBackAndWriteTheSameText)
{
    std::vector<std::function<void(TCTe &)>> fixtures;
    // Builds six fixtures, models 57, 64 and 67 each in 3.0 and 4.0, followed by one FSDA fixture
    // with a protocol; the index i streamed on failure follows that order.
    for (int mod : {57, 64, 67})
        for (double versao : {3.0, 4.0})
            fixtures.push_back([mod, versao](TCTe &c) {
                preencherCTe(c, mod, versao);
                if (mod == 64)
                    c.ide.tpCTe = tcGTVe;
                if (mod == 67) {
                    // Model 67 is given a named taker and one route state.
                    c.toma.xNome = QStringLiteral("TOMADORA OS");
                    c.toma.CNPJCPF = QStringLiteral("22333444000172");
                    c.toma.enderToma.xLgr = QStringLiteral("RUA D");
                    c.toma.enderToma.nro = QStringLiteral("9");
                    c.toma.enderToma.xBairro = QStringLiteral("CENTRO");
                    c.toma.enderToma.cMun = 3550308;
                    c.toma.enderToma.xMun = QStringLiteral("SAO PAULO");
                    c.toma.enderToma.CEP = 1001000;
                    c.toma.enderToma.UF = QStringLiteral("SP");
                    c.ide.infPercurso.New()->UFPer = QStringLiteral("MG");
                }
            });
    fixtures.push_back([](TCTe &c) {
        preencherCTe(c);
        c.ide.tpEmis = teFSDA;
        c.ide.dhCont = c.ide.dhEmi;
        c.ide.xJust = QStringLiteral("SERVICO DA SEFAZ FORA DO AR");
        c.ide.toma4.xNome = QStringLiteral("TOMADORA");
        c.ide.toma4.IE = QStringLiteral("ISENTO");
        c.ide.toma4.toma = tmOutros;
        c.ide.toma4.CNPJCPF = QStringLiteral("22333444000172");
        // This fixture also fills the government purchase group with a reducer of 10.5.
        c.ide.gCompraGov.pRedutor = 10.5;
        c.ide.gCompraGov.tpEnteGov = teg1;
        c.ide.gCompraGov.tpOperGov = tog1;
        c.protCTe.nProt = QStringLiteral("135240000000001");
        // The protocol names the document's own key (emission type 5 in it).
        c.protCTe.chCTe = QStringLiteral("35240311222333000181570010000001235123456788");
        c.protCTe.cStat = 100;
        c.protCTe.xMotivo = QStringLiteral("Autorizado o uso do CT-e");
        c.protCTe.dhRecbto = c.ide.dhEmi;
    });
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        TCTe original;
        fixtures[i](original);
        const QString xml = gerar(original);
        TCTe lido;
        TCTeXmlReader leitor(&lido);
        leitor.Arquivo = xml;
        ASSERT_TRUE(leitor.LerXml()) << i;
        // The XML written from the read-back TCTe must equal the first text exactly, so any field
        // the reader loses or the writer renders differently shows up here.
        EXPECT_EQ(gerar(lido), xml) << i;
    }
}

} // namespace
