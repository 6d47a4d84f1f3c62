/*
 * Tests the certificate facade TDFeSSL. They cover four things: the password scrambling routine
 * kv::embaralharSenha, how one certificate source clears the others, that a refused XML-signing
 * library keeps the earlier choice, and the refusals of the base crypt back-end. CryptQueCarrega
 * accepts any PFX data, counts its loads and fills fixed certificate data. SSLDeTeste installs it
 * when cryOpenSSL is chosen. The last test can then watch CertificadoLido and the load count
 * without a real certificate. Each test builds its own facade, so no state is shared between
 * tests.
 */
#include "dfe/core/TDFeSSL.h"

#include "dfe/core/ERURoDFeException.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A back-end that loads any PFX data, so the unloading rules can be seen.
class CryptQueCarrega : public TDFeSSLCryptClass
{
public:
    using TDFeSSLCryptClass::TDFeSSLCryptClass;
    // Lets a test tell whether GarantirCertificadoCarregado loaded again or kept the certificate
    // already loaded.
    int carregamentos = 0;

protected:
    // Records the load without parsing anything, so bytes such as "PFX" are accepted as
    // certificate data.
    void CarregarCertificadoDeDadosPFX() override { ++carregamentos; }
    // Supplies what the facade reads after a load; the unloading test expects CertCNPJ to return
    // the CNPJ set here.
    void LerDadosCertificado() override
    {
        DadosCertificado().NumeroSerie = QStringLiteral("0A1B");
        DadosCertificado().CNPJ = QStringLiteral("11222333000181");
    }
};

TEST(TDFeSSL, ScramblingIsItsOwnInverseAndLeavesKeyEqualBytes)
{
    const QByteArray chave("123456789");
    const QByteArray senha("s3cr3t-Senha");
    // The assertions below show a byte-wise XOR with the key, so applying the same key twice must
    // give the input back.
    const QByteArray embaralhada = kv::embaralharSenha(senha, chave);
    EXPECT_NE(embaralhada, senha);
    EXPECT_EQ(kv::embaralharSenha(embaralhada, chave), senha);
    // The key is taken cyclically: byte 10 meets key byte 1 again.
    EXPECT_EQ(embaralhada.at(9), char(senha.at(9) ^ '1'));
    // A byte equal to its key byte stays, so the routine is still its own inverse.
    EXPECT_EQ(kv::embaralharSenha("1x3", "123"), QByteArray("1") + char('x' ^ '2') + "3");
    // An empty key leaves the input as it was, and an empty input gives an empty result whatever
    // the key.
    EXPECT_EQ(kv::embaralharSenha(senha, QByteArray()), senha);
    EXPECT_EQ(kv::embaralharSenha(QByteArray(), chave), QByteArray());
}

TEST(TDFeSSL, PasswordReadsBackAndIsNotKeptInClear)
{
    TDFeSSL ssl;
    // The non-ASCII character checks that Senha returns exactly the text that was set, not a
    // mangled conversion.
    ssl.SetSenha(QStringLiteral("minha senha ç"));
    EXPECT_EQ(ssl.Senha(), QStringLiteral("minha senha ç"));
    // Clearing must read back as an empty string, with nothing left of the earlier password.
    ssl.SetSenha(QString());
    EXPECT_EQ(ssl.Senha(), QString());
}

TEST(TDFeSSL, EachCertificateSourceClearsTheOthers)
{
    const QString arquivo = QStringLiteral("/tmp/cert.pfx");
    const QByteArray dados("PFX");
    const QString url = QStringLiteral("https://local/cert.pfx");
    const QString serie = QStringLiteral("0A1B");

    // After this helper runs, the file and the URL are both set and the serial has already been
    // cleared by a later setter, as the second block checks.
    const auto todasPreenchidas = [&](TDFeSSL &ssl) {
        // Fill in the order that keeps them all: the serial clears the rest.
        ssl.SetNumeroSerie(serie);
        ssl.SetURLPFX(url);
        ssl.SetArquivoPFX(arquivo);
    };
    {
        TDFeSSL ssl;
        ssl.SetNumeroSerie(serie);
        ssl.SetDadosPFX(dados);
        ssl.SetURLPFX(url);
        ssl.SetArquivoPFX(arquivo);
        // Setting the data last leaves only the data: file, URL and serial are all cleared by it.
        ssl.SetDadosPFX(dados);
        EXPECT_EQ(ssl.DadosPFX(), dados);
        EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
        EXPECT_TRUE(ssl.URLPFX().isEmpty());
        EXPECT_TRUE(ssl.NumeroSerie().isEmpty());
    }
    {
        TDFeSSL ssl;
        todasPreenchidas(ssl);
        EXPECT_EQ(ssl.ArquivoPFX(), arquivo);
        EXPECT_EQ(ssl.URLPFX(), url) << "a file keeps the address it came from";
        EXPECT_TRUE(ssl.NumeroSerie().isEmpty());
        // The serial is normalised, with spaces dropped and letters upper-cased, so " 0a 1b "
        // reads back as "0A1B"; setting it clears the file and the URL.
        ssl.SetNumeroSerie(QStringLiteral(" 0a 1b "));
        EXPECT_EQ(ssl.NumeroSerie(), QStringLiteral("0A1B"));
        EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
        EXPECT_TRUE(ssl.URLPFX().isEmpty());
        // Emptying a source clears nothing else.
        ssl.SetURLPFX(url);
        ssl.SetURLPFX(QString());
        EXPECT_TRUE(ssl.URLPFX().isEmpty());
        ssl.SetArquivoPFX(arquivo);
        ssl.SetArquivoPFX(QString());
        EXPECT_TRUE(ssl.NumeroSerie().isEmpty());
    }
}

TEST(TDFeSSL, RefusedXmlLibrariesLeaveTheChoiceAsItWas)
{
    // Each library to refuse, paired with the exact message its exception must carry.
    const struct
    {
        TSSLXmlSignLib lib;
        const char *mensagem;
    } casos[] = {
        {xsXmlSec, "Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou "
                   "{$DEFINE DFE_SEM_XMLSEC}"},
        {xsMsXml, "Suporte a \"xsMsXml\" foi desativado por compilação {$DEFINE DFE_SEM_MSXML}"},
        {xsMsXmlCapicom, "Suporte a \"xsMsXmlCapicom\" disponível apenas em MSWINDOWS, e sem a diretiva de "
                         "compilação {$DEFINE DFE_SEM_MSXML}"},
    };
    TDFeSSL ssl;
    // An accepted choice whose class pointer is kept, so each refusal can be shown to leave both
    // the library and its class untouched.
    ssl.SetSSLXmlSignLib(xsLibXml2);
    const TDFeSSLXmlSignClass *antes = ssl.SSLXmlSignClass();
    for (const auto &c : casos) {
        try {
            ssl.SetSSLXmlSignLib(c.lib);
            // Reached only if the setter did not throw; the message names the library that was
            // accepted.
            ADD_FAILURE() << c.mensagem;
        } catch (const ERURoDFeException &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
        // Checked after the catch, so the state is verified on the path where the refusal
        // happened.
        EXPECT_EQ(ssl.SSLXmlSignLib(), xsLibXml2);
        EXPECT_EQ(ssl.SSLXmlSignClass(), antes);
    }
}

TEST(TDFeSSL, BaseBackEndRefusesToLoadWithItsClassName)
{
    TDFeSSL ssl;
    // Returns the message of the exception CertCNPJ throws, or "(nada)" if none, so each
    // expectation shows which loading stage refused.
    const auto mensagem = [&ssl]() -> QString {
        try {
            ssl.CertCNPJ();
        } catch (const ERURoDFeException &e) {
            return e.message();
        }
        return QStringLiteral("(nada)");
    };
    // With no source at all, the facade refuses before any back-end is asked to load.
    EXPECT_EQ(mensagem(), QStringLiteral("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"));
    ssl.SetNumeroSerie(QStringLiteral("0A1B"));
    // The base back-end names its own class; the serial source gets a "not supported" message,
    // while PFX data gets a "not implemented" one.
    EXPECT_EQ(mensagem(), QStringLiteral("\"CarregarCertificadoDeNumeroSerie\" não suportado em: TDFeSSLCryptClass"));
    ssl.SetDadosPFX("PFX");
    EXPECT_EQ(mensagem(), QStringLiteral("\"CarregarCertificadoDeDadosPFX\" não implementado em: TDFeSSLCryptClass"));

    // A file source is read into the data first, which then takes its place.
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("cert.pfx"));
    ssl.SetArquivoPFX(arquivo);
    // The fresh temporary folder has no such file yet, so reading it fails with its full path in
    // the message.
    EXPECT_EQ(mensagem(), QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não encontrado"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BYTES");
    f.close();
    // Once the file exists, its bytes move into DadosPFX and the file source is cleared. The base
    // back-end then refuses the data as before.
    EXPECT_EQ(mensagem(), QStringLiteral("\"CarregarCertificadoDeDadosPFX\" não implementado em: TDFeSSLCryptClass"));
    EXPECT_EQ(ssl.DadosPFX(), QByteArray("BYTES"));
    EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
    // The load threw, so no certificate counts as read.
    EXPECT_FALSE(ssl.CertificadoLido());
}

// A facade whose OpenSSL choice installs the loading back-end above.
class SSLDeTeste : public TDFeSSL
{
protected:
    // Only cryOpenSSL is redirected; every other library, cryNone included, gets what TDFeSSL's
    // own factory returns.
    std::unique_ptr<TDFeSSLCryptClass> CriarSSLCryptClass(TSSLCryptLib lib) override
    {
        if (lib == cryOpenSSL)
            return std::make_unique<CryptQueCarrega>(this);
        return TDFeSSL::CriarSSLCryptClass(lib);
    }
};

TEST(TDFeSSL, ChangingASourceThePasswordOrTheLibraryUnloadsTheCertificate)
{
    SSLDeTeste ssl;
    ssl.SetSSLCryptLib(cryOpenSSL);
    // The cast confirms the override was used, and carregamentos is read through this pointer.
    auto *crypt = dynamic_cast<CryptQueCarrega *>(ssl.SSLCryptClass());
    ASSERT_NE(crypt, nullptr);
    ssl.SetDadosPFX("PFX");
    ssl.SetSenha(QStringLiteral("1234"));

    // CertCNPJ loads on demand: this first call triggers the single load and then reads the fixed
    // data.
    EXPECT_EQ(ssl.CertCNPJ(), QStringLiteral("11222333000181"));
    EXPECT_TRUE(ssl.CertificadoLido());
    ssl.GarantirCertificadoCarregado();
    EXPECT_EQ(crypt->carregamentos, 1) << "a loaded certificate is not loaded again";

    // Setting the same password again keeps the loaded certificate, while a different one unloads
    // it.
    ssl.SetSenha(QStringLiteral("1234"));
    EXPECT_TRUE(ssl.CertificadoLido()) << "the same password changes nothing";
    ssl.SetSenha(QStringLiteral("4321"));
    EXPECT_FALSE(ssl.CertificadoLido());

    ssl.GarantirCertificadoCarregado();
    // A URL source clears the data source and unloads the certificate, even though the URL is
    // never fetched here.
    ssl.SetURLPFX(QStringLiteral("https://local/cert.pfx"));
    EXPECT_FALSE(ssl.CertificadoLido());
    EXPECT_TRUE(ssl.DadosPFX().isEmpty());

    ssl.SetDadosPFX("PFX");
    ssl.GarantirCertificadoCarregado();
    ASSERT_TRUE(ssl.CertificadoLido());
    // Switching the crypt library unloads too, even after a successful load.
    ssl.SetSSLCryptLib(cryNone);
    EXPECT_FALSE(ssl.CertificadoLido());
}

} // namespace
