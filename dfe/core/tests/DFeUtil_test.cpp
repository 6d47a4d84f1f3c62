/*
 * Table-driven gtest cases pin down the DFe utility helpers that format, validate and extract data
 * from fiscal documents. Each case compares a helper's result with a literal expected value. The
 * tests share no state and can run in any order. Most of them loop over an array of anonymous
 * structs and stream the input into the failure message, so a failing row names itself. Only the
 * export registration and drawback test depends on the clock: it builds its inputs from the
 * current year through two local helpers.
 */
#include "dfe/core/DFeUtil.h"

#include "dfe/core/ERURoDFeException.h"
#include "tests/support/QtPrinters.h"

#include <QDate>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// The expected outputs show the number is trimmed, left-padded with zeros to nine digits and
// grouped in threes with dots. A ten-digit input keeps only its first nine digits, so "1234567890"
// gives "123.456.789" rather than a longer mask.
TEST(DFeUtil, NumberFormats)
{
    EXPECT_EQ(FormatarNumeroDocumentoFiscal(QStringLiteral("1")), QStringLiteral("000.000.001"));
    EXPECT_EQ(FormatarNumeroDocumentoFiscal(QStringLiteral(" 123456789 ")), QStringLiteral("123.456.789"));
    EXPECT_EQ(FormatarNumeroDocumentoFiscal(QStringLiteral("1234567890")), QStringLiteral("123.456.789"));

    // The first field says whether adjustment is asked for. With it, a purely numeric street
    // number is trimmed and zero-padded to three digits, while text such as "S/N" or "1A" comes
    // back unchanged. Without it, " 7 " is only trimmed to "7".
    const struct
    {
        bool ajustar;
        QString numero, esperado;
    } casos[] = {
        {true, QStringLiteral(" 7 "), QStringLiteral("007")}, {true, QStringLiteral("12"), QStringLiteral("012")},
        {true, QStringLiteral("123"), QStringLiteral("123")}, {true, QStringLiteral("S/N"), QStringLiteral("S/N")},
        {true, QStringLiteral("1A"), QStringLiteral("1A")},   {false, QStringLiteral(" 7 "), QStringLiteral("7")},
    };
    // The input is streamed into the failure message so a failing row can be told apart from the
    // others sharing the same expectation.
    for (const auto &c : casos)
        EXPECT_EQ(AjustarNumeroLogradouro(c.ajustar, c.numero), c.esperado) << c.numero.toStdString();
}

TEST(DFeUtil, StateCodesAndAbbreviations)
{
    // The rejected list probes the gaps between the accepted codes (10, 18, 20, 30, 34, 36, 40,
    // 44, 54, 92, 99), as well as zero and a three-digit value, so the validator cannot be a
    // simple range check.
    for (int c : {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 35, 41, 42, 43, 50, 51,
                  52, 53, 90, 91})
        EXPECT_TRUE(ValidarCodigoUF(c)) << c;
    for (int c : {0, 10, 18, 20, 30, 34, 36, 40, 44, 54, 92, 99, 355})
        EXPECT_FALSE(ValidarCodigoUF(c)) << c;

    // Two-letter abbreviations are accepted. The rejects cover empty text, one and three letters,
    // an unknown pair, and a '|' in either of the two places.
    for (const char *uf : {"AC", "SP", "TO", "DF", "EX"})
        EXPECT_TRUE(ValidarUF(QLatin1String(uf))) << uf;
    for (const char *uf : {"", "S", "XX", "SPX", "|S", "P|"})
        EXPECT_FALSE(ValidarUF(QLatin1String(uf))) << uf;
}

// The exception rows and their look-alikes show that listed codes are matched whole, not by their
// first six digits. For example, 2201919 is accepted while 2201911 is rejected even though it
// carries the digit the rule asks for. The last row also rejects six-digit, eight-digit, zero and
// negative codes.
TEST(DFeUtil, MunicipalityCodes)
{
    const struct
    {
        int codigo;
        bool valido;
    } casos[] = {
        {3550308, true},  {3304557, true},  {5300108, true},  {9999999, true},
        // Published without a valid check digit, yet real.
        {2201919, true},  {2202251, true},  {2201988, true},  {2611533, true},  {3117836, true},
        {3152131, true},  {4305871, true},  {5203939, true},  {5203962, true},
        // Same first six digits as an exception, with the digit the rule asks for.
        {2201911, false}, {2202257, false},
        {3550309, false}, // wrong check digit
        {3500006, false}, // "0000" in positions 3-6, right digit
        {9912340, false}, // no such state
        {355030, false},  {35503080, false}, {0, false}, {-3550308, false},
    };
    // The code is streamed on failure so the row that broke is visible among the many sharing one
    // expectation.
    for (const auto &c : casos)
        EXPECT_EQ(ValidarMunicipio(c.codigo), c.valido) << c.codigo;
}

// The result is three-valued: 1 for a code on the exception list, 0 for a code whose check digit
// is right, and -1 for everything else. A negative value of a listed code still gives -1.
TEST(DFeUtil, CountryCodes)
{
    EXPECT_EQ(ValidarCodigoPais(1058), 1);  // Brazil, on the exception list
    EXPECT_EQ(ValidarCodigoPais(132), 1);   // written "0132"
    EXPECT_EQ(ValidarCodigoPais(2267), 0);  // right check digit
    EXPECT_EQ(ValidarCodigoPais(1059), -1);
    EXPECT_EQ(ValidarCodigoPais(2268), -1);
    EXPECT_EQ(ValidarCodigoPais(-1058), -1);
}

// CNPJ accepts masked or space-padded text, and, per the third case, letters in place of digits.
// An empty string is rejected. CPF rejects 111.111.111-11 even though its check digits compute
// correctly, so repeated-digit numbers are refused on their own.
TEST(DFeUtil, TaxNumbers)
{
    EXPECT_TRUE(ValidarCNPJ(QStringLiteral("11.222.333/0001-81")));
    EXPECT_TRUE(ValidarCNPJ(QStringLiteral(" 11222333000181 ")));
    EXPECT_TRUE(ValidarCNPJ(QStringLiteral("12.ABC.345/01DE-35")));
    EXPECT_FALSE(ValidarCNPJ(QStringLiteral("11222333000182")));
    EXPECT_FALSE(ValidarCNPJ(QString()));
    EXPECT_TRUE(ValidarCPF(QStringLiteral("529.982.247-25")));
    EXPECT_FALSE(ValidarCPF(QStringLiteral("529.982.247-26")));
    EXPECT_FALSE(ValidarCPF(QStringLiteral("111.111.111-11")));

    // ISENTO is accepted for any state, even with surrounding spaces. The state abbreviation is
    // matched in either letter case, and dots masking the digits are ignored. An empty number is
    // rejected.
    EXPECT_TRUE(ValidarIE(QStringLiteral("ISENTO"), QStringLiteral("SP")));
    EXPECT_TRUE(ValidarIE(QStringLiteral(" ISENTO "), QStringLiteral("RJ")));
    EXPECT_TRUE(ValidarIE(QStringLiteral("110.042.490.114"), QStringLiteral("SP")));
    EXPECT_TRUE(ValidarIE(QStringLiteral("110042490114"), QStringLiteral("sp")));
    EXPECT_FALSE(ValidarIE(QStringLiteral("110.042.490.115"), QStringLiteral("SP")));
    EXPECT_FALSE(ValidarIE(QString(), QStringLiteral("SP")));
}

// Each row carries its validator as a function pointer, so one loop checks four routines and the
// failure message names the routine and the input.
TEST(DFeUtil, ShortCodes)
{
    const struct
    {
        const char *rotina;
        bool (*validar)(const QString &);
        const char *texto;
        bool valido;
    } casos[] = {
        {"SUFRAMA", ValidarSUFRAMA, "100000001", true},
        {"SUFRAMA", ValidarSUFRAMA, "200106027", true},
        {"SUFRAMA", ValidarSUFRAMA, "200106028", false},
        {"SUFRAMA", ValidarSUFRAMA, "20010602", false},
        // A mask inside the first nine characters: invalid, never an exception.
        {"SUFRAMA", ValidarSUFRAMA, "20.0106.02-7", false},
        {"AAMM", ValidarAAMM, "2403", true},
        {"AAMM", ValidarAAMM, "2412", true},
        {"AAMM", ValidarAAMM, "2400", false},
        {"AAMM", ValidarAAMM, "2413", false},
        {"AAMM", ValidarAAMM, "24a3", false},
        {"AAMM", ValidarAAMM, "240", false},
        {"NVE", ValidarNVE, "AA0001", true},
        {"NVE", ValidarNVE, "Zb9999", true},
        {"NVE", ValidarNVE, "A10001", false},
        {"NVE", ValidarNVE, "AA001", false},
        {"NVE", ValidarNVE, "AA00011", false},
        {"NVE", ValidarNVE, "AA00X1", false},
        {"RECOPI", ValidarRECOPI, "20120101000000000133", true},
        {"RECOPI", ValidarRECOPI, "2012.0101.0000.0000.0133", true},
        {"RECOPI", ValidarRECOPI, "20120101000000000134", false},
        {"RECOPI", ValidarRECOPI, "20120101000000000123", false},
        {"RECOPI", ValidarRECOPI, "2012010100000000013", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(c.validar(QLatin1String(c.texto)), c.valido) << c.rotina << " " << c.texto;
}

TEST(DFeUtil, ReferencedModelAndServiceList)
{
    // The outcomes show the referenced model depends on the layout version: model 2 is refused at
    // 3.1 but accepted at 4.0, and model 4 is refused at 4.0.
    EXPECT_TRUE(ValidarModeloNFRef(1, 2.0));
    EXPECT_FALSE(ValidarModeloNFRef(2, 3.1));
    EXPECT_TRUE(ValidarModeloNFRef(2, 4.0));
    EXPECT_FALSE(ValidarModeloNFRef(4, 4.0));

    // The accepted codes skip from 108 to 303 and from 1706 to 1708, so the list has holes: 109,
    // 301 and 1707 are rejected, as are zero and negatives.
    for (int c : {101, 108, 303, 304, 1706, 1708, 3901, 4001})
        EXPECT_TRUE(ValidarListaServicos(c)) << c;
    for (int c : {0, 1, 10, 109, 301, 1707, 4002, -101})
        EXPECT_FALSE(ValidarListaServicos(c)) << c;
}

// The two-digit year of an export registration or drawback act is checked
// against today's year, so the cases are built around it.
QString anoRelativo(int deslocamento)
{
    // The % 100 keeps the last two digits of the shifted year, and rightJustified pads a single
    // digit. A year ending in 05 with offset 0 gives 5, which becomes "05".
    return QString::number((QDate::currentDate().year() + deslocamento) % 100).rightJustified(2, QLatin1Char('0'));
}

// Check digit of the drawback act: modulus 11, weights 2 to 9 from the right.
QString comDigitoDrawback(const QString &oito)
{
    // oito[7 - i] walks from the last of the first eight digits leftward with weights 2 to 9. For
    // "00000001" the sum is 1*2 = 2 and the remainder is 2, so the digit is 11 - 2 = 9. Remainders
    // 0 and 1 give 0, which keeps the digit a single character.
    int soma = 0;
    for (int i = 0; i < 8; ++i)
        soma += oito[7 - i].digitValue() * (i + 2);
    const int r = soma % 11;
    return oito + QString::number(r <= 1 ? 0 : 11 - r);
}

TEST(DFeUtil, ExportRegistrationAndDrawbackFollowTheYear)
{
    // Empty text and twelve zeros are accepted outright. Otherwise the expectations describe
    // twelve digits whose first two lie within one year of the current year and whose last three
    // are not all zero. The year+2, trailing "000", eleven-digit and letter cases each break
    // exactly one of these rules.
    EXPECT_TRUE(ValidarNumeroRE(QString()));
    EXPECT_TRUE(ValidarNumeroRE(QStringLiteral("000000000000")));
    EXPECT_TRUE(ValidarNumeroRE(anoRelativo(0) + QStringLiteral("1234567001")));
    EXPECT_TRUE(ValidarNumeroRE(anoRelativo(-1) + QStringLiteral("1234567999")));
    EXPECT_TRUE(ValidarNumeroRE(anoRelativo(1) + QStringLiteral("1234567010")));
    EXPECT_FALSE(ValidarNumeroRE(anoRelativo(2) + QStringLiteral("1234567001")));
    EXPECT_FALSE(ValidarNumeroRE(anoRelativo(0) + QStringLiteral("1234567000")));
    EXPECT_FALSE(ValidarNumeroRE(anoRelativo(0) + QStringLiteral("123456701")));
    EXPECT_FALSE(ValidarNumeroRE(anoRelativo(0) + QStringLiteral("12345A7001")));

    // The act is the current year, six digits and its computed check digit: nine characters in
    // all. The cases show that years from two back to two ahead are accepted and three ahead is
    // not.
    const QString atual = comDigitoDrawback(anoRelativo(0) + QStringLiteral("123456"));
    EXPECT_TRUE(ValidarDrawback(atual));
    EXPECT_TRUE(ValidarDrawback(QStringLiteral("20") + atual));  // eleven digits lose the first two
    EXPECT_TRUE(ValidarDrawback(comDigitoDrawback(anoRelativo(-2) + QStringLiteral("000001"))));
    EXPECT_TRUE(ValidarDrawback(comDigitoDrawback(anoRelativo(2) + QStringLiteral("987654"))));
    EXPECT_FALSE(ValidarDrawback(comDigitoDrawback(anoRelativo(3) + QStringLiteral("123456"))));
    QString errado = atual;
    // Bumping the check digit by one modulo 10 always yields a different digit, so the check is
    // the only reason this case fails.
    errado[8] = QChar(u'0' + (atual[8].digitValue() + 1) % 10);
    EXPECT_FALSE(ValidarDrawback(errado));
    EXPECT_FALSE(ValidarDrawback(QStringLiteral("1") + atual));  // ten digits
}

TEST(DFeUtil, SignatureDetection)
{
    // The second case shows the element name is matched regardless of letter case.
    EXPECT_TRUE(ContemAssinatura(QStringLiteral("<NFe><Signature xmlns=\"x\"/></NFe>")));
    EXPECT_TRUE(ContemAssinatura(QStringLiteral("<NFe><SIGNATURE/></NFe>")));
    EXPECT_FALSE(ContemAssinatura(QStringLiteral("<NFe><infNFe/></NFe>")));
}

TEST(DFeUtil, ReferenceIdOfAnElement)
{
    // The outer nfeProc also carries an Id, so the cases show which one wins. A named element
    // yields its own Id, while an empty or absent name yields the first Id in the text. A found
    // element without Id gives an empty string.
    const QString xml = QStringLiteral(
        "<nfeProc versao=\"4.00\" Id=\"fora\"><NFe><infNFe versao=\"4.00\" Id=\"NFe3524\"><ide/></infNFe></NFe></nfeProc>");
    EXPECT_EQ(ExtrairURIReferencia(xml, QStringLiteral("infNFe")), QStringLiteral("NFe3524"));
    EXPECT_EQ(ExtrairURIReferencia(xml, QStringLiteral("infNFe"), QString()), QStringLiteral("NFe3524"));
    EXPECT_EQ(ExtrairURIReferencia(xml, QString()), QStringLiteral("fora"));
    EXPECT_EQ(ExtrairURIReferencia(xml, QStringLiteral("infEvento")), QStringLiteral("fora"));
    // A third argument replaces the attribute looked for, so the same search returns the version
    // instead of the Id.
    EXPECT_EQ(ExtrairURIReferencia(xml, QStringLiteral("infNFe"), QStringLiteral("versao")), QStringLiteral("4.00"));
    EXPECT_EQ(ExtrairURIReferencia(QStringLiteral("<NFe><infNFe versao=\"4.00\"/></NFe>"), QStringLiteral("infNFe")),
              QString());
    // Single quotes are not looked at: the value is whatever the next pair
    // of double quotes holds.
    EXPECT_EQ(ExtrairURIReferencia(QStringLiteral("<infNFe Id='x' versao=\"4.00\">"), QStringLiteral("infNFe")),
              QStringLiteral("4.00"));

    // Each malformed row pins the exact exception text. A row that does not throw is reported with
    // ADD_FAILURE instead of stopping the loop.
    const struct
    {
        QString xml;
        const char *mensagem;
    } erros[] = {
        {QStringLiteral("<infNFe Id='x'>"), "Não encontrei inicio do URI: aspas inicial"},
        {QStringLiteral("<infNFe Id='x' a=\"b>"), "Não encontrei inicio do URI: aspas final"},
    };
    for (const auto &e : erros) {
        try {
            ExtrairURIReferencia(e.xml, QStringLiteral("infNFe"));
            ADD_FAILURE() << "no exception for " << e.xml.toStdString();
        } catch (const ERURoDFeException &ex) {
            EXPECT_EQ(ex.message(), QString::fromUtf8(e.mensagem));
        }
    }
}

TEST(DFeUtil, SignatureTemplate)
{
    // The first call passes a reference Id and true, which yields "#" plus the Id as the URI and
    // an empty X509Certificate placeholder in KeyInfo.
    const QString sha1 = ModeloAssinaturaXml(QStringLiteral("NFe3524"), true, QString(), cmC14N_1_0, QString(), dgstSHA1);
    EXPECT_EQ(sha1,
              QStringLiteral(
                  "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                  "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
                  "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
                  "<Reference URI=\"#NFe3524\"><Transforms>"
                  "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
                  "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
                  "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\" />"
                  "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
                  "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>"));

    // An empty Id and false give an empty URI and an empty KeyInfo. The two Id fragments are
    // inserted verbatim after the namespace and after the SignatureValue tag name.
    const QString sha256 = ModeloAssinaturaXml(QString(), false, QStringLiteral(" Id=\"Ass1\""), cmC14N_EXCLUSIVE,
                                               QStringLiteral(" Id=\"Val1\""), dgstSHA256);
    EXPECT_EQ(sha256,
              QStringLiteral(
                  "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"Ass1\"><SignedInfo>"
                  "<CanonicalizationMethod Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\" />"
                  "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\" />"
                  "<Reference URI=\"\"><Transforms>"
                  "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
                  "<Transform Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\" />"
                  "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\" />"
                  "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue Id=\"Val1\"></SignatureValue>"
                  "<KeyInfo></KeyInfo></Signature>"));

    // For SHA-512 only the two algorithm URIs are checked, not the whole text.
    const QString sha512 = ModeloAssinaturaXml(QStringLiteral("x"), false, QString(), cmC14N_1_0, QString(), dgstSHA512);
    EXPECT_TRUE(sha512.contains(QLatin1String("Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512\"")));
    EXPECT_TRUE(sha512.contains(QLatin1String("Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha512\"")));
    // Any other digest signs as SHA-1.
    EXPECT_EQ(ModeloAssinaturaXml(QStringLiteral("x"), false, QString(), cmC14N_1_0, QString(), dgstMD5),
              ModeloAssinaturaXml(QStringLiteral("x"), false, QString(), cmC14N_1_0, QString(), dgstSHA1));

    // Well-formedness is checked apart from the exact text, reading each template to the end so
    // that any parse error shows up in hasError.
    for (const QString &t : {sha1, sha256, sha512}) {
        QXmlStreamReader leitor(t);
        while (!leitor.atEnd())
            leitor.readNext();
        EXPECT_FALSE(leitor.hasError()) << leitor.errorString().toStdString();
    }
}

TEST(DFeUtil, CutsOneDocumentOutOfALargerText)
{
    // The expectations show that the declaration is kept when present, and that the element's
    // prefix and attributes are dropped while the given namespace is declared on it. An absent
    // element, an empty element or one with a longer name yields an empty string.
    const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
    const QString declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    const struct
    {
        const char *nome;
        QString xml, esperado;
    } casos[] = {
        {"element with its namespace, declaration kept",
         declaracao + QStringLiteral("<nfeProc xmlns=\"") + ns + QStringLiteral("\" versao=\"4.00\"><NFe xmlns=\"") + ns
             + QStringLiteral("\"><infNFe Id=\"NFe1\">a</infNFe></NFe><protNFe/></nfeProc>"),
         declaracao + QStringLiteral("<NFe xmlns=\"") + ns + QStringLiteral("\"><infNFe Id=\"NFe1\">a</infNFe></NFe>")},
        {"prefixed element in a SOAP body gets the namespace",
         QStringLiteral("<soap:Body><ns2:NFe versao=\"4.00\"><infNFe>a</infNFe></ns2:NFe></soap:Body>"),
         QStringLiteral("<NFe xmlns=\"") + ns + QStringLiteral("\"><infNFe>a</infNFe></NFe>")},
        {"letter case ignored, attributes dropped",
         declaracao + QStringLiteral("<x><nfe versao=\"4.00\"><b/></nfe></x>"),
         declaracao + QStringLiteral("<NFe xmlns=\"") + ns + QStringLiteral("\"><b/></NFe>")},
        {"absent", declaracao + QStringLiteral("<x><CTe/></x>"), QString()},
        {"empty element", QStringLiteral("<x><NFe></NFe></x>"), QString()},
        {"a longer name is another element", QStringLiteral("<x><NFeX>a</NFeX></x>"), QString()},
    };
    // The case name is streamed on failure because several rows expect the same empty result.
    for (const auto &c : casos)
        EXPECT_EQ(ExtrairElementoDFe(c.xml, QStringLiteral("NFe"), ns), c.esperado) << c.nome;
}

TEST(DFeUtil, HashOfTheTechnicalResponsibleToken)
{
    // SHA-1 then Base64 of CSRT + key, computed apart from this program.
    EXPECT_EQ(CalcularHashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"),
                               QStringLiteral("41180678393592000146558900000006041028190697")),
              QStringLiteral("aWv6LeEM4X6u4+qBI2OYZ8grigw="));
    EXPECT_EQ(CalcularHashCSRT(QStringLiteral("ab"), QStringLiteral("c")), QStringLiteral("qZk+NkcGgWq6PiVxeFDCbJzQ2J0="));
}

} // namespace
