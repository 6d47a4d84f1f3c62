/*
 * Loads a PKCS#12 certificate, either from the facade's bytes or by scanning a folder for a serial
 * number. It keeps the certificate, private key and chain in m_handle, which the HTTPS transport
 * borrows through GetHandleCertificado. Each successful load calls lerDados to fill the facade's
 * certificate data from the X.509 fields and the ICP-Brasil alternative names. CalcHash and
 * ValidarHash stream a QIODevice through a digest fetched by name, either plain or signed and
 * verified with the loaded key pair. OpenSSL failures become ERURoDFeException texts taken from
 * the error queue, and the queue is cleared after expected failures so old errors do not reach
 * later messages.
 */
#include "dfe/core/TDFeOpenSSL.h"

#include "dfe/core/ERURoDFeException.h"
#include "platform/util/Codificacao.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTimeZone>

#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <mutex>

namespace {

// Old PKCS#12 files (RC2, 3DES) and the old digests live in the "legacy"
// provider; loading a provider by hand stops the default one from loading
// by itself, so both are loaded, once for the process.
void osslCarregarProvedores()
{
    static std::once_flag umaVez;
    std::call_once(umaVez, [] {
        OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER_load(nullptr, "legacy");
        ERR_clear_error();
    });
}

// The library's last error as text; the error queue is emptied.
QString osslUltimoErro()
{
    // Drains the whole queue and keeps only the newest code; an empty queue gives an empty string.
    // ERR_error_string_n cuts the text to fit the 256-byte buffer.
    unsigned long codigo = 0;
    unsigned long ultimo = 0;
    while ((codigo = ERR_get_error()) != 0)
        ultimo = codigo;
    if (ultimo == 0)
        return QString();
    char texto[256];
    ERR_error_string_n(ultimo, texto, sizeof texto);
    return QString::fromUtf8(texto);
}

QString osslSerie(const X509 *cert)
{
    // The serial goes through a BIGNUM to upper-case hexadecimal; a failed conversion gives an
    // empty string.
    BIGNUM *bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr);
    if (!bn)
        return QString();
    char *hex = BN_bn2hex(bn);
    const QString r = hex ? QString::fromLatin1(hex).toUpper() : QString();
    OPENSSL_free(hex);
    BN_free(bn);
    return r;
}

// "CN=..., OU=..., O=..., C=BR": the most specific attribute first.
QString osslNome(const X509_NAME *nome)
{
    QStringList partes;
    // Walks the entries from the last stored to the first, reversing their stored order. An
    // attribute without a known short name is written as its dotted OID, and a value that fails
    // the UTF-8 conversion gives "KEY=" with nothing after it.
    for (int i = X509_NAME_entry_count(nome) - 1; i >= 0; --i) {
        const X509_NAME_ENTRY *e = X509_NAME_get_entry(nome, i);
        const int nid = OBJ_obj2nid(X509_NAME_ENTRY_get_object(e));
        QString chave;
        if (nid != NID_undef) {
            chave = QString::fromLatin1(OBJ_nid2sn(nid));
        } else {
            char oid[80];
            OBJ_obj2txt(oid, sizeof oid, X509_NAME_ENTRY_get_object(e), 1);
            chave = QString::fromLatin1(oid);
        }
        unsigned char *utf8 = nullptr;
        const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(e));
        const QString valor = n >= 0 ? QString::fromUtf8(reinterpret_cast<const char *>(utf8), n) : QString();
        OPENSSL_free(utf8);
        partes.append(chave + QLatin1Char('=') + valor);
    }
    return partes.join(QStringLiteral(", "));
}

QDateTime osslTempo(const ASN1_TIME *t)
{
    // struct tm counts years from 1900 and months from 0, hence the +1900 and +1 (tm_mon 0 becomes
    // month 1). The time is built as UTC and then shown in local time. A null or unparsable time
    // gives an invalid QDateTime.
    struct tm tm = {};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return QDateTime();
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                     Qt::UTC)
        .toLocalTime();
}

// The value of an ICP-Brasil other-name of the subject alternative name.
// Issuers write it as a string or as an octet string wrapped once more.
QByteArray osslOtherName(const GENERAL_NAMES *nomes, const char *oid)
{
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes); ++i) {
        const GENERAL_NAME *g = sk_GENERAL_NAME_value(nomes, i);
        if (g->type != GEN_OTHERNAME)
            continue;
        char texto[80];
        // Flag 1 forces the dotted numeric form, so the text can be compared with the OID string
        // the caller passes.
        OBJ_obj2txt(texto, sizeof texto, g->d.otherName->type_id, 1);
        if (qstrcmp(texto, oid) != 0)
            continue;
        const ASN1_TYPE *v = g->d.otherName->value;
        QByteArray bytes;
        // String types are taken as their raw content; any other type is re-encoded to DER, so the
        // unwrap below can still find an inner value.
        switch (v->type) {
        case V_ASN1_OCTET_STRING:
        case V_ASN1_PRINTABLESTRING:
        case V_ASN1_UTF8STRING:
        case V_ASN1_IA5STRING:
        case V_ASN1_T61STRING:
        case V_ASN1_VISIBLESTRING:
            bytes = QByteArray(reinterpret_cast<const char *>(ASN1_STRING_get0_data(v->value.asn1_string)),
                               ASN1_STRING_length(v->value.asn1_string));
            break;
        default: {
            unsigned char *der = nullptr;
            const int n = i2d_ASN1_TYPE(v, &der);
            if (n > 0)
                bytes = QByteArray(reinterpret_cast<const char *>(der), n);
            OPENSSL_free(der);
        }
        }
        // Byte 4 is the ASN.1 OCTET STRING tag and the next byte its length. Example: the bytes 04
        // 03 41 42 43 become "ABC".
        if (bytes.size() >= 2 && bytes.at(0) == 4)
            bytes = bytes.mid(2, static_cast<unsigned char>(bytes.at(1)));
        return bytes;
    }
    return QByteArray();
}

QString osslCNPJDaExtensao(const X509 *cert)
{
    // The decoded names belong to this function and are freed below on both branches.
    auto *nomes = static_cast<GENERAL_NAMES *>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    if (!nomes)
        return QString();
    QString r;
    const QByteArray cnpj = osslOtherName(nomes, "2.16.76.1.3.3");
    if (!cnpj.isEmpty()) {
        // After trimming, only the first 14 characters are kept.
        r = QString::fromLatin1(cnpj).trimmed().left(14);
    } else {
        // The holder's data: birth date, then the CPF.
        const QByteArray pessoa = osslOtherName(nomes, "2.16.76.1.3.1");
        if (!pessoa.isEmpty())
            r = QString::fromLatin1(pessoa).mid(8, 11);
    }
    GENERAL_NAMES_free(nomes);
    return r;
}

EVP_MD *osslDigest(TSSLDgst Digest)
{
    // The providers are loaded first so legacy digests such as md4 can be fetched. The caller owns
    // the returned EVP_MD and frees it with EVP_MD_free. A TSSLDgst without a name gives an empty
    // string, so the fetch fails and this throws.
    osslCarregarProvedores();
    const QString nome = TDFeOpenSSL::NomeDigest(Digest);
    EVP_MD *md = EVP_MD_fetch(nullptr, nome.toLatin1().constData(), nullptr);
    if (!md)
        throw ERURoDFeException(QStringLiteral("Erro ao carregar Digest: ") + nome + QStringLiteral("\r\n") +
                                osslUltimoErro());
    return md;
}

// Feeds the stream from its start in blocks, so that a document of any size
// is hashed without a copy of it.
template <typename Atualizar>
bool osslLerStream(QIODevice *stream, Atualizar atualizar)
{
    // Starts at 0 whatever position the caller left, and stops at the stream's size or when read
    // returns nothing. The updater must return 1 on success, as the OpenSSL update functions do;
    // any other value ends the read with false.
    stream->seek(0);
    const qint64 tamanho = stream->size();
    qint64 lidos = 0;
    char bloco[32768];
    while (lidos < tamanho) {
        const qint64 n = stream->read(bloco, sizeof bloco);
        if (n <= 0)
            break;
        if (atualizar(bloco, static_cast<size_t>(n)) != 1)
            return false;
        lidos += n;
    }
    return true;
}

QByteArray osslResumo(QIODevice *stream, TSSLDgst Digest)
{
    EVP_MD *md = osslDigest(Digest);
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    // The && chain runs the final step only after every update succeeded; the context and the
    // digest are freed before the possible throw.
    const bool ok = EVP_DigestInit_ex(ctx, md, nullptr) == 1 &&
                    osslLerStream(stream, [&](const char *b, size_t n) { return EVP_DigestUpdate(ctx, b, n); }) &&
                    EVP_DigestFinal_ex(ctx, resumo, &tamanho) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
    if (!ok)
        throw ERURoDFeException(QStringLiteral("Erro ao calcular Hash: ") + osslUltimoErro());
    return QByteArray(reinterpret_cast<const char *>(resumo), static_cast<qsizetype>(tamanho));
}

} // namespace

TDFeOpenSSL::TDFeOpenSSL(TDFeSSL *AOwner)
    : TDFeSSLCryptClass(AOwner)
{
    osslCarregarProvedores();
}

TDFeOpenSSL::~TDFeOpenSSL()
{
    liberarChaves();
}

QString TDFeOpenSSL::NomeDigest(TSSLDgst Digest)
{
    switch (Digest) {
    case dgstMD2:
        return QStringLiteral("md2");
    case dgstMD4:
        return QStringLiteral("md4");
    case dgstMD5:
        return QStringLiteral("md5");
    case dgstRMD160:
        return QStringLiteral("rmd160");
    case dgstSHA:
        return QStringLiteral("sha");
    case dgstSHA1:
        return QStringLiteral("sha1");
    case dgstSHA256:
        return QStringLiteral("sha256");
    case dgstSHA512:
        return QStringLiteral("sha512");
    }
    return QString();
}

void *TDFeOpenSSL::GetHandleCertificado()
{
    // A certificate loaded without its private key, as CarregarCertificadoPublico does, yields
    // null, so the HTTPS transport then sends no client certificate.
    return m_handle.Certificado && m_handle.ChavePrivada ? &m_handle : nullptr;
}

QString TDFeOpenSSL::GetVersao()
{
    // The text is cached; Clear empties it so the next call asks the library again.
    if (m_versao.isEmpty())
        m_versao = QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION));
    return m_versao;
}

void TDFeOpenSSL::Clear()
{
    TDFeSSLCryptClass::Clear();
    m_versao.clear();
}

void TDFeOpenSSL::liberarChaves()
{
    // The free functions accept null; resetting m_handle afterwards keeps the next release or the
    // destructor from freeing twice.
    X509_free(m_handle.Certificado);
    EVP_PKEY_free(m_handle.ChavePrivada);
    sk_X509_pop_free(m_handle.Cadeia, X509_free);
    m_handle = TCertificadoOpenSSL();
}

void TDFeOpenSSL::LiberarCertificado()
{
    liberarChaves();
    TDFeSSLCryptClass::LiberarCertificado();
}

bool TDFeOpenSSL::carregarPKCS12(const QByteArray &dados, bool *semChave)
{
    // Any previous certificate is released first, so a failed load leaves m_handle empty.
    liberarChaves();
    // The BIO only wraps dados for parsing and is freed once the PKCS12 structure is decoded.
    BIO *bio = BIO_new_mem_buf(dados.constData(), static_cast<int>(dados.size()));
    PKCS12 *p12 = bio ? d2i_PKCS12_bio(bio, nullptr) : nullptr;
    BIO_free(bio);
    if (!p12)
        return false;
    const QByteArray senha = FpDFeSSL->Senha().toUtf8();
    EVP_PKEY *chave = nullptr;
    X509 *cert = nullptr;
    STACK_OF(X509) *cadeia = nullptr;
    int ok = PKCS12_parse(p12, senha.constData(), &chave, &cert, &cadeia);
    // A file exported without any password differs from one with an empty
    // password.
    if (ok != 1 && senha.isEmpty())
        ok = PKCS12_parse(p12, nullptr, &chave, &cert, &cadeia);
    PKCS12_free(p12);
    // Opened without a key: the library leaves a certificate that matches
    // no key among the chain, so it says nothing about the password.
    if (semChave)
        *semChave = ok == 1 && !chave && !cert;
    // On failure all three outputs are freed here; on success m_handle takes ownership of them
    // until liberarChaves.
    if (ok != 1 || !cert) {
        X509_free(cert);
        EVP_PKEY_free(chave);
        sk_X509_pop_free(cadeia, X509_free);
        return false;
    }
    m_handle.Certificado = cert;
    m_handle.ChavePrivada = chave;
    m_handle.Cadeia = cadeia;
    return true;
}

void TDFeOpenSSL::CarregarCertificadoDeDadosPFX()
{
    bool semChave = false;
    // Two exceptions are possible. A file without a private key clears the queue and throws
    // ERURoDFeExceptionNoPrivateKey. Every other failure is reported as a probable wrong password,
    // with the library's text appended.
    if (!carregarPKCS12(FpDFeSSL->DadosPFX(), &semChave)) {
        if (semChave) {
            ERR_clear_error();
            throw ERURoDFeExceptionNoPrivateKey(
                QStringLiteral("Erro ao ler informações do Certificado.\r\nO arquivo não contém a chave privada "
                               "do certificado (apenas o certificado público)."));
        }
        throw ERURoDFeException(
            QStringLiteral("Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada\r\n") +
            osslUltimoErro());
    }
    // Clears what the parse left on the queue, then fills the facade's data from the new
    // certificate.
    ERR_clear_error();
    lerDados();
    DadosCertificado().Tipo = 1;
}

void TDFeOpenSSL::CarregarCertificadoDeNumeroSerie()
{
    // Serial numbers are compared without their leading zeros, which some
    // tools leave out.
    const auto semZeros = [](QString s) {
        while (s.startsWith(QLatin1Char('0')))
            s.remove(0, 1);
        return s;
    };
    const QString serie = FpDFeSSL->NumeroSerie();
    const QDir pasta(FpDFeSSL->PastaCertificados);
    const QStringList arquivos =
        pasta.entryList({QStringLiteral("*.pfx"), QStringLiteral("*.p12"), QStringLiteral("*.PFX"),
                         QStringLiteral("*.P12")},
                        QDir::Files | QDir::Readable, QDir::Name);
    // Files are tried in name order, each with the same facade password, and the first whose
    // serial matches stays loaded.
    for (const QString &nome : arquivos) {
        QFile f(pasta.filePath(nome));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // A file the password does not open is someone else's: skipped.
        if (!carregarPKCS12(f.readAll()))
            continue;
        // Example: "00A1" and "A1" both reduce to "A1", so they match.
        if (semZeros(osslSerie(m_handle.Certificado)) == semZeros(serie)) {
            ERR_clear_error();
            lerDados();
            DadosCertificado().Tipo = 1;
            return;
        }
        // A certificate that does not match is released before the next file, so m_handle ends
        // empty when nothing matches.
        liberarChaves();
    }
    ERR_clear_error();
    throw ERURoDFeException(QStringLiteral("Certificado Série: \"") + serie + QStringLiteral("\", não encontrado!"));
}

// The data are read while loading.
void TDFeOpenSSL::LerDadosCertificado()
{
}

void TDFeOpenSSL::lerDados()
{
    TDadosCertificado &d = DadosCertificado();
    X509 *cert = m_handle.Certificado;
    // Cleared first so that no field of a previous certificate remains.
    d.Clear();
    d.NumeroSerie = osslSerie(cert);
    unsigned char sha1[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // ThumbPrint is the SHA-1 of the DER certificate in upper-case hex, 40 characters.
    if (X509_digest(cert, EVP_sha1(), sha1, &n) == 1)
        d.ThumbPrint = QByteArray(reinterpret_cast<const char *>(sha1), n).toHex().toUpper();
    d.SetSubjectName(osslNome(X509_get_subject_name(cert)));
    // The alternative names are read only when the subject name left CNPJ empty.
    if (d.CNPJ.isEmpty())
        d.CNPJ = osslCNPJDaExtensao(cert);
    d.DataVenc = osslTempo(X509_get0_notAfter(cert));
    d.DataInicioValidade = osslTempo(X509_get0_notBefore(cert));
    d.SetIssuerName(osslNome(X509_get_issuer_name(cert)));
    unsigned char *der = nullptr;
    // i2d_X509 allocates der because it is passed in as null; it is freed below in either case.
    const int tamanho = i2d_X509(cert, &der);
    if (tamanho > 0)
        d.DERBase64 = kv::base64Codificar(QByteArray(reinterpret_cast<const char *>(der), tamanho));
    OPENSSL_free(der);
}

void TDFeOpenSSL::CalcHash(QIODevice *AStream, TSSLDgst Digest, bool Assina, QByteArray &Resposta)
{
    if (!Assina) {
        Resposta = osslResumo(AStream, Digest);
        return;
    }
    // Signing needs the private key. One load is attempted; if the key is still missing,
    // ERURoDFeExceptionNoPrivateKey is raised.
    if (!m_handle.ChavePrivada)
        CarregarCertificado();
    if (!m_handle.ChavePrivada)
        throw ERURoDFeExceptionNoPrivateKey(QStringLiteral("Certificado sem chave privada"));

    EVP_MD *md = osslDigest(Digest);
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    size_t tamanho = 0;
    QByteArray assinatura;
    bool ok = EVP_DigestSignInit(ctx, nullptr, md, nullptr, m_handle.ChavePrivada) == 1 &&
              osslLerStream(AStream, [&](const char *b, size_t n) { return EVP_DigestSignUpdate(ctx, b, n); }) &&
              EVP_DigestSignFinal(ctx, nullptr, &tamanho) == 1;
    // The first final call, with a null buffer, only reports the largest signature size. The
    // second writes the signature and gives its real length, so the array is sized twice.
    if (ok) {
        assinatura.resize(static_cast<qsizetype>(tamanho));
        ok = EVP_DigestSignFinal(ctx, reinterpret_cast<unsigned char *>(assinatura.data()), &tamanho) == 1;
        assinatura.resize(static_cast<qsizetype>(tamanho));
    }
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
    if (!ok)
        throw ERURoDFeException(QStringLiteral("Erro ao assinar: ") + osslUltimoErro());
    Resposta = assinatura;
}

bool TDFeOpenSSL::ValidarHash(QIODevice *AStream, TSSLDgst Digest, const QByteArray &Hash, bool Assinado)
{
    // Without a signature, the computed digest only has to appear somewhere inside Hash; it need
    // not equal it.
    if (!Assinado)
        return Hash.contains(osslResumo(AStream, Digest));

    // Verification uses the public key of the loaded certificate; when none is held, a certificate
    // is loaded first.
    if (!m_handle.Certificado)
        CarregarCertificado();
    EVP_MD *md = osslDigest(Digest);
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    const bool iniciado =
        EVP_DigestVerifyInit(ctx, nullptr, md, nullptr, X509_get0_pubkey(m_handle.Certificado)) == 1 &&
        osslLerStream(AStream, [&](const char *b, size_t n) { return EVP_DigestVerifyUpdate(ctx, b, n); });
    const int r = iniciado ? EVP_DigestVerifyFinal(ctx, reinterpret_cast<const unsigned char *>(Hash.constData()),
                                                   static_cast<size_t>(Hash.size()))
                           : 0;
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
    // A refused signature leaves its reason on the queue.
    ERR_clear_error();
    // EVP_DigestVerifyFinal gives 1 for a valid signature; 0 and negative results both count as
    // failure.
    return r == 1;
}

bool TDFeOpenSSL::CarregarCertificadoPublico(const QString &DadosX509Base64)
{
    // Releases any previous certificate and key, so afterwards only a public certificate is held
    // and GetHandleCertificado returns null.
    LiberarCertificado();
    const QByteArray der = kv::base64Decodificar(DadosX509Base64);
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    // d2i_X509 advances p past what it reads. Data that do not decode to a certificate give false,
    // with the queue cleared.
    X509 *cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (!cert) {
        ERR_clear_error();
        return false;
    }
    m_handle.Certificado = cert;
    lerDados();
    return true;
}
