// The certificate and digest back-end on OpenSSL: loading from a file, from
// data, from a folder by serial number and from an address with its local
// copy; the certificate's data; digests, RSA signatures and their checks;
// and the refusals of the back-end of no library.

#include "dfe/core/TDFeOpenSSL.h"

#include "CertificadosTeste.h"
#include "ServidorTeste.h"
#include "dfe/core/ERURoDFeException.h"
#include "platform/docs/DocumentosFiscais.h"
#include "platform/util/Codificacao.h"
#include "tests/support/QtPrinters.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Picks OpenSSL for both the crypt and the HTTP layer and sets the test password; the certificate
// source is left to each test.
void comOpenSSL(TDFeSSL &ssl)
{
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetSSLHttpLib(httpOpenSSL);
    ssl.SetSenha(certteste::senha());
}

// The message of the ERURoDFeException the call raises; empty when none.
QString falha(const std::function<void()> &chamada)
{
    // Only ERURoDFeException is caught here, so any other exception type leaves the test. An empty
    // expected message therefore asserts that the call succeeded.
    try {
        chamada();
    } catch (const ERURoDFeException &e) {
        return e.message();
    }
    return QString();
}

QString derBase64(const QString &pem)
{
    // The expected DERBase64 comes from the openssl command, not from the code under test.
    return kv::base64Codificar(certteste::openssl(
        {QStringLiteral("x509"), QStringLiteral("-in"), pem, QStringLiteral("-outform"), QStringLiteral("DER")}));
}

// A person's certificate: the holder's data (birth date, then the CPF) in
// the other-name.
certteste::Folha pessoa()
{
    // The common name has no number, so any CPF the certificate yields must come from the
    // extension.
    return certteste::gerarFolha(QStringLiteral("pessoa"), QStringLiteral("/C=BR/O=ICP-Brasil/CN=FULANO DE TAL"),
                                 QStringLiteral("0F607182"),
                                 QStringLiteral("subjectAltName=otherName:2.16.76.1.3.1;OCT:"
                                                "010119901114447773500000000000000000000"));
}

TEST(DFeOpenSSL, CompanyCertificateFromEverySource)
{
    const certteste::Folha empresa = certteste::empresa();
    // Same subject and serial as the company certificate, so the loop's expectations apply
    // unchanged to the older PKCS#12 format.
    const certteste::Folha legado =
        certteste::gerarFolha(QStringLiteral("legado"),
                              QStringLiteral("/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/"
                                             "CN=EMPRESA TESTE LTDA:11222333000181"),
                              QStringLiteral("0A1B2C3D"), QString(), 365, true);
    struct Fonte
    {
        const char *nome;
        QString pem;
        std::function<void(TDFeSSL &)> definir;
    };
    const Fonte fontes[] = {
        {"arquivo", empresa.pem, [&](TDFeSSL &s) { s.SetArquivoPFX(empresa.pfx); }},
        {"dados", empresa.pem, [&](TDFeSSL &s) { s.SetDadosPFX(certteste::ler(empresa.pfx)); }},
        {"arquivo no formato antigo (RC2)", legado.pem, [&](TDFeSSL &s) { s.SetArquivoPFX(legado.pfx); }},
    };
    // openssl prints the fingerprint after an equals sign as colon-separated hex pairs. Taking the
    // part after '=', trimming it and removing the colons gives the bare hex that ThumbPrint is
    // compared with.
    const auto impressaoDigital = [](const QString &pem) {
        return QString::fromLatin1(certteste::openssl({QStringLiteral("x509"), QStringLiteral("-in"), pem,
                                                       QStringLiteral("-noout"), QStringLiteral("-fingerprint"),
                                                       QStringLiteral("-sha1")}))
            .section(QLatin1Char('='), 1)
            .trimmed()
            .remove(QLatin1Char(':'));
    };
    for (const Fonte &f : fontes) {
        SCOPED_TRACE(f.nome);
        TDFeSSL ssl;
        comOpenSSL(ssl);
        f.definir(ssl);
        // Loads now, so the getters below read data already in place.
        ssl.GarantirCertificadoCarregado();
        ASSERT_TRUE(ssl.CertificadoLido());
        const TDadosCertificado &d = ssl.DadosCertificado();
        EXPECT_EQ(d.NumeroSerie, QStringLiteral("0A1B2C3D"));
        EXPECT_EQ(d.SubjectName,
                  QStringLiteral("CN=EMPRESA TESTE LTDA:11222333000181, OU=Certificado PJ A1, O=ICP-Brasil, C=BR"));
        EXPECT_EQ(d.RazaoSocial, QStringLiteral("EMPRESA TESTE LTDA"));
        EXPECT_EQ(d.CNPJ, QStringLiteral("11222333000181"));
        EXPECT_EQ(d.IssuerName, QStringLiteral("CN=AC TESTE KELVORA RFB v5, OU=Teste, O=ICP-Brasil, C=BR"));
        EXPECT_EQ(d.Certificadora, QStringLiteral("AC TESTE KELVORA"));
        EXPECT_EQ(d.Tipo, 1);
        const QDateTime agora = QDateTime::currentDateTime();
        // The bounds accept an expiry one year away, with a day of slack on either side.
        EXPECT_GT(d.DataVenc, agora.addDays(364));
        EXPECT_LT(d.DataVenc, agora.addDays(366));
        EXPECT_LE(d.DataInicioValidade, agora);
        EXPECT_GT(d.DataInicioValidade, agora.addDays(-1));
        // DER and thumbprint are checked against each source's own PEM, since the legacy entry is
        // a separately generated certificate with the same names.
        EXPECT_EQ(d.DERBase64, derBase64(f.pem));
        EXPECT_EQ(d.ThumbPrint, impressaoDigital(f.pem));
        EXPECT_NE(ssl.CertificadoHandle(), nullptr);
        // Loading stores the bytes as the data source.
        EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
        EXPECT_FALSE(ssl.DadosPFX().isEmpty());
    }
}

TEST(DFeOpenSSL, NamesDerivedFromTheSubjectAndTheIssuer)
{
    struct Caso
    {
        const char *subject;
        const char *razaoSocial;
        const char *cnpj;
    };
    // In CN, the text before the colon becomes the name and the digits after it the number,
    // whether eleven or fourteen digits. Without a colon the whole CN is the name, and without a
    // CN both are empty.
    const Caso casos[] = {
        {"CN=EMPRESA TESTE LTDA:11222333000181, OU=RFB e-CNPJ A1, O=ICP-Brasil", "EMPRESA TESTE LTDA",
         "11222333000181"},
        {"CN=FULANO DE TAL:11144477735", "FULANO DE TAL", "11144477735"},
        // Fourteen characters that are no number: none.
        {"CN=EMPRESA X:12345678000100, O=ICP-Brasil", "EMPRESA X", ""},
        {"CN=SERVIDOR INTERNO, O=ICP-Brasil", "SERVIDOR INTERNO", ""},
        {"O=ICP-Brasil, C=BR", "", ""},
    };
    for (const Caso &c : casos) {
        TDadosCertificado d;
        d.SetSubjectName(QString::fromUtf8(c.subject));
        EXPECT_EQ(d.RazaoSocial, QString::fromUtf8(c.razaoSocial)) << c.subject;
        EXPECT_EQ(d.CNPJ, QString::fromUtf8(c.cnpj)) << c.subject;
    }
    TDadosCertificado d;
    d.SetIssuerName(QStringLiteral("CN=AC Certisign RFB G5, OU=Secretaria da Receita Federal do Brasil - RFB"));
    // " RFB G5" is cut from the issuer's CN; the next CN has no " RFB" and is kept whole.
    EXPECT_EQ(d.Certificadora, QStringLiteral("AC Certisign"));
    d.SetIssuerName(QStringLiteral("CN=AC SOLUTI Multipla v5, OU=AC SOLUTI, O=ICP-Brasil"));
    EXPECT_EQ(d.Certificadora, QStringLiteral("AC SOLUTI Multipla v5"));
}

TEST(DFeOpenSSL, NumberFromTheOtherNameWhenTheSubjectHasNone)
{
    struct Caso
    {
        certteste::Folha folha;
        const char *cnpj;
    };
    // Both company rows carry 11444777000161 in the other-name; the person row takes its CPF from
    // the extension, since its CN has none.
    const Caso casos[] = {
        {certteste::somenteOtherName(), "11444777000161"},
        // A common-name number that fails its check gives way to the
        // extension, here written as a plain string.
        {certteste::gerarFolha(QStringLiteral("cn-invalido"),
                               QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA X:12345678000100"),
                               QStringLiteral("0E5F6071"),
                               QStringLiteral("subjectAltName=otherName:2.16.76.1.3.3;UTF8:11444777000161")),
         "11444777000161"},
        {pessoa(), "11144477735"},
    };
    for (const Caso &c : casos) {
        TDFeSSL ssl;
        comOpenSSL(ssl);
        ssl.SetArquivoPFX(c.folha.pfx);
        // CertCNPJ is asked without an explicit load, so it loads the certificate on demand.
        EXPECT_EQ(ssl.CertCNPJ(), QString::fromUtf8(c.cnpj)) << c.folha.pfx.toStdString();
    }
}

TEST(DFeOpenSSL, FailuresOfLoading)
{
    TDFeSSL ssl;
    comOpenSSL(ssl);
    // With none of the four sources set.
    EXPECT_EQ(falha([&] { ssl.GarantirCertificadoCarregado(); }),
              QStringLiteral("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"));

    ssl.SetArquivoPFX(QStringLiteral("/nao/existe.pfx"));
    // A missing file is reported by its path.
    EXPECT_EQ(falha([&] { ssl.GarantirCertificadoCarregado(); }),
              QStringLiteral("Arquivo: /nao/existe.pfx não encontrado"));

    ssl.SetArquivoPFX(certteste::empresa().pfx);
    ssl.SetSenha(QStringLiteral("errada"));
    // Only the start of the message is fixed here; what follows is not checked.
    EXPECT_TRUE(falha([&] { ssl.GarantirCertificadoCarregado(); })
                    .startsWith(QStringLiteral("Erro ao ler informações do Certificado.\r\n"
                                               "Provavelmente a senha está errada\r\n")));
    EXPECT_FALSE(ssl.CertificadoLido());
    // The file's bytes stay as the source: the right password is enough.
    EXPECT_FALSE(ssl.DadosPFX().isEmpty());
    ssl.SetSenha(certteste::senha());
    ssl.GarantirCertificadoCarregado();
    EXPECT_TRUE(ssl.CertificadoLido());

    // A file that the right password opens but that holds only the
    // certificate: the password is not what is wrong.
    const QString somenteCertificado = certteste::pasta() + QStringLiteral("somente-certificado.pfx");
    // Builds a PKCS#12 that holds the certificate alone (-nokeys) under the same test password.
    certteste::openssl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-nokeys"),
                        QStringLiteral("-in"), certteste::empresa().pem, QStringLiteral("-passout"),
                        QStringLiteral("pass:") + certteste::senha(), QStringLiteral("-out"), somenteCertificado});
    ssl.SetArquivoPFX(somenteCertificado);
    try {
        ssl.GarantirCertificadoCarregado();
        ADD_FAILURE() << "carregou um arquivo sem chave privada";
    } catch (const ERURoDFeExceptionNoPrivateKey &e) {
        // A file without a key raises ERURoDFeExceptionNoPrivateKey, with its own second line
        // instead of the wrong-password hint.
        EXPECT_EQ(e.message(), QStringLiteral("Erro ao ler informações do Certificado.\r\nO arquivo não contém a "
                                              "chave privada do certificado (apenas o certificado público)."));
    }
    // The failed load leaves no certificate loaded.
    EXPECT_FALSE(ssl.CertificadoLido());
}

TEST(DFeOpenSSL, DigestsByName)
{
    struct Caso
    {
        TSSLDgst digest;
        const char *hexa;
    };
    // The digests of "abc" published with each algorithm.
    const Caso casos[] = {
        {dgstMD4, "A448017AAF21D8525FC10AE87AA6729D"},
        {dgstMD5, "900150983CD24FB0D6963F7D28E17F72"},
        {dgstRMD160, "8EB208F7E05D987A9B044A8E98C6B087F15A0BFC"},
        {dgstSHA1, "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {dgstSHA256, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {dgstSHA512, "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
                     "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F"},
    };
    TDFeSSL ssl;
    comOpenSSL(ssl);
    // Each digest's library name goes to the failure output to identify the case.
    for (const Caso &c : casos)
        EXPECT_EQ(ssl.CalcHash(QStringLiteral("abc"), c.digest, fshHexa), QByteArray(c.hexa))
            << TDFeOpenSSL::NomeDigest(c.digest).toStdString();
    // The same SHA-1 bytes in base64 and, below, raw, compared with an independent SHA-1 of the
    // same text.
    EXPECT_EQ(ssl.CalcHash(QStringLiteral("abc"), dgstSHA1, fshBase64), QByteArray("qZk+NkcGgWq6PiVxeFDCbJzQ2J0="));
    EXPECT_EQ(ssl.CalcHash(QStringLiteral("abc"), dgstSHA1, fshBinario), kv::sha1("abc"));

    // Names the library does not know.
    for (TSSLDgst d : {dgstMD2, dgstSHA})
        EXPECT_TRUE(falha([&] { ssl.CalcHash(QStringLiteral("abc"), d, fshHexa); })
                        .startsWith(QStringLiteral("Erro ao carregar Digest: ") + TDFeOpenSSL::NomeDigest(d) +
                                    QStringLiteral("\r\n")));
}

TEST(DFeOpenSSL, StreamsAreHashedWholeAndChecked)
{
    TDFeSSL ssl;
    comOpenSSL(ssl);
    // Longer than one block of the reader.
    QByteArray grande(100000, 'x');
    // One byte is changed well past the first block, so a hash of a partial read would differ from
    // the hash of the whole buffer.
    grande[70000] = 'y';
    QBuffer buffer(&grande);
    buffer.open(QIODevice::ReadOnly);
    // The device is left at offset 5000, yet the result equals the hash of all 100000 bytes:
    // CalcHashStream hashes from the start, not from the current position.
    buffer.seek(5000);
    EXPECT_EQ(ssl.CalcHashStream(&buffer, dgstSHA1, fshBinario), kv::sha1(grande));

    QByteArray nada;
    QBuffer vazio(&nada);
    vazio.open(QIODevice::ReadOnly);
    // A null device and a device with no bytes are refused with different messages.
    EXPECT_EQ(falha([&] { ssl.CalcHashStream(nullptr, dgstSHA1, fshHexa); }), QStringLiteral("Stream inválido"));
    EXPECT_EQ(falha([&] { ssl.CalcHashStream(&vazio, dgstSHA1, fshHexa); }), QStringLiteral("Stream vazio"));
    // An empty expected hash is refused rather than taken as a mismatch.
    EXPECT_EQ(falha([&] { ssl.ValidarHash(QStringLiteral("abc"), dgstSHA1, QByteArray()); }),
              QStringLiteral("Hash vazio"));

    // A plain hash passes when the digest occurs within the given bytes.
    EXPECT_TRUE(ssl.ValidarHash(QStringLiteral("abc"), dgstSHA1, "prefixo" + kv::sha1("abc") + "sufixo"));
    // A different text does not match.
    EXPECT_FALSE(ssl.ValidarHash(QStringLiteral("abd"), dgstSHA1, kv::sha1("abc")));
}

TEST(DFeOpenSSL, SignatureIsRsaPkcs1AndVerifies)
{
    const QString texto = QStringLiteral("<SignedInfo>conteúdo</SignedInfo>");
    const QString arquivo = certteste::pasta() + QStringLiteral("assinar.txt");
    certteste::gravar(arquivo, texto.toUtf8());
    // PKCS#1 v1.5 is deterministic: the same key gives the same bytes as the
    // openssl command.
    const QByteArray esperada = certteste::openssl({QStringLiteral("dgst"), QStringLiteral("-sha256"),
                                                    QStringLiteral("-sign"), certteste::chaveFolha(), arquivo});

    TDFeSSL ssl;
    comOpenSSL(ssl);
    ssl.SetArquivoPFX(certteste::empresa().pfx);
    // The fourth argument asks for a signature: the digest of the text is signed with the
    // certificate's private key, which this call loads by itself.
    const QByteArray assinatura = ssl.CalcHash(texto, dgstSHA256, fshBinario, true);
    // 256 bytes is the RSA modulus size, so the test key has 2048 bits.
    EXPECT_EQ(assinatura.size(), 256);
    EXPECT_EQ(assinatura, esperada);
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_TRUE(ssl.ValidarHash(texto, dgstSHA256, assinatura, true));
    // Verification fails when the text changes by one space or when the digest named differs from
    // the one used to sign.
    EXPECT_FALSE(ssl.ValidarHash(texto + QLatin1Char(' '), dgstSHA256, assinatura, true));
    EXPECT_FALSE(ssl.ValidarHash(texto, dgstSHA1, assinatura, true));

    // With the public certificate alone, a signature still verifies.
    const QString der = ssl.DadosCertificado().DERBase64;
    // Loading a public certificate from base64 DER replaces the loaded one. No private key is
    // held, yet the certificate's data is read and signatures still verify.
    EXPECT_TRUE(ssl.CarregarCertificadoPublico(der));
    EXPECT_FALSE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.DadosCertificado().CNPJ, QStringLiteral("11222333000181"));
    EXPECT_TRUE(ssl.ValidarHash(texto, dgstSHA256, assinatura, true));
    // Empty text and base64 that does not parse as a certificate return false rather than throw.
    EXPECT_FALSE(ssl.CarregarCertificadoPublico(QString()));
    EXPECT_FALSE(ssl.CarregarCertificadoPublico(QStringLiteral("bGl4bw==")));
}

TEST(DFeOpenSSL, SerialNumberIsSearchedInTheCertificateFolder)
{
    QTemporaryDir pasta;
    // The folder holds another company's file, the wanted certificate under a .p12 name, a file
    // that is not PKCS#12 and the authorities file; the search must pass over the first and the
    // third.
    QFile::copy(certteste::somenteOtherName().pfx, pasta.filePath(QStringLiteral("outra.pfx")));
    QFile::copy(certteste::empresa().pfx, pasta.filePath(QStringLiteral("empresa.p12")));
    certteste::gravar(pasta.filePath(QStringLiteral("lixo.pfx")), "não é PKCS#12");

    QFile::copy(certteste::caPem(), pasta.filePath(QStringLiteral("autoridades.pem")));

    // The folder as the installation configures it.
    const QByteArray antes = qgetenv("KELVORA_CERTIFICADOS");
    // The variable is set only around the constructor and restored at once. The folder is
    // therefore read when TDFeSSL is built, and the rest of the run sees the variable as before.
    qputenv("KELVORA_CERTIFICADOS", QFile::encodeName(pasta.path()));
    TDFeSSL ssl;
    if (antes.isNull())
        qunsetenv("KELVORA_CERTIFICADOS");
    else
        qputenv("KELVORA_CERTIFICADOS", antes);
    EXPECT_EQ(ssl.PastaCertificados, pasta.path());
    // The default is asserted only when the authorities variable is empty.
    if (qEnvironmentVariableIsEmpty("KELVORA_AUTORIDADES")) {
        EXPECT_EQ(ssl.ArquivoAutoridades, pasta.filePath(QStringLiteral("autoridades.pem")));
    }

    comOpenSSL(ssl);
    // The serial is matched ignoring spaces and letter case: " 0a 1b 2c 3d " finds the certificate
    // with serial 0A1B2C3D.
    ssl.SetNumeroSerie(QStringLiteral(" 0a 1b 2c 3d "));
    ssl.GarantirCertificadoCarregado();
    EXPECT_EQ(ssl.DadosCertificado().RazaoSocial, QStringLiteral("EMPRESA TESTE LTDA"));
    EXPECT_NE(ssl.CertificadoHandle(), nullptr);

    ssl.SetNumeroSerie(QStringLiteral("FFFF"));
    // A serial found in no file of the folder is reported in quotes.
    EXPECT_EQ(falha([&] { ssl.GarantirCertificadoCarregado(); }),
              QStringLiteral("Certificado Série: \"FFFF\", não encontrado!"));
}

TEST(DFeOpenSSL, CnpjOfTheDocumentAgainstTheCertificate)
{
    // A branch CNPJ: the company's root with another branch number and check digits computed for
    // it, so it is valid but not equal to the certificate's number.
    const QString filial = QStringLiteral("112223330002") + kv::docs::digitosCnpj(QStringLiteral("112223330002"));
    struct Caso
    {
        QString documento;
        QString erro;
    };
    // Punctuation is accepted, a branch of the same company passes and an eleven-digit CPF is not
    // compared. Another company's valid number is refused, and a number with wrong check digits is
    // refused as invalid.
    const Caso casos[] = {
        {QStringLiteral("11.222.333/0001-81"), QString()},
        {filial, QString()},
        {QStringLiteral("11144477735"), QString()}, // a CPF is not checked
        {QStringLiteral("11444777000161"),
         QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital")},
        {QStringLiteral("11222333000199"), QStringLiteral("Erro CNPJ Documento: CNPJ 11222333000199 inválido")},
    };
    TDFeSSL ssl;
    comOpenSSL(ssl);
    ssl.SetArquivoPFX(certteste::empresa().pfx);
    for (const Caso &c : casos)
        EXPECT_EQ(falha([&] { ssl.ConferirCNPJCertificado(c.documento); }), c.erro) << c.documento.toStdString();

    // A person's certificate checks no company.
    ssl.SetArquivoPFX(pessoa().pfx);
    // When the certificate's number is a CPF, no document CNPJ is compared against it.
    EXPECT_EQ(falha([&] { ssl.ConferirCNPJCertificado(QStringLiteral("11444777000161")); }), QString());
    EXPECT_EQ(ssl.CertCNPJ(), QStringLiteral("11144477735"));
}

TEST(DFeOpenSSL, StoreOperationsAndNoLibraryAreRefused)
{
    // semBiblioteca never gets a crypt library, so its calls reach TDFeSSLCryptClass, which
    // refuses them by name.
    TDFeSSL semBiblioteca;
    TDFeSSL openSSL;
    comOpenSSL(openSSL);
    struct Caso
    {
        const char *esperado;
        std::function<void()> chamada;
    };
    const Caso casos[] = {
        {"\"CalcHash\" não suportado em: TDFeSSLCryptClass",
         [&] { semBiblioteca.CalcHash(QStringLiteral("abc"), dgstSHA1, fshHexa); }},
        {"\"ValidarHash\" não suportado em: TDFeSSLCryptClass",
         [&] { semBiblioteca.ValidarHash(QStringLiteral("abc"), dgstSHA1, "x"); }},
        {"\"CarregarCertificadoPublico\" não suportado em: TDFeSSLCryptClass",
         [&] { semBiblioteca.CarregarCertificadoPublico(QStringLiteral("QQ==")); }},
        {"\"CarregarCertificadoDeNumeroSerie\" não suportado em: TDFeSSLCryptClass",
         [&] {
             semBiblioteca.SetNumeroSerie(QStringLiteral("0A"));
             semBiblioteca.GarantirCertificadoCarregado();
         }},
        {"\"CarregarCertificadoDeDadosPFX\" não implementado em: TDFeSSLCryptClass",
         [&] {
             // Loading from data is reported as not implemented, unlike the other calls, which are
             // not supported.
             semBiblioteca.SetDadosPFX("PFX");
             semBiblioteca.GarantirCertificadoCarregado();
         }},
        {"\"SelecionarCertificado\" não suportado em: TDFeOpenSSL",
         [&] { openSSL.SSLCryptClass()->SelecionarCertificado(); }},
        {"\"LerCertificadosStore\" não suportado em: TDFeOpenSSL",
         [&] { openSSL.SSLCryptClass()->LerCertificadosStore(); }},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(falha(c.chamada), QString::fromUtf8(c.esperado));
}

// ---------------------------------------------------------------- address

class CertificadoDeEndereco : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { servidor = std::make_unique<servteste::Servidor>(false); }
    static void TearDownTestSuite() { servidor.reset(); }
    // The server is shared by the whole suite, so its request count at setup is the baseline that
    // pedidos() slices from.
    void SetUp() override { m_pedidosAntes = servidor->pedidos().size(); }

    static QString url(const char *caminho) { return servidor->url(QString::fromLatin1(caminho)); }
    // The requests the server got during this test.
    QList<QJsonObject> pedidos() const { return servidor->pedidos().mid(m_pedidosAntes); }

    // Ten days of validity against twenty for longe(): the two fall on either side of the expiry
    // margin that makes a local copy be fetched again.
    static certteste::Folha perto()
    {
        return certteste::gerarFolha(QStringLiteral("perto"),
                                     QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA:11222333000181"),
                                     QStringLiteral("10718293"), QString(), 10);
    }
    static certteste::Folha longe()
    {
        return certteste::gerarFolha(QStringLiteral("longe"),
                                     QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA:11222333000181"),
                                     QStringLiteral("118293A4"), QString(), 20);
    }

    // The local copy, written `diasAtras` days ago.
    QString copiaLocal(const certteste::Folha &folha, int diasAtras)
    {
        // Any earlier copy is removed first, because QFile::copy does not overwrite an existing
        // file.
        const QString arquivo = m_pasta.filePath(QStringLiteral("certificados/local.pfx"));
        QDir().mkpath(m_pasta.filePath(QStringLiteral("certificados")));
        QFile::remove(arquivo);
        QFile::copy(folha.pfx, arquivo);
        QFile f(arquivo);
        // The file is opened because QFile::setFileTime works only on an open file; the
        // modification time is then set diasAtras days back.
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addDays(-diasAtras), QFileDevice::FileModificationTime);
        return arquivo;
    }

    void configurar(TDFeSSL &ssl, const QString &local, const QString &url)
    {
        comOpenSSL(ssl);
        // URL and local path together: the local file serves as the copy of what the URL provides.
        ssl.SetURLPFX(url);
        ssl.SetArquivoPFX(local);
    }

    static inline std::unique_ptr<servteste::Servidor> servidor;
    qsizetype m_pedidosAntes = 0;
    QTemporaryDir m_pasta;
};

TEST_F(CertificadoDeEndereco, CopyFarFromExpiryOrWrittenTodayIsUsedWithoutRequest)
{
    struct Caso
    {
        certteste::Folha folha;
        int diasAtras;
    };
    // A copy with twenty days left, written three days ago, is used as it is; one with ten days
    // left is also used when it was written today.
    for (const Caso &c : {Caso{longe(), 3}, Caso{perto(), 0}}) {
        TDFeSSL ssl;
        configurar(ssl, copiaLocal(c.folha, c.diasAtras), url("/arquivo/empresa.pfx"));
        ssl.GarantirCertificadoCarregado();
        EXPECT_EQ(ssl.CertCNPJ(), QStringLiteral("11222333000181"));
    }
    // Neither case sent a request to the address.
    EXPECT_TRUE(pedidos().isEmpty());
}

TEST_F(CertificadoDeEndereco, CopyNearExpiryIsFetchedAgainAndReplaced)
{
    const QString local = copiaLocal(perto(), 3);
    TDFeSSL ssl;
    configurar(ssl, local, url("/arquivo/empresa.pfx"));
    ssl.GarantirCertificadoCarregado();
    // The fetched certificate expires far later, and the local file now holds the downloaded
    // bytes.
    EXPECT_GT(ssl.CertDataVenc(), QDateTime::currentDateTime().addDays(300));
    EXPECT_EQ(certteste::ler(local), certteste::ler(certteste::empresa().pfx));
    ASSERT_EQ(pedidos().size(), 1);
    EXPECT_EQ(pedidos().at(0).value(QStringLiteral("metodo")).toString(), QStringLiteral("GET"));
}

TEST_F(CertificadoDeEndereco, FetchedCertificateOfAnotherCompanyKeepsTheCopy)
{
    // Called only for its side effect of creating that certificate's files.
    certteste::somenteOtherName();
    const QString local = copiaLocal(perto(), 3);
    const QString outra = url("/arquivo/othername.pfx");
    TDFeSSL ssl;
    configurar(ssl, local, outra);
    // The downloaded certificate's CNPJ differs from the local copy's, so it is refused and the
    // copy is not overwritten.
    EXPECT_EQ(falha([&] { ssl.GarantirCertificadoCarregado(); }),
              QStringLiteral("CNPJ do Certificado obtido de %1 é diferente do CNPJ atual").arg(outra));
    EXPECT_EQ(certteste::ler(local), certteste::ler(perto().pfx));
}

// A refused download leaves nothing of it behind: no key of the other
// company to sign with, and the next attempt goes to the address again
// instead of taking the refused bytes as the company's certificate.
TEST_F(CertificadoDeEndereco, RefusedDownloadLeavesNothingLoadedAndIsRefusedAgain)
{
    certteste::somenteOtherName();
    struct Caso
    {
        QString local;
        QString url;
        QString mensagem;
    };
    const QString outra = url("/arquivo/othername.pfx");
    const QString invalido = url("/arquivo/servidor.py");
    // One case has a local copy and fetches another company's certificate; the other has no local
    // copy and fetches a file that is not a certificate.
    const Caso casos[] = {
        {copiaLocal(perto(), 3), outra, QStringLiteral("CNPJ do Certificado obtido de %1 é diferente do CNPJ atual").arg(outra)},
        {QString(), invalido, QStringLiteral("Certificado obtido de %1 é inválido").arg(invalido)},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.url.toStdString());
        TDFeSSL ssl;
        configurar(ssl, c.local, c.url);
        EXPECT_EQ(falha([&] { ssl.GarantirCertificadoCarregado(); }), c.mensagem);
        EXPECT_FALSE(ssl.CertificadoLido());
        EXPECT_TRUE(ssl.DadosCertificado().CNPJ.isEmpty());
        // The configured sources stay as they were, while the loaded data is cleared.
        EXPECT_EQ(ssl.URLPFX(), c.url);
        EXPECT_EQ(ssl.ArquivoPFX(), c.local);
        EXPECT_TRUE(ssl.DadosPFX().isEmpty());
        // Signing loads the certificate anew and meets the same refusal.
        EXPECT_EQ(falha([&] { ssl.CalcHash(QStringLiteral("<a/>"), dgstSHA1, fshBase64, true); }), c.mensagem);
        EXPECT_EQ(falha([&] { ssl.GarantirCertificadoCarregado(); }), c.mensagem);
    }
}

TEST_F(CertificadoDeEndereco, FailedDownloads)
{
    const QString ausente = url("/arquivo/nenhum.pfx");
    const QString invalido = url("/arquivo/servidor.py");
    TDFeSSL ssl;
    configurar(ssl, QString(), ausente);
    // An HTTP error status is reported with its code and the address.
    EXPECT_EQ(falha([&] { ssl.GarantirCertificadoCarregado(); }),
              QStringLiteral("Http erro 404, baixando Certificado de %1").arg(ausente));
    ssl.SetURLPFX(invalido);
    EXPECT_EQ(falha([&] { ssl.GarantirCertificadoCarregado(); }),
              QStringLiteral("Certificado obtido de %1 é inválido").arg(invalido));
    // UseCertificateHTTP is still true after both failed downloads.
    EXPECT_TRUE(ssl.UseCertificateHTTP);
}

} // namespace
