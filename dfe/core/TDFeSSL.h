#pragma once
// The certificate, signature and transport facade of a fiscal-document
// component: it holds the certificate sources, the password (never in clear)
// and the library choices, and forwards the work to three back-ends, one per
// concern. The base back-ends below refuse what they cannot do; the concrete
// ones derive from them.

#include "dfe/core/DFeSSLTipos.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

// TLS versions of the socket library.
enum TSSLType { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_TLSv1_3, LT_SSHv2 };

// Called before signing with a copy of the XML; a handler that changes the
// copy has signed it itself.
using TDFeSSLAntesDeAssinar =
    std::function<void(QString &ConteudoXML, const QString &docElement, const QString &infElement,
                       const QString &SignatureNode, const QString &SelectionNamespaces, const QString &IdSignature)>;

class TDFeSSL;

// The data of the loaded certificate.
class TDadosCertificado
{
public:
    QString NumeroSerie;
    QString ThumbPrint;
    QString SubjectName;
    QString RazaoSocial;
    QString CNPJ;
    QDateTime DataVenc;
    QDateTime DataInicioValidade;
    QString IssuerName;
    QString Certificadora;
    QString DERBase64;
    // 0 undetermined, 1 key in software (A1), 2 key on a token or card (A3).
    int Tipo = 0;

    void Clear();
};

// Base of the certificate and digest back-ends, and the back-end of no
// library: it knows the order of the certificate sources and refuses to load
// any of them.
class TDFeSSLCryptClass
{
public:
    explicit TDFeSSLCryptClass(TDFeSSL *AOwner);
    virtual ~TDFeSSLCryptClass();

    TDFeSSLCryptClass(const TDFeSSLCryptClass &) = delete;
    TDFeSSLCryptClass &operator=(const TDFeSSLCryptClass &) = delete;

    TDadosCertificado &DadosCertificado() { return m_dados; }
    bool CertificadoLido() const { return m_certificadoLido; }

    // Unloads, then loads from the first source set in the facade: URLPFX,
    // DadosPFX, ArquivoPFX, NumeroSerie.
    void CarregarCertificado();
    void GarantirCertificadoCarregado();
    virtual void LiberarCertificado();
    virtual void Clear();
    QDateTime GetValidadeCertificado();
    QString GetCNPJCertificado();

protected:
    // Reads the file into the facade's DadosPFX, then loads the data.
    virtual void CarregarCertificadoDeArquivoPFX();
    virtual void CarregarCertificadoDeURLPFX();
    virtual void CarregarCertificadoDeDadosPFX();
    virtual void CarregarCertificadoDeNumeroSerie();
    virtual void LerDadosCertificado();

    TDFeSSL *FpDFeSSL;
    bool m_certificadoLido = false;

private:
    TDadosCertificado m_dados;
};

// Base of the HTTP transports; the transport of no library.
class TDFeSSLHttpClass
{
public:
    explicit TDFeSSLHttpClass(TDFeSSL *AOwner);
    virtual ~TDFeSSLHttpClass();

    TDFeSSLHttpClass(const TDFeSSLHttpClass &) = delete;
    TDFeSSLHttpClass &operator=(const TDFeSSLHttpClass &) = delete;

protected:
    TDFeSSL *FpDFeSSL;
};

// Base of the XML signing and schema back-ends; the back-end of no library.
class TDFeSSLXmlSignClass
{
public:
    explicit TDFeSSLXmlSignClass(TDFeSSL *AOwner);
    virtual ~TDFeSSLXmlSignClass();

    TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass &) = delete;
    TDFeSSLXmlSignClass &operator=(const TDFeSSLXmlSignClass &) = delete;

protected:
    TDFeSSL *FpDFeSSL;
};

class TDFeSSL
{
public:
    TDFeSSL();
    ~TDFeSSL();

    TDFeSSL(const TDFeSSL &) = delete;
    TDFeSSL &operator=(const TDFeSSL &) = delete;

    // Settings without side effects.
    TSSLType SSLType = LT_TLSv1_2;
    TSSLDgst SSLDgst = dgstSHA1;
    TSSLC14NMode SSLC14NMode = cmC14N_1_0;
    TSSLStoreLocation StoreLocation = slCurrentUser;
    QString StoreName = QStringLiteral("My");
    QString ProxyHost;
    QString ProxyPort;
    QString ProxyUser;
    QString ProxyPass;
    // Milliseconds; also the deadline of the per-thread send.
    int TimeOut = 5000;
    bool TimeOutPorThread = false;
    QString NameSpaceURI;
    bool UseCertificateHTTP = true;
    TDFeSSLAntesDeAssinar AntesDeAssinar;

    // A library change replaces its back-end at once (a loaded certificate
    // goes with the old crypto back-end).
    TSSLCryptLib SSLCryptLib() const { return m_sslCryptLib; }
    void SetSSLCryptLib(TSSLCryptLib valor);
    TSSLHttpLib SSLHttpLib() const { return m_sslHttpLib; }
    void SetSSLHttpLib(TSSLHttpLib valor);
    // xsXmlSec, xsMsXml and xsMsXmlCapicom are refused with
    // ERURoDFeException; the stored value and the back-end stay then.
    TSSLXmlSignLib SSLXmlSignLib() const { return m_sslXmlSignLib; }
    void SetSSLXmlSignLib(TSSLXmlSignLib valor);

    // Certificate sources: a non-empty value clears the sources it excludes
    // and unloads a loaded certificate.
    QString ArquivoPFX() const { return m_arquivoPFX; }
    void SetArquivoPFX(const QString &valor);
    QByteArray DadosPFX() const { return m_dadosPFX; }
    void SetDadosPFX(const QByteArray &valor);
    QString URLPFX() const { return m_urlPFX; }
    void SetURLPFX(const QString &valor);
    // Stored without blanks, in upper case.
    QString NumeroSerie() const { return m_numeroSerie; }
    void SetNumeroSerie(const QString &valor);
    // Kept scrambled with a key taken from the time of the assignment.
    QString Senha() const;
    void SetSenha(const QString &valor);

    TDadosCertificado &DadosCertificado() { return m_crypt->DadosCertificado(); }
    bool CertificadoLido() const { return m_crypt && m_crypt->CertificadoLido(); }
    // Both load the certificate when needed.
    QDateTime CertDataVenc();
    QString CertCNPJ();
    void GarantirCertificadoCarregado();
    void LiberarCertificado();

    TDFeSSLCryptClass *SSLCryptClass() const { return m_crypt.get(); }
    TDFeSSLHttpClass *SSLHttpClass() const { return m_http.get(); }
    TDFeSSLXmlSignClass *SSLXmlSignClass() const { return m_xmlSign.get(); }

protected:
    // The back-end of a library (the refusing base for those not built).
    virtual std::unique_ptr<TDFeSSLCryptClass> CriarSSLCryptClass(TSSLCryptLib lib);
    virtual std::unique_ptr<TDFeSSLHttpClass> CriarSSLHttpClass(TSSLHttpLib lib);
    virtual std::unique_ptr<TDFeSSLXmlSignClass> CriarSSLXmlSignClass(TSSLXmlSignLib lib);

private:
    TSSLCryptLib m_sslCryptLib = cryNone;
    TSSLHttpLib m_sslHttpLib = httpNone;
    TSSLXmlSignLib m_sslXmlSignLib = xsNone;
    QString m_arquivoPFX;
    QByteArray m_dadosPFX;
    QString m_urlPFX;
    QString m_numeroSerie;
    QByteArray m_senhaEmbaralhada;
    QByteArray m_chaveSenha;
    std::unique_ptr<TDFeSSLCryptClass> m_crypt;
    std::unique_ptr<TDFeSSLHttpClass> m_http;
    std::unique_ptr<TDFeSSLXmlSignClass> m_xmlSign;
};

namespace kv {

// The password scrambling of the fiscal-document settings, its own inverse:
// each byte is XORed with the key byte at the same position taken
// cyclically, except a byte equal to its key byte, which stays. An empty key
// or text leaves the text as it is.
QByteArray embaralharSenha(const QByteArray &texto, const QByteArray &chave);
// A fresh scrambling key: the current time as "hhnnsszzz".
QByteArray novaChaveSenha();

} // namespace kv
