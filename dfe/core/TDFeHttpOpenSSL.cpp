/*
 * Sends one HTTP GET or POST per Execute through a fresh libcurl handle, with proxy, TLS version,
 * time-out and an optional client certificate. ConfigurarConexao must run first: it copies the
 * owner's settings into the private Conexao and takes its own references on the OpenSSL
 * certificate, key and chain. A TLS callback later installs those in each handshake. During the
 * transfer the Conexao is the user data of the body, progress and TLS callbacks, so it also
 * carries the abort flag, the body bound and the last error text. A failed transfer sets
 * InternalErrorCode and the error text, then throws ERURoDFeException.
 */
#include "dfe/core/TDFeHttpOpenSSL.h"

#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/TDFeOpenSSL.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <mutex>

namespace {

void hoIniciarCurl()
{
    // libcurl's global initialisation is not thread-safe, so std::call_once runs it once for the
    // process, however many transports are built and from whatever threads.
    static std::once_flag umaVez;
    std::call_once(umaVez, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The socket error codes the web-service layer reports on.
int hoCodigoInterno(CURLcode rc)
{
    switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
        return 10060;
    case CURLE_COULDNT_CONNECT:
        return 10061;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return 11001;
    case CURLE_ABORTED_BY_CALLBACK:
        return 10004;
    default:
        return static_cast<int>(rc);
    }
}

// Setting the minimum and the maximum to the same version pins the handshake to exactly that
// version; LT_all and LT_SSHv2 fall through to the library default, which lets the two sides
// negotiate.
long hoVersaoTLS(TSSLType tipo)
{
    switch (tipo) {
    case LT_SSLv2:
        return CURL_SSLVERSION_SSLv2;
    case LT_SSLv3:
        return CURL_SSLVERSION_SSLv3;
    case LT_TLSv1:
        return static_cast<long>(CURL_SSLVERSION_TLSv1_0) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_0);
    case LT_TLSv1_1:
        return static_cast<long>(CURL_SSLVERSION_TLSv1_1) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_1);
    case LT_TLSv1_2:
        return static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2);
    case LT_TLSv1_3:
        return static_cast<long>(CURL_SSLVERSION_TLSv1_3) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_3);
    case LT_all:
    case LT_SSHv2:
        break;
    }
    return CURL_SSLVERSION_DEFAULT;
}

} // namespace

struct TDFeHttpOpenSSL::Conexao
{
    QString proxyHost;
    QString proxyPort;
    QString proxyUser;
    QString proxyPass;
    TSSLType sslType = LT_TLSv1_2;
    int timeOut = 0;
    QString autoridades;
    // Our own references, so the request does not depend on the owner.
    X509 *certificado = nullptr;
    EVP_PKEY *chave = nullptr;
    STACK_OF(X509) *cadeia = nullptr;

    // Atomic because Abortar may be called from another thread while the progress callback reads
    // the flag during the transfer.
    std::atomic<bool> abortar{false};
    QString erro;
    // The body being received and its bound.
    QByteArray *corpo = nullptr;
    qint64 limite = 0;
    bool excedeu = false;

    // The X509, EVP_PKEY and stack free functions accept null, so this is harmless when nothing
    // was loaded; resetting the pointers keeps a second call from freeing twice.
    void liberarCertificado()
    {
        X509_free(certificado);
        EVP_PKEY_free(chave);
        sk_X509_pop_free(cadeia, X509_free);
        certificado = nullptr;
        chave = nullptr;
        cadeia = nullptr;
    }
    ~Conexao() { liberarCertificado(); }

    // libcurl passes size 1 for body data, so n is the byte count. Example: with limite 100 and 90
    // bytes already held, a 20-byte block gives 110 > 100, so excedeu is set and none of that
    // block is kept.
    static size_t receberCorpo(char *dados, size_t, size_t n, void *conexao)
    {
        auto *c = static_cast<Conexao *>(conexao);
        if (c->corpo->size() + static_cast<qint64>(n) > c->limite) {
            c->excedeu = true;
            return 0; // the library ends the transfer with a write error
        }
        c->corpo->append(dados, static_cast<qsizetype>(n));
        return n;
    }
    // Called once per header line, the status line included, with its CRLF; trimming removes the
    // CRLF and drops the blank line that ends the headers. Returning n tells the library the whole
    // line was taken.
    static size_t receberCabecalho(char *dados, size_t, size_t n, void *destino)
    {
        const QString linha = QString::fromLatin1(dados, static_cast<qsizetype>(n)).trimmed();
        if (!linha.isEmpty())
            static_cast<QStringList *>(destino)->append(linha);
        return n;
    }
    // A non-zero return makes libcurl stop the transfer with CURLE_ABORTED_BY_CALLBACK, which
    // hoCodigoInterno reports as 10004.
    static int progresso(void *conexao, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Conexao *>(conexao)->abortar ? 1 : 0;
    }
    // Runs when libcurl builds the SSL_CTX for the connection, before the handshake. Without both
    // a certificate and a key, no client certificate is offered. The SSL_CTX calls take references
    // of their own, so the Conexao still owns and frees its references. The chain certificates are
    // sent along with the client certificate.
    static CURLcode prepararTLS(CURL *, void *sslCtx, void *conexao)
    {
        auto *c = static_cast<Conexao *>(conexao);
        auto *ctx = static_cast<SSL_CTX *>(sslCtx);
        if (!c->certificado || !c->chave)
            return CURLE_OK;
        if (SSL_CTX_use_certificate(ctx, c->certificado) != 1 || SSL_CTX_use_PrivateKey(ctx, c->chave) != 1)
            return CURLE_SSL_CERTPROBLEM;
        for (int i = 0; i < sk_X509_num(c->cadeia); ++i)
            SSL_CTX_add1_chain_cert(ctx, sk_X509_value(c->cadeia, i));
        return CURLE_OK;
    }
};

TDFeHttpOpenSSL::TDFeHttpOpenSSL(TDFeSSL *AOwner)
    : TDFeSSLHttpClass(AOwner)
    , m_conexao(std::make_unique<Conexao>())
{
    hoIniciarCurl();
}

TDFeHttpOpenSSL::~TDFeHttpOpenSSL() = default;

void TDFeHttpOpenSSL::ConfigurarConexao()
{
    TDFeSSLHttpClass::ConfigurarConexao();
    Conexao &c = *m_conexao;
    c.erro.clear();
    c.proxyHost = FpDFeSSL->ProxyHost;
    c.proxyPort = FpDFeSSL->ProxyPort;
    c.proxyUser = FpDFeSSL->ProxyUser;
    c.proxyPass = FpDFeSSL->ProxyPass;
    c.sslType = FpDFeSSL->SSLType;
    c.timeOut = FpDFeSSL->TimeOutEfetivo();
    c.autoridades = FpDFeSSL->ArquivoAutoridades;
    // Earlier references are released before new ones are taken, so reconfiguring never keeps a
    // certificate the owner has since replaced.
    c.liberarCertificado();
    // The handle is read as a TCertificadoOpenSSL only when the crypt back-end is TDFeOpenSSL,
    // whose GetHandleCertificado hands out that struct, or null when no key is loaded.
    if (FpDFeSSL->UseCertificateHTTP && dynamic_cast<TDFeOpenSSL *>(FpDFeSSL->SSLCryptClass())) {
        if (const auto *h = static_cast<const TCertificadoOpenSSL *>(FpDFeSSL->CertificadoHandle())) {
            // Each pointer is stored only after its up_ref succeeded, so every free in
            // liberarCertificado balances a reference taken here. X509_chain_up_ref returns a new
            // stack whose certificates each hold an extra reference.
            if (X509_up_ref(h->Certificado) == 1)
                c.certificado = h->Certificado;
            if (EVP_PKEY_up_ref(h->ChavePrivada) == 1)
                c.chave = h->ChavePrivada;
            if (h->Cadeia)
                c.cadeia = X509_chain_up_ref(h->Cadeia);
        }
    }
}

QString TDFeHttpOpenSSL::GetDescricaoUltimoErro()
{
    return m_conexao->erro;
}

void TDFeHttpOpenSSL::Abortar()
{
    m_conexao->abortar = true;
}

void TDFeHttpOpenSSL::Execute()
{
    TDFeSSLHttpClass::Execute();
    Conexao &c = *m_conexao;
    HeaderResp.clear();

    CURL *curl = curl_easy_init();
    if (!curl) {
        c.erro = QStringLiteral("Erro ao iniciar a conexão HTTP");
        throw ERURoDFeException(c.erro);
    }
    // libcurl writes a detailed message here on failure; the buffer must stay alive until
    // curl_easy_cleanup, which holds because it is a local of this call.
    char textoErro[CURL_ERROR_SIZE] = {};
    const QByteArray url = URL.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Keeps libcurl from using signals for its time-outs, which is needed when transfers run on
    // worker threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, textoErro);

    struct curl_slist *cabecalhos = nullptr;
    const auto cabecalho = [&](const QString &linha) {
        cabecalhos = curl_slist_append(cabecalhos, linha.toUtf8().constData());
    };
    if (Method.compare(QLatin1StringView("POST"), Qt::CaseInsensitive) == 0) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS, so DataReq must stay unchanged until curl_easy_perform
        // returns. The size is given explicitly so a body containing NUL bytes is sent whole
        // rather than measured with strlen.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, DataReq.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(DataReq.size()));
        // SOAP 1.2 carries its action as a parameter of the content type;
        // other content types get the SOAP 1.1 header.
        QString tipo = MimeType;
        if (!SoapAction.isEmpty()) {
            // Example: MimeType "application/soap+xml; charset=utf-8" with SoapAction A yields
            // Content-Type "application/soap+xml; charset=utf-8; action="A"" and no SOAPAction
            // header.
            if (MimeType.contains(QLatin1StringView("soap+xml"), Qt::CaseInsensitive))
                tipo += QStringLiteral("; action=\"") + SoapAction + QLatin1Char('"');
            else
                cabecalho(QStringLiteral("SOAPAction: \"") + SoapAction + QLatin1Char('"'));
        }
        if (!tipo.isEmpty())
            cabecalho(QStringLiteral("Content-Type: ") + tipo);
        // No wait for a "100 Continue" before large bodies.
        cabecalho(QStringLiteral("Expect:"));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    // The caller's own header lines follow the built ones in the same list.
    for (const QString &linha : std::as_const(HeaderReq))
        cabecalho(linha);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabecalhos);

    // One value bounds both connecting and the whole transfer; zero or less leaves libcurl's
    // defaults in place.
    if (c.timeOut > 0) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(c.timeOut));
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(c.timeOut));
    }
    QByteArray proxy, proxyUser, proxyPass;
    if (!c.proxyHost.isEmpty()) {
        // Example: host "proxy" with port "3128" gives "proxy:3128"; without a port, libcurl uses
        // its default proxy port.
        proxy = (c.proxyPort.isEmpty() ? c.proxyHost : c.proxyHost + QLatin1Char(':') + c.proxyPort).toUtf8();
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
        if (!c.proxyUser.isEmpty()) {
            proxyUser = c.proxyUser.toUtf8();
            proxyPass = c.proxyPass.toUtf8();
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPass.constData());
        }
    }
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, hoVersaoTLS(c.sslType));
    // Local 8-bit encoding because the value is a file path handed to the file system.
    const QByteArray autoridades = c.autoridades.toLocal8Bit();
    if (!autoridades.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, autoridades.constData());
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &Conexao::prepararTLS);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &c);

    // The body is appended to DataResp through receberCorpo, bounded by TamanhoMaximoResposta.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Conexao::receberCorpo);
    c.corpo = &DataResp;
    c.limite = TamanhoMaximoResposta;
    c.excedeu = false;
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &c);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Conexao::receberCabecalho);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &HeaderResp);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Conexao::progresso);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &c);

    // An abort requested before this point skips the transfer and is reported the same way as an
    // abort during it.
    const CURLcode rc = c.abortar ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(curl);
    long status = 0;
    // Read even on failure: it is 0 when no response arrived, so HTTPResultCode holds the server's
    // code whenever one was received.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    HTTPResultCode = static_cast<int>(status);
    // Freed before the throw below, so the handle and the header list are released on every path.
    curl_slist_free_all(cabecalhos);
    curl_easy_cleanup(curl);

    if (rc != CURLE_OK) {
        InternalErrorCode = hoCodigoInterno(rc);
        c.erro = QString::fromUtf8(curl_easy_strerror(rc));
        if (textoErro[0] != '\0')
            c.erro += QStringLiteral(": ") + QString::fromUtf8(textoErro).trimmed();
        // When the body bound was hit, the size message replaces the library's write-error text.
        if (c.excedeu)
            c.erro = QStringLiteral("Resposta do servidor maior que o limite de %1 bytes").arg(c.limite);
        throw ERURoDFeException(c.erro);
    }
}
