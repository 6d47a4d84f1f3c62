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
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QIODevice;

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

    // Assign the names through these: they derive RazaoSocial and CNPJ from
    // the subject and Certificadora from the issuer.
    void SetSubjectName(const QString &valor);
    void SetIssuerName(const QString &valor);

    void Clear();
};

// The certificates of a listing, owned.
class TListaCertificados
{
public:
    // A new empty record at the end.
    TDadosCertificado &Novo();
    int Count() const { return static_cast<int>(m_itens.size()); }
    TDadosCertificado &operator[](int i) { return *m_itens.at(static_cast<std::size_t>(i)); }
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TDadosCertificado>> m_itens;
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
    TListaCertificados &ListaCertificados() { return m_lista; }
    bool CertificadoLido() const { return m_certificadoLido; }

    // Unloads, then loads from the first source set in the facade: URLPFX,
    // DadosPFX, ArquivoPFX, NumeroSerie.
    void CarregarCertificado();
    void GarantirCertificadoCarregado();
    virtual void LiberarCertificado();
    virtual void Clear();
    QDateTime GetValidadeCertificado();
    QString GetCNPJCertificado();

    // What the transport authenticates with; none in the base.
    virtual void *GetHandleCertificado();
    // The PKCS#12 bytes of the certificate: the facade's DadosPFX.
    virtual QByteArray GetDadosPFXCertificado();
    virtual QString GetVersao();
    // The raw digest of the stream, or the raw RSA signature of it.
    virtual void CalcHash(QIODevice *AStream, TSSLDgst Digest, bool Assina, QByteArray &Resposta);
    // A signature is checked with the certificate's public key; a plain hash
    // passes when the computed digest occurs within the given bytes.
    virtual bool ValidarHash(QIODevice *AStream, TSSLDgst Digest, const QByteArray &Hash, bool Assinado);
    virtual QString SelecionarCertificado();
    virtual void LerCertificadosStore();
    // Loads only the public certificate (X.509 DER in Base64).
    virtual bool CarregarCertificadoPublico(const QString &DadosX509Base64);

protected:
    // Reads the file into the facade's DadosPFX, then loads the data.
    virtual void CarregarCertificadoDeArquivoPFX();
    // The facade's ArquivoPFX is the local copy of the download: it is used
    // while it is far from expiry, else the address is fetched again.
    virtual void CarregarCertificadoDeURLPFX();
    virtual void CarregarCertificadoDeDadosPFX();
    virtual void CarregarCertificadoDeNumeroSerie();
    virtual void LerDadosCertificado();

    TDFeSSL *FpDFeSSL;
    bool m_certificadoLido = false;

private:
    TDadosCertificado m_dados;
    TListaCertificados m_lista;
};

// Base of the HTTP transports; the transport of no library, whose requests
// reach nothing.
class TDFeSSLHttpClass
{
public:
    explicit TDFeSSLHttpClass(TDFeSSL *AOwner);
    virtual ~TDFeSSLHttpClass();

    TDFeSSLHttpClass(const TDFeSSLHttpClass &) = delete;
    TDFeSSLHttpClass &operator=(const TDFeSSLHttpClass &) = delete;

    QByteArray DataReq;
    QByteArray DataResp;
    // "Name: value" lines.
    QStringList HeaderReq;
    QStringList HeaderResp;
    QString URL;
    QString Method;
    QString MimeType;
    QString SoapAction;
    int HTTPResultCode = 0;
    // The socket error of a failed request (10060: time-out).
    int InternalErrorCode = 0;

    TDFeSSL *Owner() const { return FpDFeSSL; }
    void Clear();
    // POST of a content, GET without one. Every failure, also a status
    // outside 200..202 when ValidarRetorno is on, comes out as one
    // ERURoDFeException with the codes, the URL, the transport's error text
    // and the response read so far.
    QString Enviar(const QString &ConteudoXML, const QString &AURL, const QString &ASoapAction,
                   const QString &AMimeType, const QString &AAuthorization, bool ValidarRetorno);
    void ExecutarMetodo(const QString &AMethod, const QString &AURL);

    virtual void ConfigurarConexao();
    virtual QString GetDescricaoUltimoErro();
    // Performs the request; raises when it could not be made (not for an
    // HTTP status).
    virtual void Execute();
    // May be called from another thread while Execute runs.
    virtual void Abortar();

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

    // docElement receives the Signature as its last child; infElement is
    // the signed element; IdAttr names its identifying attribute ("Id" when
    // empty). IdSignature and IdSignatureValue are written as they are into
    // the start tags of Signature and SignatureValue.
    virtual QString Assinar(const QString &ConteudoXML, const QString &docElement, const QString &infElement,
                            const QString &SignatureNode, const QString &SelectionNamespaces,
                            const QString &IdSignature, const QString &IdAttr, const QString &IdSignatureValue);
    // False with the message for a document that breaks the schema.
    virtual bool Validar(const QString &ConteudoXML, const QString &ArqSchema, QString &MsgErro);
    // False with the message when the digest or the signature value does not
    // match; the facade's certificate is unloaded afterwards.
    virtual bool ValidarAssinatura(const QString &ConteudoXML, QString &MsgErro, const QString &infElement,
                                   const QString &SignatureNode = QString(),
                                   const QString &SelectionNamespaces = QString());

    // The digest named by the SignatureMethod of a signature's text.
    TSSLDgst ObterDigestAssinatura(const QString &SignatureXML);

protected:
    TDFeSSL *FpDFeSSL;
};

// Sends one request on a thread of its own, so that the caller can give up
// at a deadline; the facade's per-thread mode.
class TDFeSendThread
{
public:
    using TFabricaTransporte = std::function<std::unique_ptr<TDFeSSLHttpClass>(TDFeSSL *)>;

    // Starts at once. Raises "TDFeSendThread, parâmetros inválidos" without
    // an owner, a content or a URL.
    TDFeSendThread(TDFeSSL *AOwner, const TFabricaTransporte &Transporte, const QString &ConteudoXML,
                   const QString &AURL, const QString &ASoapAction, const QString &AMimeType);
    // Waits for a thread that was not told to abort.
    ~TDFeSendThread();

    TDFeSendThread(const TDFeSendThread &) = delete;
    TDFeSendThread &operator=(const TDFeSendThread &) = delete;

    bool Finished() const;
    QString Resposta() const;
    QString Erro() const;
    // Interrupts the request; the thread then cleans up after itself.
    void Abort();

private:
    struct Estado;
    std::shared_ptr<Estado> m_estado;
    struct Linha;
    std::unique_ptr<Linha> m_linha;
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
    static constexpr int TimeOutPadrao = 5000;
    int TimeOut = TimeOutPadrao;
    bool TimeOutPorThread = false;
    // The time-out a send uses: zero or less would mean no deadline at all,
    // and a silent server would hang the call, so it takes the default.
    int TimeOutEfetivo() const { return TimeOut > 0 ? TimeOut : TimeOutPadrao; }
    QString NameSpaceURI;
    bool UseCertificateHTTP = true;
    TDFeSSLAntesDeAssinar AntesDeAssinar;
    // The folder of PKCS#12 files (*.pfx, *.p12) searched when the
    // certificate is chosen by NumeroSerie; $KELVORA_CERTIFICADOS, else
    // "kelvora/certificados" in the user's data folder.
    QString PastaCertificados;
    // PEM file of the authorities trusted for the servers (the tax
    // authorities' servers are mostly ICP-Brasil's, which the system's list
    // lacks); $KELVORA_AUTORIDADES, else "autoridades.pem" of
    // PastaCertificados when it exists; empty: the system's list.
    QString ArquivoAutoridades;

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
    // Loads the certificate first.
    void *CertificadoHandle();
    void GarantirCertificadoCarregado();
    void LiberarCertificado();
    // Unloads, then loads the public certificate alone (false for an empty
    // text).
    virtual bool CarregarCertificadoPublico(const QString &DadosX509Base64);

    // The signed text; a UTF-8 declaration of the input is given back as it
    // was written.
    QString Assinar(const QString &ConteudoXML, const QString &docElement, const QString &infElement,
                    const QString &SignatureNode = QString(), const QString &SelectionNamespaces = QString(),
                    const QString &IdSignature = QString(), const QString &IdAttr = QString(),
                    const QString &IdSignatureValue = QString());
    bool Validar(const QString &ConteudoXML, const QString &ArqSchema, QString &MsgErro);

    // Digest (or its RSA signature) of the stream or of the UTF-8 bytes of
    // a text, as upper-case hexadecimal, Base64 or the raw bytes.
    QByteArray CalcHashStream(QIODevice *AStream, TSSLDgst Digest, TFormatoSaidaHash Saida, bool Assina = false);
    QByteArray CalcHash(const QString &AText, TSSLDgst Digest, TFormatoSaidaHash Saida, bool Assina = false);
    bool ValidarHashStream(QIODevice *AStream, TSSLDgst Digest, const QByteArray &Hash, bool Assinado = false);
    bool ValidarHash(const QString &AText, TSSLDgst Digest, const QByteArray &Hash, bool Assinado = false);

    // Refuses a document of another company than the certificate's (the
    // branches of one company pass); CPFs are not checked.
    void ConferirCNPJCertificado(const QString &CNPJDocumento);

    // The response body of a POST (GET for an empty content). An empty
    // MimeType is "application/soap+xml; charset=utf-8".
    QString Enviar(const QString &ConteudoXML, const QString &AURL, const QString &ASoapAction,
                   const QString &AMimeType = QString(), const QString &AAuthorization = QString(),
                   bool ValidarRetorno = true);
    // A plain GET; no lock, no status check (read HTTPResultCode).
    QByteArray HTTPGet(const QString &AURL);
    int HTTPResultCode() const { return m_http->HTTPResultCode; }
    int InternalErrorCode() const { return m_http->InternalErrorCode; }

    TDFeSSLCryptClass *SSLCryptClass() const { return m_crypt.get(); }
    TDFeSSLHttpClass *SSLHttpClass() const { return m_http.get(); }
    TDFeSSLXmlSignClass *SSLXmlSignClass() const { return m_xmlSign.get(); }

protected:
    // The back-end of a library (the refusing base for those not built).
    virtual std::unique_ptr<TDFeSSLCryptClass> CriarSSLCryptClass(TSSLCryptLib lib);
    virtual std::unique_ptr<TDFeSSLHttpClass> CriarSSLHttpClass(TSSLHttpLib lib);
    virtual std::unique_ptr<TDFeSSLXmlSignClass> CriarSSLXmlSignClass(TSSLXmlSignLib lib);

private:
    friend class TDFeSendThread;

    void liberarSeCarregado();
    QString enviarPorThread(const QString &ConteudoXML, const QString &AURL, const QString &ASoapAction,
                            const QString &AMimeType);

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
    // Serialises the sends; shared with a worker that outlives its wait.
    std::shared_ptr<std::mutex> m_secaoCritica;
};

namespace kv {

// The password scrambling of the fiscal-document settings, its own inverse:
// each byte is XORed with the key byte at the same position taken
// cyclically, except a byte equal to its key byte, which stays. An empty key
// or text leaves the text as it is.
QByteArray embaralharSenha(const QByteArray &texto, const QByteArray &chave);
// A fresh scrambling key: the current time as "hhnnsszzz".
QByteArray novaChaveSenha();

// Names derived from a certificate's text names: the company name and the
// CNPJ (or CPF) of the subject's common name "NAME:NUMBER", and the
// certification authority of the issuer's common name.
QString razaoSocialDoSujeito(const QString &subjectName);
QString cnpjDoSujeito(const QString &subjectName);
QString certificadoraDoEmissor(const QString &issuerName);

// The defaults of TDFeSSL::PastaCertificados and ArquivoAutoridades.
QString pastaCertificadosPadrao();
QString arquivoAutoridadesPadrao(const QString &pastaCertificados);

// The user's text of an exception: the message of ours, what() of others.
QString mensagemDaExcecao(const std::exception &e);

} // namespace kv
