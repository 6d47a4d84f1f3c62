/*
 * Loads a signing certificate from one of four sources, signs and validates XML, computes and
 * checks digests, and sends SOAP requests, all through a facade that forwards each concern to a
 * replaceable back-end. The facade keeps the certificate sources, so the crypto back-end reads and
 * writes them while loading; the file and download paths both go through the facade's DadosPFX.
 * Sends are serialised by a mutex shared with any worker thread, so a worker that outlives its
 * wait still finds the lock alive. The kv helpers derive the company name, CNPJ and authority from
 * certificate names and scramble the stored password.
 */
#include "dfe/core/TDFeSSL.h"

#include "dfe/core/DFeUtil.h"
#include "dfe/core/ERURoDFeException.h"
#include "dfe/core/NomeClasse.h"
#include "dfe/core/TDFeHttpOpenSSL.h"
#include "dfe/core/TDFeOpenSSL.h"
#include "dfe/core/TDFeSSLXmlSignLibXml2.h"
#include "dfe/core/TRURoDFe.h"
#include "platform/util/BaseException.h"
#include "platform/util/Codificacao.h"
#include "platform/util/Texto.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTime>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The text after the first "CN=" of a name, or none.
qsizetype sslInicioCN(const QString &nome)
{
    const qsizetype cn = nome.indexOf(QLatin1StringView("CN="));
    // The 3 skips "CN=" itself: in "O=X, CN=ABC" the match is at 5, so 8, the index of 'A', comes
    // back.
    return cn < 0 ? -1 : cn + 3;
}

// After the first "CN=", up to the next terminator, else the next ",",
// else the end.
QString sslTextoDoCN(const QString &nome, const QString &terminador)
{
    const qsizetype inicio = sslInicioCN(nome);
    if (inicio < 0)
        return QString();
    qsizetype fim = nome.indexOf(terminador, inicio);
    if (fim < 0)
        fim = nome.indexOf(QLatin1Char(','), inicio);
    // With "CN=EMPRESA X:123, OU=Y" and terminator ":", the text is "EMPRESA X"; with neither
    // terminator nor comma after CN=, the rest of the name is returned.
    return fim < 0 ? nome.mid(inicio) : nome.mid(inicio, fim - inicio);
}

} // namespace

void TDadosCertificado::Clear()
{
    NumeroSerie.clear();
    ThumbPrint.clear();
    SubjectName.clear();
    RazaoSocial.clear();
    CNPJ.clear();
    DataVenc = QDateTime();
    DataInicioValidade = QDateTime();
    IssuerName.clear();
    Certificadora.clear();
    DERBase64.clear();
    // Tipo goes back to undetermined, so a cleared record claims neither a software key nor a
    // token.
    Tipo = 0;
}

void TDadosCertificado::SetSubjectName(const QString &valor)
{
    SubjectName = valor;
    // Each subject assignment recomputes both derived fields, so a subject without "CN=" also
    // empties them.
    RazaoSocial = kv::razaoSocialDoSujeito(valor);
    CNPJ = kv::cnpjDoSujeito(valor);
}

void TDadosCertificado::SetIssuerName(const QString &valor)
{
    IssuerName = valor;
    Certificadora = kv::certificadoraDoEmissor(valor);
}

TDadosCertificado &TListaCertificados::Novo()
{
    // Records are held through unique_ptr, so the reference returned here stays valid when later
    // calls grow the vector.
    m_itens.push_back(std::make_unique<TDadosCertificado>());
    return *m_itens.back();
}

// ---------------------------------------------------------------- back-ends

TDFeSSLCryptClass::TDFeSSLCryptClass(TDFeSSL *AOwner)
    : FpDFeSSL(AOwner)
{
}

TDFeSSLCryptClass::~TDFeSSLCryptClass() = default;

void TDFeSSLCryptClass::CarregarCertificado()
{
    // Unloading first means a failed load never leaves the previous certificate marked as read.
    LiberarCertificado();
    Clear();
    try {
        // The URL is tried before the file because, with a URL set, ArquivoPFX is only the local
        // copy of the download.
        if (!FpDFeSSL->URLPFX().isEmpty())
            CarregarCertificadoDeURLPFX();
        else if (!FpDFeSSL->DadosPFX().isEmpty())
            CarregarCertificadoDeDadosPFX();
        else if (!FpDFeSSL->ArquivoPFX().isEmpty())
            CarregarCertificadoDeArquivoPFX();
        else if (!FpDFeSSL->NumeroSerie().isEmpty())
            CarregarCertificadoDeNumeroSerie();
        else
            throw ERURoDFeException(
                QStringLiteral("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"));
        // Runs on every successful path, including the early return of the URL path that keeps the
        // local copy.
        LerDadosCertificado();
    } catch (...) {
        // A key or data read before the failure (a downloaded certificate
        // of another company) must not stay behind for the next signature,
        // which signs with whatever key is held.
        LiberarCertificado();
        throw;
    }
    // Set only after LerDadosCertificado succeeded; GarantirCertificadoCarregado relies on this
    // flag alone to skip loading.
    m_certificadoLido = true;
}

void TDFeSSLCryptClass::GarantirCertificadoCarregado()
{
    // Loads at most once until LiberarCertificado or a source or password change resets the flag.
    if (!m_certificadoLido)
        CarregarCertificado();
}

void TDFeSSLCryptClass::LiberarCertificado()
{
    Clear();
    // Both derived classes' key release (through the virtual Clear) and this flag reset happen
    // together, so CertificadoLido never reports a freed key.
    m_certificadoLido = false;
}

void TDFeSSLCryptClass::Clear()
{
    m_dados.Clear();
    m_lista.Clear();
}

QDateTime TDFeSSLCryptClass::GetValidadeCertificado()
{
    // A record with a serial number counts as loaded, including one filled by
    // CarregarCertificadoPublico without setting the flag.
    if (m_dados.NumeroSerie.isEmpty())
        GarantirCertificadoCarregado();
    return m_dados.DataVenc;
}

QString TDFeSSLCryptClass::GetCNPJCertificado()
{
    if (m_dados.NumeroSerie.isEmpty())
        GarantirCertificadoCarregado();
    return m_dados.CNPJ;
}

void TDFeSSLCryptClass::CarregarCertificadoDeArquivoPFX()
{
    const QString arquivo = FpDFeSSL->ArquivoPFX();
    // The existence test comes first so that a missing file and an unreadable one give different
    // messages.
    QFile f(arquivo);
    if (!f.exists())
        throw ERURoDFeException(QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não encontrado"));
    if (!f.open(QIODevice::ReadOnly))
        throw ERURoDFeException(QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não pode ser lido"));
    // Storing the data empties ArquivoPFX in the facade.
    FpDFeSSL->SetDadosPFX(f.readAll());
    // Dispatches virtually, so the concrete back-end parses the bytes; the base one raises after
    // the data is already stored.
    CarregarCertificadoDeDadosPFX();
}

void TDFeSSLCryptClass::CarregarCertificadoDeURLPFX()
{
    // Taken now: loading a file or data empties both in the facade.
    const QString arquivo = FpDFeSSL->ArquivoPFX();
    // Read before the file is loaded, because SetDadosPFX inside that load empties the URL in the
    // facade.
    const QString url = FpDFeSSL->URLPFX();

    bool temCopia = false;
    QString cnpjAntigo;
    if (!arquivo.isEmpty() && QFile::exists(arquivo)) {
        CarregarCertificadoDeArquivoPFX();
        LerDadosCertificado();
        temCopia = true;
        cnpjAntigo = m_dados.CNPJ;
        const QDateTime agora = QDateTime::currentDateTime();
        // Whole days, truncated: a certificate expiring in 15 days and 23 hours gives 15 and is
        // downloaded again, one expiring in 16 days keeps the copy.
        const qint64 diasAteVencer = agora.secsTo(m_dados.DataVenc) / 86400;
        // A copy written today is kept even near expiry, so one day never triggers more than one
        // download per copy while it stays valid.
        const bool gravadaHoje = QFileInfo(arquivo).lastModified().date() >= agora.date();
        if (diasAteVencer > 15 || gravadaHoje)
            return;
    }

    QByteArray corpo;
    const bool usavaCertificado = FpDFeSSL->UseCertificateHTTP;
    // The certificate download itself must not present a certificate, which may be the very one
    // being fetched; the flag is restored on both paths.
    FpDFeSSL->UseCertificateHTTP = false;
    try {
        corpo = FpDFeSSL->HTTPGet(url);
    } catch (...) {
        FpDFeSSL->UseCertificateHTTP = usavaCertificado;
        throw;
    }
    FpDFeSSL->UseCertificateHTTP = usavaCertificado;

    const int status = FpDFeSSL->HTTPResultCode();
    // Same accepted range as Enviar: 200, 201 and 202 pass, anything else, including 0 from a
    // request that never ran, raises.
    if (status < 200 || status > 202)
        throw ERURoDFeException(QStringLiteral("Http erro %1, baixando Certificado de %2").arg(status).arg(url));
    const QString invalido = QStringLiteral("Certificado obtido de %1 é inválido").arg(url);
    if (corpo.isEmpty())
        throw ERURoDFeException(invalido);
    // Storing the body empties the address and the file in the facade: a
    // refused body gives both back, so that the next attempt asks the
    // address again instead of loading the refused bytes as they stand.
    const auto recusar = [&](const QString &mensagem) {
        FpDFeSSL->SetURLPFX(url);
        FpDFeSSL->SetArquivoPFX(arquivo);
        return ERURoDFeException(mensagem);
    };
    try {
        // Storing the body empties the URL and file in the facade; recusar puts them back on every
        // refusal below.
        FpDFeSSL->SetDadosPFX(corpo);
        // Drops the key of the local copy before the new bytes are parsed, so a failed parse
        // leaves nothing loaded.
        LiberarCertificado();
        CarregarCertificadoDeDadosPFX();
        LerDadosCertificado();
    } catch (const std::exception &) {
        // Any std::exception of the parse becomes the one "invalid" message; the cause's text is
        // not kept.
        throw recusar(invalido);
    }
    // Compared only when a local copy existed; a first download has nothing to compare against.
    if (temCopia && m_dados.CNPJ != cnpjAntigo)
        throw recusar(QStringLiteral("CNPJ do Certificado obtido de %1 é diferente do CNPJ atual").arg(url));

    // The local copy is replaced only now that the new certificate proved
    // good and of the same company.
    if (!arquivo.isEmpty()) {
        // Creates the folder chain first so that a configured path in a folder not yet created can
        // still be written.
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        try {
            kv::gravarArquivoInteiro(arquivo, corpo);
        } catch (const std::exception &) {
            throw ERURoDFeException(QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não pode ser gravado"));
        }
    }
}

void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX()
{
    throw ERURoDFeException(QStringLiteral("\"CarregarCertificadoDeDadosPFX\" não implementado em: ") + kv::nomeClasse(typeid(*this)));
}

void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie()
{
    throw ERURoDFeException(QStringLiteral("\"CarregarCertificadoDeNumeroSerie\" não suportado em: ") + kv::nomeClasse(typeid(*this)));
}

void TDFeSSLCryptClass::LerDadosCertificado()
{
}

void *TDFeSSLCryptClass::GetHandleCertificado()
{
    return nullptr;
}

QByteArray TDFeSSLCryptClass::GetDadosPFXCertificado()
{
    // The facade's bytes, filled by every file or URL load, so this is empty for a certificate
    // chosen by serial number unless a subclass answers otherwise.
    return FpDFeSSL->DadosPFX();
}

QString TDFeSSLCryptClass::GetVersao()
{
    return QString();
}

void TDFeSSLCryptClass::CalcHash(QIODevice *, TSSLDgst, bool, QByteArray &)
{
    throw ERURoDFeException(QStringLiteral("\"CalcHash\" não suportado em: ") + kv::nomeClasse(typeid(*this)));
}

bool TDFeSSLCryptClass::ValidarHash(QIODevice *, TSSLDgst, const QByteArray &, bool)
{
    throw ERURoDFeException(QStringLiteral("\"ValidarHash\" não suportado em: ") + kv::nomeClasse(typeid(*this)));
}

QString TDFeSSLCryptClass::SelecionarCertificado()
{
    throw ERURoDFeException(QStringLiteral("\"SelecionarCertificado\" não suportado em: ") +
                            kv::nomeClasse(typeid(*this)));
}

void TDFeSSLCryptClass::LerCertificadosStore()
{
    throw ERURoDFeException(QStringLiteral("\"LerCertificadosStore\" não suportado em: ") +
                            kv::nomeClasse(typeid(*this)));
}

bool TDFeSSLCryptClass::CarregarCertificadoPublico(const QString &)
{
    throw ERURoDFeException(QStringLiteral("\"CarregarCertificadoPublico\" não suportado em: ") +
                            kv::nomeClasse(typeid(*this)));
}

// ---------------------------------------------------------------- transport base

TDFeSSLHttpClass::TDFeSSLHttpClass(TDFeSSL *AOwner)
    : FpDFeSSL(AOwner)
{
    // Clear is not virtual, so this resets only the base fields even when a derived transport is
    // being built.
    Clear();
}

TDFeSSLHttpClass::~TDFeSSLHttpClass() = default;

void TDFeSSLHttpClass::Clear()
{
    DataReq.clear();
    DataResp.clear();
    HeaderReq.clear();
    HeaderResp.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
    URL.clear();
    Method.clear();
    MimeType.clear();
    SoapAction.clear();
}

QString TDFeSSLHttpClass::Enviar(const QString &ConteudoXML, const QString &AURL, const QString &ASoapAction,
                                 const QString &AMimeType, const QString &AAuthorization, bool ValidarRetorno)
{
    DataReq.clear();
    // Method follows the content: an empty text is a GET with no body, any other is a UTF-8 POST.
    QString metodo = QStringLiteral("GET");
    if (!ConteudoXML.isEmpty()) {
        metodo = QStringLiteral("POST");
        DataReq = ConteudoXML.toUtf8();
    }
    HeaderReq.clear();
    if (!AAuthorization.isEmpty())
        HeaderReq.append(QStringLiteral("Authorization: ") + AAuthorization);
    MimeType = AMimeType;
    SoapAction = ASoapAction;

    QString resultado;
    try {
        ExecutarMetodo(metodo, AURL);
        resultado = QString::fromUtf8(DataResp);
        // The empty exception only jumps to the handler below, which replaces it with the full
        // report.
        if (ValidarRetorno && (HTTPResultCode < 200 || HTTPResultCode > 202))
            throw ERURoDFeException(QString());
    } catch (...) {
        // The codes tell what went wrong; the cause's own message is not kept.
        throw ERURoDFeException(QStringLiteral("Erro Interno: %1\r\nErro HTTP: %2\r\nURL: %3")
                                    .arg(InternalErrorCode)
                                    .arg(HTTPResultCode)
                                    .arg(AURL) +
                                QStringLiteral("\r\n") + GetDescricaoUltimoErro() + QStringLiteral("\r\n") +
                                QString::fromUtf8(DataResp));
    }
    return resultado;
}

void TDFeSSLHttpClass::ExecutarMetodo(const QString &AMethod, const QString &AURL)
{
    Method = AMethod;
    URL = AURL;
    // The base Execute only resets the response, so through the base a request yields status 0,
    // which Enviar with validation reports as an error.
    Execute();
}

void TDFeSSLHttpClass::ConfigurarConexao()
{
    // Runs at the start of each request so codes and body of the previous one never leak into a
    // failed new one.
    DataResp.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
}

QString TDFeSSLHttpClass::GetDescricaoUltimoErro()
{
    return QString();
}

void TDFeSSLHttpClass::Execute()
{
    ConfigurarConexao();
}

void TDFeSSLHttpClass::Abortar()
{
}

// ---------------------------------------------------------------- XML back-end base

TDFeSSLXmlSignClass::TDFeSSLXmlSignClass(TDFeSSL *AOwner)
    : FpDFeSSL(AOwner)
{
}

TDFeSSLXmlSignClass::~TDFeSSLXmlSignClass() = default;

QString TDFeSSLXmlSignClass::Assinar(const QString &, const QString &, const QString &, const QString &,
                                     const QString &, const QString &, const QString &, const QString &)
{
    // Refuses the call so that signing with no library chosen fails loudly rather than returning
    // the text unsigned.
    throw ERURoDFeException(kv::nomeClasse(typeid(*this)) + QStringLiteral(".Assinar, não implementado"));
}

bool TDFeSSLXmlSignClass::Validar(const QString &, const QString &, QString &MsgErro)
{
    // Cleared before raising so a caller that catches the refusal never sees a message from an
    // earlier validation.
    MsgErro.clear();
    throw ERURoDFeException(QStringLiteral("\"Validar\" não suportado em: ") + kv::nomeClasse(typeid(*this)));
}

bool TDFeSSLXmlSignClass::ValidarAssinatura(const QString &, QString &, const QString &, const QString &,
                                            const QString &)
{
    throw ERURoDFeException(QStringLiteral("\"ValidarAssinatura\" não suportado em: ") +
                            kv::nomeClasse(typeid(*this)));
}

TSSLDgst TDFeSSLXmlSignClass::ObterDigestAssinatura(const QString &SignatureXML)
{
    const auto algoritmo = [&](const QString &ns) {
        // Matches only this exact spacing and double quotes; a prefixed element such as
        // ds:SignatureMethod still matches because the search starts at the local name.
        const QString marca = QStringLiteral("SignatureMethod Algorithm=\"") + ns;
        const qsizetype i = SignatureXML.indexOf(marca);
        if (i < 0)
            return QString();
        const qsizetype inicio = i + marca.size();
        const qsizetype fim = SignatureXML.indexOf(QLatin1Char('"'), inicio);
        // Lowercased after the namespace: "...xmldsig#RSA-SHA1" gives "rsa-sha1".
        return fim < 0 ? QString() : SignatureXML.mid(inicio, fim - inicio).toLower();
    };
    QString nome = algoritmo(QStringLiteral("http://www.w3.org/2000/09/xmldsig#"));
    if (nome.isEmpty())
        nome = algoritmo(QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#"));
    if (nome.isEmpty())
        throw ERURoDFeException(QStringLiteral("Não foi possivel recuperar o \"Digest Algorithm\" do XML"));
    // "...xmldsig#rsa-sha1" gives dgstSHA1; any other name found, such as a DSA or ECDSA method,
    // raises with that name.
    if (nome == QLatin1StringView("rsa-sha1"))
        return dgstSHA1;
    if (nome == QLatin1StringView("rsa-sha256"))
        return dgstSHA256;
    if (nome == QLatin1StringView("rsa-sha512"))
        return dgstSHA512;
    throw ERURoDFeException(QStringLiteral("Digest Algorithm, \"") + nome + QStringLiteral("\" não suportado"));
}

// ---------------------------------------------------------------- send thread

struct TDFeSendThread::Estado
{
    // Shared with the facade so the mutex outlives a facade destroyed while this worker still
    // waits or sends.
    std::shared_ptr<std::mutex> secao;
    // Owned by the state, not the facade, so an aborted worker keeps its transport until its
    // request ends.
    std::unique_ptr<TDFeSSLHttpClass> transporte;
    QString conteudo;
    QString url;
    QString soapAction;
    QString mimeType;

    mutable std::mutex trava; // guards the two texts
    QString resposta;
    QString erro;
    std::atomic<bool> executando{false};
    // Set by Abort; read by the worker after it acquires the section and by the destructor to
    // decide between join and detach.
    std::atomic<bool> abortado{false};
    // Set last, after the texts, so a true value means the worker wrote everything it will write.
    std::atomic<bool> terminado{false};
};

struct TDFeSendThread::Linha
{
    std::thread thread;
};

TDFeSendThread::TDFeSendThread(TDFeSSL *AOwner, const TFabricaTransporte &Transporte, const QString &ConteudoXML,
                               const QString &AURL, const QString &ASoapAction, const QString &AMimeType)
{
    // Checked before the thread starts, so a refused request never takes the send lock.
    if (!AOwner || ConteudoXML.isEmpty() || AURL.isEmpty())
        throw ERURoDFeException(QStringLiteral("TDFeSendThread, parâmetros inválidos"));
    m_estado = std::make_shared<Estado>();
    m_estado->secao = AOwner->m_secaoCritica;
    // The transport is built on the caller's thread; only its use happens on the worker.
    m_estado->transporte = Transporte(AOwner);
    m_estado->conteudo = ConteudoXML;
    m_estado->url = AURL;
    m_estado->soapAction = ASoapAction;
    m_estado->mimeType = AMimeType;

    m_linha = std::make_unique<Linha>();
    // The thread holds the state, so a thread that was told to abort cleans
    // up after itself when its request ends.
    m_linha->thread = std::thread([estado = m_estado] {
        estado->executando = true;
        try {
            // Taken inside the try so an exception thrown while the lock is held still releases it
            // before the error is stored.
            const std::lock_guard<std::mutex> secao(*estado->secao);
            // Told to abort while it waited for the section: the owner may be
            // gone by now.
            if (!estado->abortado) {
                const QString r = estado->transporte->Enviar(estado->conteudo, estado->url, estado->soapAction,
                                                             estado->mimeType, QString(), true);
                const std::lock_guard<std::mutex> trava(estado->trava);
                estado->resposta = r;
            }
        } catch (const std::exception &e) {
            const std::lock_guard<std::mutex> trava(estado->trava);
            estado->erro = kv::mensagemDaExcecao(e);
        }
        // Cleared before terminado is set so a late Abort no longer calls Abortar on a finished
        // transport.
        estado->executando = false;
        estado->terminado = true;
    });
}

TDFeSendThread::~TDFeSendThread()
{
    // A thread already detached or joined has nothing left to wait for.
    if (!m_linha->thread.joinable())
        return;
    if (m_estado->abortado)
        m_linha->thread.detach();
    else
        m_linha->thread.join();
}

bool TDFeSendThread::Finished() const
{
    // Checked first without the lock; the texts are then read under it, so a worker that stored
    // its result but has not yet set the flag already counts as finished.
    if (m_estado->terminado)
        return true;
    const std::lock_guard<std::mutex> trava(m_estado->trava);
    return !m_estado->resposta.isEmpty() || !m_estado->erro.isEmpty();
}

QString TDFeSendThread::Resposta() const
{
    const std::lock_guard<std::mutex> trava(m_estado->trava);
    return m_estado->resposta;
}

QString TDFeSendThread::Erro() const
{
    const std::lock_guard<std::mutex> trava(m_estado->trava);
    return m_estado->erro;
}

void TDFeSendThread::Abort()
{
    m_estado->abortado = true;
    // exchange makes only the first Abort reach the transport, and none when the worker has not
    // started or already ended.
    if (m_estado->executando.exchange(false))
        m_estado->transporte->Abortar();
}

// ---------------------------------------------------------------- facade

TDFeSSL::TDFeSSL()
    : PastaCertificados(kv::pastaCertificadosPadrao())
    , ArquivoAutoridades(kv::arquivoAutoridadesPadrao(PastaCertificados))
    , m_crypt(std::make_unique<TDFeSSLCryptClass>(this))
    , m_http(std::make_unique<TDFeSSLHttpClass>(this))
    , m_xmlSign(std::make_unique<TDFeSSLXmlSignClass>(this))
    , m_secaoCritica(std::make_shared<std::mutex>())
{
}

TDFeSSL::~TDFeSSL()
{
    // A worker that missed its deadline may still be sending with these
    // settings; it lets go of the section when its aborted request ends.
    const std::lock_guard<std::mutex> secao(*m_secaoCritica);
    if (m_crypt)
        m_crypt->LiberarCertificado();
}

void TDFeSSL::SetSSLCryptLib(TSSLCryptLib valor)
{
    // Re-selecting the current library keeps the back-end and a loaded certificate.
    if (valor == m_sslCryptLib)
        return;
    // The old back-end frees its key before being replaced; the new one starts with nothing
    // loaded.
    if (m_crypt)
        m_crypt->LiberarCertificado();
    m_crypt = CriarSSLCryptClass(valor);
    m_sslCryptLib = valor;
}

void TDFeSSL::SetSSLHttpLib(TSSLHttpLib valor)
{
    if (valor == m_sslHttpLib)
        return;
    // Stored first: a transport may read the value while it is created.
    m_sslHttpLib = valor;
    // No certificate is involved, so unlike the crypto library nothing is unloaded.
    m_http = CriarSSLHttpClass(valor);
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib valor)
{
    if (valor == m_sslXmlSignLib)
        return;
    // The three refused cases raise before anything is assigned, so the previous back-end stays in
    // use.
    switch (valor) {
    case xsXmlSec:
        throw ERURoDFeException(QStringLiteral("Suporte a \"xsXmlSec\" foi desativado por compilação "
                                               "{$DEFINE DFE_SEM_OPENSSL} ou {$DEFINE DFE_SEM_XMLSEC}"));
    case xsMsXml:
        throw ERURoDFeException(
            QStringLiteral("Suporte a \"xsMsXml\" foi desativado por compilação {$DEFINE DFE_SEM_MSXML}"));
    case xsMsXmlCapicom:
        throw ERURoDFeException(QStringLiteral("Suporte a \"xsMsXmlCapicom\" disponível apenas em MSWINDOWS, "
                                               "e sem a diretiva de compilação {$DEFINE DFE_SEM_MSXML}"));
    case xsNone:
    case xsLibXml2:
        break;
    }
    // xsNone gets the refusing base; only xsLibXml2 gets a working signer.
    m_xmlSign = CriarSSLXmlSignClass(valor);
    m_sslXmlSignLib = valor;
}

// The Windows certificate services do not exist here: their libraries get
// the refusing base, as does no library.
std::unique_ptr<TDFeSSLCryptClass> TDFeSSL::CriarSSLCryptClass(TSSLCryptLib lib)
{
    // Every library other than OpenSSL, including none, gets the base, whose loads raise.
    if (lib == cryOpenSSL)
        return std::make_unique<TDFeOpenSSL>(this);
    return std::make_unique<TDFeSSLCryptClass>(this);
}

// One HTTPS client stands in for every transport library.
std::unique_ptr<TDFeSSLHttpClass> TDFeSSL::CriarSSLHttpClass(TSSLHttpLib lib)
{
    // The only choice that yields the inert base; any other value gets the OpenSSL transport.
    if (lib == httpNone)
        return std::make_unique<TDFeSSLHttpClass>(this);
    return std::make_unique<TDFeHttpOpenSSL>(this);
}

std::unique_ptr<TDFeSSLXmlSignClass> TDFeSSL::CriarSSLXmlSignClass(TSSLXmlSignLib lib)
{
    if (lib == xsLibXml2)
        return std::make_unique<TDFeSSLXmlSignLibXml2>(this);
    return std::make_unique<TDFeSSLXmlSignClass>(this);
}

void TDFeSSL::SetArquivoPFX(const QString &valor)
{
    if (valor == m_arquivoPFX)
        return;
    m_arquivoPFX = valor;
    // Setting the file keeps the URL, since the file then serves as the download's local copy;
    // emptying the file clears nothing else.
    if (!valor.isEmpty()) {
        m_numeroSerie.clear();
        m_dadosPFX.clear();
        liberarSeCarregado();
    }
}

void TDFeSSL::SetDadosPFX(const QByteArray &valor)
{
    if (valor == m_dadosPFX)
        return;
    m_dadosPFX = valor;
    // Raw bytes exclude every other source, which is why the file and URL loads, both storing
    // bytes here, empty the facade's file and URL.
    if (!valor.isEmpty()) {
        m_arquivoPFX.clear();
        m_urlPFX.clear();
        m_numeroSerie.clear();
        liberarSeCarregado();
    }
}

void TDFeSSL::SetURLPFX(const QString &valor)
{
    if (valor == m_urlPFX)
        return;
    m_urlPFX = valor;
    // Keeps ArquivoPFX so a file set before or after remains the local copy used by
    // CarregarCertificadoDeURLPFX.
    if (!valor.isEmpty()) {
        m_numeroSerie.clear();
        m_dadosPFX.clear();
        liberarSeCarregado();
    }
}

void TDFeSSL::SetNumeroSerie(const QString &valor)
{
    QString limpo = valor;
    limpo.remove(QLatin1Char(' '));
    // " 1a 2b " becomes "1A2B"; the comparison uses the cleaned text so differently spaced input
    // of the same number changes nothing.
    limpo = limpo.toUpper().trimmed();
    if (limpo == m_numeroSerie)
        return;
    m_numeroSerie = limpo;
    if (!limpo.isEmpty()) {
        m_arquivoPFX.clear();
        m_dadosPFX.clear();
        m_urlPFX.clear();
        liberarSeCarregado();
    }
}

QString TDFeSSL::Senha() const
{
    // Scrambling again with the stored key gives the clear bytes back, which are decoded as UTF-8.
    return QString::fromUtf8(kv::embaralharSenha(m_senhaEmbaralhada, m_chaveSenha));
}

void TDFeSSL::SetSenha(const QString &valor)
{
    const QByteArray clara = valor.toUtf8();
    // Compares the new password scrambled with the current key against the stored one, so
    // assigning the same password keeps the key and the loaded certificate.
    if (kv::embaralharSenha(clara, m_chaveSenha) == m_senhaEmbaralhada)
        return;
    // A fresh key is taken for every different password, and the certificate opened with the old
    // one is unloaded.
    m_chaveSenha = kv::novaChaveSenha();
    m_senhaEmbaralhada = kv::embaralharSenha(clara, m_chaveSenha);
    liberarSeCarregado();
}

QDateTime TDFeSSL::CertDataVenc()
{
    return m_crypt->GetValidadeCertificado();
}

QString TDFeSSL::CertCNPJ()
{
    return m_crypt->GetCNPJCertificado();
}

void TDFeSSL::GarantirCertificadoCarregado()
{
    m_crypt->GarantirCertificadoCarregado();
}

// Also frees a public certificate loaded for a verification.
void TDFeSSL::LiberarCertificado()
{
    if (m_crypt)
        m_crypt->LiberarCertificado();
}

void TDFeSSL::liberarSeCarregado()
{
    // Skips the unload when nothing was read, so changing sources before the first load does not
    // touch the back-end.
    if (m_crypt && m_crypt->CertificadoLido())
        m_crypt->LiberarCertificado();
}

void *TDFeSSL::CertificadoHandle()
{
    GarantirCertificadoCarregado();
    return m_crypt->GetHandleCertificado();
}

bool TDFeSSL::CarregarCertificadoPublico(const QString &DadosX509Base64)
{
    // Unloads even when the text is empty, so an empty call also frees a previous certificate.
    LiberarCertificado();
    if (DadosX509Base64.isEmpty())
        return false;
    return m_crypt->CarregarCertificadoPublico(DadosX509Base64);
}

QString TDFeSSL::Assinar(const QString &ConteudoXML, const QString &docElement, const QString &infElement,
                         const QString &SignatureNode, const QString &SelectionNamespaces,
                         const QString &IdSignature, const QString &IdAttr, const QString &IdSignatureValue)
{
    // The back-end writes its own declaration; a UTF-8 one of the input is
    // given back as it was written.
    QString declaracao;
    // Only a UTF-8 declaration is kept; another encoding's declaration is left to the back-end.
    if (kv::declaraUTF8(ConteudoXML)) {
        const qsizetype inicio = ConteudoXML.indexOf(QLatin1StringView("<?"));
        // Takes from the first "<?" to the next "?>", so for "<?xml version=\"1.0\"
        // encoding=\"UTF-8\"?><a/>" the declaration is the text before "<a/>".
        const qsizetype fim = inicio < 0 ? -1 : ConteudoXML.indexOf(QLatin1StringView("?>"), inicio);
        if (fim >= 0)
            declaracao = ConteudoXML.mid(inicio, fim + 2 - inicio);
    }

    if (AntesDeAssinar) {
        QString copia = ConteudoXML;
        AntesDeAssinar(copia, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature);
        // A handler that leaves the copy unchanged falls through to the back-end; a changed copy
        // is returned as is, without the declaration handling below.
        if (copia != ConteudoXML)
            return copia;
    }

    QString assinado = m_xmlSign->Assinar(ConteudoXML, docElement, infElement, SignatureNode, SelectionNamespaces,
                                          IdSignature, IdAttr, IdSignatureValue);
    if (!declaracao.isEmpty()) {
        // Only a declaration at the very start counts: a processing
        // instruction further in is content.
        const QString semBrancos = assinado.trimmed();
        // Output without a leading declaration gets the input's in front; one with a different
        // declaration has it replaced with the input's text.
        if (!semBrancos.startsWith(QLatin1StringView("<?xml"))) {
            assinado = declaracao + assinado;
        } else {
            const qsizetype inicio = assinado.indexOf(QLatin1StringView("<?xml"));
            const qsizetype fim = assinado.indexOf(QLatin1StringView("?>"), inicio);
            if (fim >= 0 && assinado.mid(inicio, fim + 2 - inicio) != declaracao)
                assinado.replace(inicio, fim + 2 - inicio, declaracao);
        }
    }
    return assinado;
}

bool TDFeSSL::Validar(const QString &ConteudoXML, const QString &ArqSchema, QString &MsgErro)
{
    if (ArqSchema.isEmpty())
        throw ERURoDFeException(QStringLiteral("Arquivo de Schema não especificado"));
    // Existence is checked here so that every back-end gets a schema path that exists.
    if (!QFile::exists(ArqSchema))
        throw ERURoDFeException(QStringLiteral("Arquivo \r\n") + ArqSchema + QStringLiteral("\r\nNão encontrado"));
    MsgErro.clear();
    return m_xmlSign->Validar(ConteudoXML, ArqSchema, MsgErro);
}

QByteArray TDFeSSL::CalcHashStream(QIODevice *AStream, TSSLDgst Digest, TFormatoSaidaHash Saida, bool Assina)
{
    if (!AStream)
        throw ERURoDFeException(QStringLiteral("Stream inválido"));
    // An empty stream raises before the back-end sees it, so no digest of zero bytes is ever
    // produced.
    if (AStream->size() == 0)
        throw ERURoDFeException(QStringLiteral("Stream vazio"));
    QByteArray bruto;
    m_crypt->CalcHash(AStream, Digest, Assina, bruto);
    switch (Saida) {
    case fshHexa:
        // Upper-case hexadecimal: raw bytes 0xAB 0x01 give "AB01".
        return bruto.toHex().toUpper();
    case fshBase64:
        return kv::base64Codificar(bruto).trimmed().toLatin1();
    case fshBinario:
        break;
    }
    return bruto;
}

QByteArray TDFeSSL::CalcHash(const QString &AText, TSSLDgst Digest, TFormatoSaidaHash Saida, bool Assina)
{
    QByteArray bytes = AText.toUtf8();
    QBuffer buffer(&bytes);
    // The buffer reads the local bytes and lives until CalcHashStream returns, which is all the
    // device needs.
    buffer.open(QIODevice::ReadOnly);
    return CalcHashStream(&buffer, Digest, Saida, Assina);
}

bool TDFeSSL::ValidarHashStream(QIODevice *AStream, TSSLDgst Digest, const QByteArray &Hash, bool Assinado)
{
    if (!AStream)
        throw ERURoDFeException(QStringLiteral("Stream inválido"));
    if (AStream->size() == 0)
        throw ERURoDFeException(QStringLiteral("Stream vazio"));
    // Checked after the stream so each missing input gives its own message.
    if (Hash.isEmpty())
        throw ERURoDFeException(QStringLiteral("Hash vazio"));
    return m_crypt->ValidarHash(AStream, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const QString &AText, TSSLDgst Digest, const QByteArray &Hash, bool Assinado)
{
    QByteArray bytes = AText.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ValidarHashStream(&buffer, Digest, Hash, Assinado);
}

void TDFeSSL::ConferirCNPJCertificado(const QString &CNPJDocumento)
{
    const QString documento = kv::somenteLetrasEDigitos(CNPJDocumento).toUpper();
    // Only a 14-character number is checked: an 11-digit CPF, or any other length, returns without
    // loading the certificate.
    if (documento.size() != 14)
        return;
    // May load the certificate through CertCNPJ; an 11-digit certificate number returns silently.
    const QString certificado = kv::somenteLetrasEDigitos(CertCNPJ()).toUpper();
    if (certificado.size() != 14)
        return;
    if (!ValidarCNPJ(documento))
        throw ERURoDFeException(QStringLiteral("Erro CNPJ Documento: CNPJ ") + documento +
                                QStringLiteral(" inválido"));
    // Only the first eight characters, the company root, are compared: a document of branch 0002
    // passes against a certificate of branch 0001 with the same root.
    if (documento.left(8) != certificado.left(8))
        throw ERURoDFeException(QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
}

QString TDFeSSL::Enviar(const QString &ConteudoXML, const QString &AURL, const QString &ASoapAction,
                        const QString &AMimeType, const QString &AAuthorization, bool ValidarRetorno)
{
    // Loads before the lock so a load failure is raised without waiting for another send.
    if (UseCertificateHTTP)
        GarantirCertificadoCarregado();
    const QString mimeType = AMimeType.isEmpty() ? QStringLiteral("application/soap+xml; charset=utf-8") : AMimeType;
    // The worker path creates its own transport from the current library and never touches m_http.
    if (TimeOutPorThread)
        return enviarPorThread(ConteudoXML, AURL, ASoapAction, mimeType);
    const std::lock_guard<std::mutex> secao(*m_secaoCritica);
    // Held for the whole request, so concurrent sends on one facade run one after another.
    return m_http->Enviar(ConteudoXML, AURL, ASoapAction, mimeType, AAuthorization, ValidarRetorno);
}

// The worker sends without authorization and always checks the status,
// whatever the caller asked; the caller gives up at a deadline of whole
// seconds.
QString TDFeSSL::enviarPorThread(const QString &ConteudoXML, const QString &AURL, const QString &ASoapAction,
                                 const QString &AMimeType)
{
    // Integer seconds: 5000 ms gives 5 s, 1500 ms gives 1 s, and anything under 1000 ms gives a
    // deadline of now, so the loop polls at most about once.
    const QDateTime prazo = QDateTime::currentDateTime().addSecs(TimeOutEfetivo() / 1000);
    auto envio = std::make_unique<TDFeSendThread>(
        this, [this](TDFeSSL *) { return CriarSSLHttpClass(m_sslHttpLib); }, ConteudoXML, AURL, ASoapAction,
        AMimeType);
    // Polls every 50 ms; the deadline is compared against wall-clock time, so a clock change moves
    // it.
    while (!envio->Finished() && QDateTime::currentDateTime() <= prazo)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    // Read before Abort and reset, because the state is no longer reachable once the object is
    // gone.
    const QString resposta = envio->Resposta();
    const QString erro = envio->Erro();
    if (!envio->Finished())
        envio->Abort();
    // Joins a worker that finished or was never aborted, detaches an aborted one.
    envio.reset();

    if (!erro.isEmpty())
        throw ERURoDFeException(QStringLiteral("Erro na thread de envio: ") + erro);
    // An empty response with no error means the worker had not answered by the deadline.
    if (resposta.isEmpty())
        throw ERURoDFeException(QStringLiteral("Timeout - Não foi possível obter a resposta do servidor"));
    return resposta;
}

QByteArray TDFeSSL::HTTPGet(const QString &AURL)
{
    // Clears DataReq and the headers so the GET carries nothing of the previous request.
    m_http->Clear();
    m_http->ExecutarMetodo(QStringLiteral("GET"), AURL);
    return m_http->DataResp;
}

namespace kv {

QByteArray embaralharSenha(const QByteArray &texto, const QByteArray &chave)
{
    if (texto.isEmpty() || chave.isEmpty())
        return texto;
    QByteArray r = texto;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const char k = chave.at(i % chave.size());
        // A byte equal to its key byte is left as it is; for key "12", text "1A" gives '1'
        // unchanged and 'A' XOR '2'.
        if (r.at(i) != k)
            r[i] = static_cast<char>(r.at(i) ^ k);
    }
    return r;
}

QByteArray novaChaveSenha()
{
    // Milliseconds included, so two assignments in the same second still usually get different
    // keys.
    return QTime::currentTime().toString(QStringLiteral("hhmmsszzz")).toLatin1();
}

QString razaoSocialDoSujeito(const QString &subjectName)
{
    return sslTextoDoCN(subjectName, QStringLiteral(":"));
}

QString cnpjDoSujeito(const QString &subjectName)
{
    const qsizetype inicio = sslInicioCN(subjectName);
    if (inicio < 0)
        return QString();
    // The first ':' after CN= ends the company name; the number starts right after it.
    const qsizetype doisPontos = subjectName.indexOf(QLatin1Char(':'), inicio);
    if (doisPontos < 0)
        return QString();
    // A 14-character window after the colon, stripped of other characters: "CN=X:12345678000195,
    // OU=Y" takes "12345678000195".
    const QString numero = somenteLetrasEDigitos(subjectName.mid(doisPontos + 1, 14)).toUpper();
    // A number failing both checks gives an empty CNPJ, which ConferirCNPJCertificado then skips.
    return ValidarCNPJ(numero) || ValidarCPF(numero) ? numero : QString();
}

QString certificadoraDoEmissor(const QString &issuerName)
{
    // Cut at "RFB", else the next comma, then trimmed: "CN=AC EXEMPLO RFB v5, O=Z" gives "AC
    // EXEMPLO".
    return sslTextoDoCN(issuerName, QStringLiteral("RFB")).trimmed();
}

QString mensagemDaExcecao(const std::exception &e)
{
    // Our exceptions carry a QString message that may not survive what(); others fall back to
    // what() read as UTF-8.
    if (const auto *b = dynamic_cast<const kv::BaseException *>(&e))
        return b->message();
    return QString::fromUtf8(e.what());
}

QString pastaCertificadosPadrao()
{
    const QString configurada = qEnvironmentVariable("KELVORA_CERTIFICADOS");
    // The variable wins even when its folder does not exist; no check is made here.
    if (!configurada.isEmpty())
        return configurada;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kelvora/certificados");
}

QString arquivoAutoridadesPadrao(const QString &pastaCertificados)
{
    const QString configurado = qEnvironmentVariable("KELVORA_AUTORIDADES");
    if (!configurado.isEmpty())
        return configurado;
    const QString naPasta = pastaCertificados + QStringLiteral("/autoridades.pem");
    // Empty when the file is absent, which makes the transport use the system's authorities.
    return QFile::exists(naPasta) ? naPasta : QString();
}

} // namespace kv
