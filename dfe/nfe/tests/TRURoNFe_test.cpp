// The rules of the NF-e component: answer codes, services by layout, the
// contingency authorities, schema names, the contingency key and the NFC-e
// QR code.

#include "ApoioComponenteNFe.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "tests/support/QtPrinters.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// The service table the component tests read, one INI section per model, state or contingency
// authority and suffix. SP's NFC-e section has a version 2.00 QR base that already ends in "?p=",
// plus the query page. PR has only the unversioned QR base and no query page. RJ's 2.00 base lacks
// "?p=", and its unversioned base already carries a query.
const QString tabelaTeste = QStringLiteral(R"INI(
[NFe_SP_H]
NfeStatusServico_4.00=https://sp.local/status
[NFe_SVC-AN_H]
NfeStatusServico_4.00=https://svcan.local/status
[NFe_SVC-RS_H]
NfeStatusServico_4.00=https://svcrs.local/status
[NFCe_SP_P]
URL-QRCode=https://sp.local/qrcode
URL-QRCode_2.00=https://sp.local/qrcode?p=
URL-ConsultaNFCe=https://sp.local/consulta
[NFCe_PR_P]
URL-QRCode=https://pr.local/qrcode
[NFCe_RJ_P]
URL-QRCode=https://rj.local/qrcode?x=1
URL-QRCode_2.00=https://rj.local/qrcode
)INI");

// An NFC-e of the fixture company whose access key is given directly.
void preencherNFCe(TNFe &n, int cUF, char tpEmis)
{
    // 65 is the model text of moNFCe, as ModeloDFToStr shows in the version tests.
    preencherBase(n, 65);
    n.ide.cUF = cUF;
    // Id is "NFe" and a 44-digit key: the two cUF digits, 32 fixed digits, tpEmis at key index 34,
    // and nine more digits. The tests take mid(3) to get the key alone; a cUF outside 10..99 would
    // change the length.
    n.infNFe.Id = QStringLiteral("NFe") + QString::number(cUF) + QStringLiteral("24031122233300018165001000001234") +
                  QLatin1Char(tpEmis) + QStringLiteral("123456789");
    // The QR builders print this total with two decimals, as "135.50".
    n.total.ICMSTot.vNF = d("135.5");
    n.total.ICMSTot.vICMS = d("24.39");
    // The QR code carries this digest as the hexadecimal of its bytes, in lower or upper case
    // depending on state and version.
    n.Signature.DigestValue = QStringLiteral("aB3+/=");
}

QString sha1Maiusculo(const QString &texto)
{
    // Forty upper-case hexadecimal characters of the SHA-1 of the UTF-8 bytes, the form the
    // version 2 hash is compared in.
    return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

// In these cases EhCStatProcessamento must agree with EhCStatAutorizacao on every code. Codes
// counted as cancellation are never counted as authorisation, and 110, 301 and 107 are neither.
TEST(ComponenteNFe, AnswerCodes)
{
    struct Caso
    {
        int cStat;
        bool autorizada;
        bool cancelada;
    };
    const Caso casos[] = {{100, true, false}, {120, true, false}, {150, true, false}, {110, false, false},
                          {301, false, false}, {101, false, true},  {135, false, true},  {151, false, true},
                          {155, false, true},  {107, false, false}};
    for (const Caso &c : casos) {
        EXPECT_EQ(TRURoNFe::EhCStatAutorizacao(c.cStat), c.autorizada) << c.cStat;
        EXPECT_EQ(TRURoNFe::EhCStatProcessamento(c.cStat), c.autorizada) << c.cStat;
        EXPECT_EQ(TRURoNFe::EhCStatCancelamento(c.cStat), c.cancelada) << c.cStat;
    }
}

// In these cases version 4.00 uses the authorisation service whatever the state. For 3.10, NFC-e
// depends on the state (35 yes, 13 no) while NF-e uses it. Versions 3.00 and 2.00 use reception.
TEST(ComponenteNFe, AuthorisationOrReceptionServices)
{
    struct Caso
    {
        TdfVersaoDF versao;
        TdfModeloDF modelo;
        int cUF;
        bool autorizacao;
    };
    const Caso casos[] = {{ve310, moNFCe, 13, false}, {ve310, moNFCe, 35, true}, {ve400, moNFCe, 13, true},
                          {ve310, moNFe, 13, true},    {ve300, moNFe, 35, false}, {ve200, moNFCe, 35, false}};
    for (const Caso &c : casos)
        EXPECT_EQ(TRURoNFe::UsaServicoAutorizacao(c.versao, c.modelo, c.cUF), c.autorizacao)
            << c.versao << " " << c.modelo << " " << c.cUF;
}

TEST(ComponenteNFe, ContingencyEmissionSearchesItsAuthority)
{
    ComponenteDeTeste c(tabelaTeste);
    // SP makes the normal and generic contingency forms read the NFe_SP_H section.
    c.conf()->WebServices()->SetUF(QStringLiteral("SP"));
    struct Caso
    {
        TRURoTipoEmissao tipo;
        const char *url;
    };
    // SVC-AN and SVC-RS read their own authority sections. Normal emission and teContingencia both
    // stay on the state's section.
    const Caso casos[] = {{teNormal, "https://sp.local/status"},
                          {teSVCAN, "https://svcan.local/status"},
                          {teSVCRS, "https://svcrs.local/status"},
                          {teContingencia, "https://sp.local/status"}};
    for (const Caso &caso : casos) {
        c.conf()->Geral()->FormaEmissao = caso.tipo;
        double versao = 0;
        QString url, servico, acao;
        // Only the address is checked; versao, servico and acao are outputs the call fills.
        c.nfe.ObterServico(LayNfeStatusServico, versao, url, servico, acao);
        EXPECT_EQ(url, QString::fromLatin1(caso.url)) << caso.tipo;
    }
    // Reset to normal first, so the version text comes from the state's section; it should match
    // the 4.00 of the only status key there.
    c.conf()->Geral()->FormaEmissao = teNormal;
    EXPECT_EQ(c.nfe.VersaoServicoTexto(LayNfeStatusServico), QStringLiteral("4.00"));
}

TEST(ComponenteNFe, SchemaFileNames)
{
    // No table is needed: schema names are built from the schema folder alone.
    ComponenteDeTeste c;
    const QString pasta = kv::comSeparadorFinal(pastaSchemas());
    // The name is the folder with a trailing separator, the event base name, and the version with
    // two decimals.
    EXPECT_EQ(c.nfe.ArquivoSchemaEvento(schEnvCCe, 1.0), pasta + QStringLiteral("e110110_v1.00.xsd"));
    EXPECT_EQ(c.nfe.ArquivoSchemaEvento(schEnvEPEC, 1.0), pasta + QStringLiteral("e110140NFe_v1.00.xsd"));
    // Version 0 gives an empty name rather than a "_v0.00" file.
    EXPECT_EQ(c.nfe.ArquivoSchemaEvento(schEnvCCe, 0), QString());
    c.conf()->GetGeral()->SetModeloDF(moNFCe);
    // The EPEC event schema follows the configured model, so switching to NFC-e changes the name.
    EXPECT_EQ(c.nfe.ArquivoSchemaEvento(schEnvEPEC, 1.0), pasta + QStringLiteral("e110140NFCe_v1.00.xsd"));

    EXPECT_EQ(c.nfe.ArquivoSchemaServico(LayNfeStatusServico, 4.0), pasta + QStringLiteral("consStatServ_v4.00.xsd"));
    EXPECT_EQ(c.nfe.ArquivoSchemaServico(LayNfeAutorizacao, 4.0), pasta + QStringLiteral("nfe_v4.00.xsd"));
    // A table key that names no service has no schema, and the result is empty.
    EXPECT_EQ(c.nfe.NomeServicoToNomeSchema(QStringLiteral("URL-QRCode")), QString());
}

// Layout 3.10 forces veqr000 even when 2 is asked. Layout 4.00 raises veqr000 to veqr100 and keeps
// veqr300.
TEST(ComponenteNFe, EffectiveQrCodeVersion)
{
    EXPECT_EQ(TRURoNFe::VersaoQRCodeEfetiva(veqr200, ve310), veqr000);
    EXPECT_EQ(TRURoNFe::VersaoQRCodeEfetiva(veqr000, ve400), veqr100);
    EXPECT_EQ(TRURoNFe::VersaoQRCodeEfetiva(veqr300, ve400), veqr300);
}

TEST(ComponenteNFe, StatusChangeIsAnnouncedOnce)
{
    ComponenteDeTeste c;
    int avisos = 0;
    c.nfe.OnStatusChange = [&](TRURoComponent *quem) {
        EXPECT_EQ(quem, &c.nfe);
        ++avisos;
    };
    // The first call changes the status and fires the handler. The repeated 1 does not, and 0
    // fires again, so the count is two.
    c.nfe.AlterarStatus(1);
    c.nfe.AlterarStatus(1);
    c.nfe.AlterarStatus(0);
    EXPECT_EQ(avisos, 2);
    EXPECT_EQ(c.nfe.Status(), 0);
}

// ---------------------------------------------------------------- contingency key

// The check digit as the form prints it: modulus 11 over the weights
// 4,3,2,9,8,...,2 repeated.
int digitoEsperado(const QString &chave35)
{
    // The weights cycle through 4,3,2,9,...,2, so key index i takes pesos[i % 8].
    const int pesos[] = {4, 3, 2, 9, 8, 7, 6, 5};
    int soma = 0;
    // Needs at least 35 characters; digitValue gives -1 for a non-digit, which would skew the sum.
    for (int i = 0; i < 35; ++i)
        soma += chave35.at(i).digitValue() * pesos[i % 8];
    const int resto = soma % 11;
    // Remainders 0 and 1 give digit 0. For example, a sum of 150 leaves remainder 7, and the digit
    // is 11 - 7 = 4.
    return resto < 2 ? 0 : 11 - resto;
}

TEST(ComponenteNFe, ContingencyKeyOfTheFixtureNotes)
{
    ComponenteDeTeste c;
    TNFe n;
    preencherBase(n);
    novoItem(n, QStringLiteral("1"), "2", 50.0, "100");
    somarTotais(n);
    n.ide.tpEmis = teFSDA;

    const QString chave = c.nfe.MontarChaveContingencia(n);
    // 35 data digits and one check digit.
    ASSERT_EQ(chave.size(), 36);
    // Campinas (35), FS-DA (5), the addressee, R$ 100.00, ICMS yes, ST no, day 15.
    EXPECT_EQ(chave.left(35), QStringLiteral("35511444777000161000000000100001215"));
    // The last character must equal the modulus 11 digit computed over the first 35.
    EXPECT_EQ(chave.right(1).toInt(), digitoEsperado(chave));

    n.ide.tpEmis = teNormal;
    // Index 2 holds the emission-type digit, 0 for normal emission.
    EXPECT_EQ(c.nfe.MontarChaveContingencia(n).at(2), QLatin1Char('0'));

    n.dest.enderDest.UF = QStringLiteral("EX");
    const QString exterior = c.nfe.MontarChaveContingencia(n);
    // A foreign addressee (UF "EX") gets state code 99.
    EXPECT_TRUE(exterior.startsWith(QStringLiteral("99")));
    // The 14 characters from index 3 become zeros, since a foreign addressee has no CNPJ or CPF
    // here.
    EXPECT_EQ(exterior.mid(3, 14), QString(14, QLatin1Char('0')));
    EXPECT_EQ(exterior.right(1).toInt(), digitoEsperado(exterior));

    // An incoming invoice takes the issuer's municipality.
    n.dest.enderDest.UF = QStringLiteral("RJ");
    n.dest.enderDest.cMun = 3304557;
    n.ide.tpNF = tnfEntrada;
    // An incoming invoice keeps the issuer's state 35 even with a Rio addressee whose municipality
    // is set.
    EXPECT_TRUE(c.nfe.MontarChaveContingencia(n).startsWith(QStringLiteral("35")));
}

TEST(ComponenteNFe, ContingencyCheckDigitOfTextsThatAreNoKey)
{
    int digito = -1;
    // A 35-character text with a letter is still accepted, and the digit comes out 0.
    EXPECT_TRUE(TRURoNFe::DigitoChaveContingencia(QStringLiteral("35A11444777000161000000000100001215"), digito));
    EXPECT_EQ(digito, 0);
    // 34 characters are refused, and digito is still set to 0, so a caller never sees a stale
    // value.
    EXPECT_FALSE(TRURoNFe::DigitoChaveContingencia(QStringLiteral("3551144477700016100000000010000121"), digito));
    EXPECT_EQ(digito, 0);
    const QString valida = QStringLiteral("35511444777000161000000000100001215");
    EXPECT_TRUE(TRURoNFe::DigitoChaveContingencia(valida, digito));
    EXPECT_EQ(digito, digitoEsperado(valida));
}

// ---------------------------------------------------------------- QR code

TEST(ComponenteNFe, QrCodeVersion2CarriesTheHashOfParametersAndCode)
{
    ComponenteDeTeste c(tabelaTeste);
    // Id 2 and this code feed both the URL and the hash.
    c.conf()->GetGeral()->SetIdCSC(QStringLiteral("2"));
    c.conf()->GetGeral()->SetCSC(QStringLiteral("CSC-SECRETO"));
    c.conf()->GetGeral()->VersaoQRCode = veqr200;
    TNFe n;
    preencherNFCe(n, 35, '1');

    const QString chave = n.infNFe.Id.mid(3);
    // The online parameters are the key, QR version 2 and the "1" field, each closed by "|".
    const QString parametros = chave + QStringLiteral("|2|1|");
    // URL is base, parameters, CSC id and "|", then the SHA-1 of the parameters followed by the id
    // and the code. For example, the hash input is parametros + "2" + "CSC-SECRETO".
    EXPECT_EQ(c.nfe.MontarURLQRCode(n), QStringLiteral("https://sp.local/qrcode?p=") + parametros +
                                            QStringLiteral("2|") +
                                            sha1Maiusculo(parametros + QStringLiteral("2CSC-SECRETO")));

    // Offline emission adds the day, the total and the digest in lower-case
    // hexadecimal for São Paulo.
    preencherNFCe(n, 35, '9');
    // Emission type 9 inserts day, total and digest hex before the id, and the hash covers these
    // extra fields too.
    const QString offline = n.infNFe.Id.mid(3) + QStringLiteral("|2|1|15|135.50|") +
                            QString::fromLatin1(QByteArray("aB3+/=").toHex()) + QLatin1Char('|');
    EXPECT_EQ(c.nfe.MontarURLQRCode(n), QStringLiteral("https://sp.local/qrcode?p=") + offline +
                                            QStringLiteral("2|") +
                                            sha1Maiusculo(offline + QStringLiteral("2CSC-SECRETO")));

    // Rio's base has no "?p=" of its own: it gets one.
    preencherNFCe(n, 33, '1');
    EXPECT_TRUE(c.nfe.MontarURLQRCode(n).startsWith(QStringLiteral("https://rj.local/qrcode?p=33")));
    // Exactly one "?p=", so a base is never given a second.
    EXPECT_EQ(c.nfe.MontarURLQRCode(n).count(QStringLiteral("?p=")), 1);
}

TEST(ComponenteNFe, QrCodeVersion1HexCaseByStateAndHashWithoutCode)
{
    ComponenteDeTeste c(tabelaTeste);
    c.conf()->GetGeral()->VersaoQRCode = veqr100;
    // A fixed -03:00 zone makes the dhEmi text, and so its hexadecimal, predictable.
    c.conf()->WebServices()->TimeZoneConf.ModoDeteccao = tzManual;
    c.conf()->WebServices()->TimeZoneConf.TimeZoneStr = QStringLiteral("-03:00");
    const QByteArray emissao = "2024-03-15T10:20:30-03:00";

    struct Caso
    {
        int cUF;
        QByteArray hexEmissao;
        QByteArray hexDigest;
        const char *base;
    };
    const Caso casos[] = {
        {41, emissao.toHex(), QByteArray("aB3+/=").toHex(), "https://pr.local/qrcode?chNFe="},
        {33, emissao.toHex().toUpper(), QByteArray("aB3+/=").toHex().toUpper(), "https://rj.local/qrcode?x=1&chNFe="},
    };
    for (const Caso &caso : casos) {
        TNFe n;
        preencherNFCe(n, caso.cUF, '1');
        const QString qr = c.nfe.MontarURLQRCode(n);
        EXPECT_TRUE(qr.startsWith(QString::fromLatin1(caso.base))) << qr.toStdString();
        EXPECT_TRUE(qr.contains(QStringLiteral("&dhEmi=") + QString::fromLatin1(caso.hexEmissao) +
                                QStringLiteral("&vNF=135.50&vICMS=24.39&digVal=") +
                                QString::fromLatin1(caso.hexDigest) + QStringLiteral("&cIdToken=000000")))
            << qr.toStdString();
        // No configured code: the hash is there all the same.
        const qsizetype hash = qr.indexOf(QStringLiteral("&cHashQRCode="));
        ASSERT_GE(hash, 0);
        // 13 is the length of "&cHashQRCode="; the 40 characters that follow are a SHA-1 in
        // hexadecimal.
        EXPECT_EQ(qr.mid(hash + 13).size(), 40);
    }
}

TEST(ComponenteNFe, QrCodeVersion3OnlineAndQueryPage)
{
    ComponenteDeTeste c(tabelaTeste);
    c.conf()->GetGeral()->VersaoQRCode = veqr300;
    TNFe n;
    preencherNFCe(n, 35, '1');
    // Version 3 online carries only the key, the version and the "1" field: no hash and no CSC.
    EXPECT_EQ(c.nfe.MontarURLQRCode(n), QStringLiteral("https://sp.local/qrcode?p=") + n.infNFe.Id.mid(3) +
                                            QStringLiteral("|3|1"));
    // The query page is the URL-ConsultaNFCe of the state's production section.
    EXPECT_EQ(c.nfe.MontarURLConsultaNFCe(35, taProducao, 4.0), QStringLiteral("https://sp.local/consulta"));

    // A state without its pages in the table is reported by the table reader.
    EXPECT_THROW(c.nfe.MontarURLConsultaNFCe(41, taProducao, 4.0), ERURoDFeException);
}

TEST(ComponenteNFe, QrCodeVersion3OfflineIsSignedWithTheCertificate)
{
    ComponenteDeTeste c(tabelaTeste);
    c.conf()->GetGeral()->VersaoQRCode = veqr300;
    // The offline version 3 code needs a working crypto library and the company certificate to
    // sign.
    c.conf()->Geral()->SetSSLLib(libOpenSSL);
    c.conf()->Certificados()->SetArquivoPFX(certteste::empresa().pfx);
    c.conf()->Certificados()->SetSenha(certteste::senha());
    TNFe n;
    preencherNFCe(n, 35, '9');
    // The punctuation is stripped: the parameters carry only the 14 digits.
    n.dest.CNPJCPF = QStringLiteral("11.444.777/0001-61");

    const QString qr = c.nfe.MontarURLQRCode(n);
    // Offline adds the day, the two-decimal total, the "1" field and the addressee's digits.
    const QString parametros = n.infNFe.Id.mid(3) + QStringLiteral("|3|1|15|135.50|1|11444777000161");
    const QString inicio = QStringLiteral("https://sp.local/qrcode?p=") + parametros + QLatin1Char('|');
    ASSERT_TRUE(qr.startsWith(inicio)) << qr.toStdString();

    // openssl verifies the signature with the certificate's public key.
    const QString pasta = c.pasta.path() + QLatin1Char('/');
    certteste::gravar(pasta + QStringLiteral("dados.txt"), parametros.toUtf8());
    // What follows the last "|" is the Base64 signature, decoded to raw bytes for openssl.
    certteste::gravar(pasta + QStringLiteral("assinatura.bin"), QByteArray::fromBase64(qr.mid(inicio.size()).toLatin1()));
    certteste::gravar(pasta + QStringLiteral("publica.pem"),
                      certteste::openssl({QStringLiteral("x509"), QStringLiteral("-pubkey"), QStringLiteral("-noout"),
                                          QStringLiteral("-in"), certteste::empresa().pem}));
    // A successful SHA-1 verification over the exact UTF-8 parameters shows the signature covers
    // them and was made with the certificate's key.
    const QByteArray saida = certteste::openssl(
        {QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-verify"), pasta + QStringLiteral("publica.pem"),
         QStringLiteral("-signature"), pasta + QStringLiteral("assinatura.bin"), pasta + QStringLiteral("dados.txt")});
    EXPECT_TRUE(saida.contains("Verified OK")) << saida.constData();
}

} // namespace
