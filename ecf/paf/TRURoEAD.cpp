/*
 * Produces and reads the EAD line that closes a signed text file. The line is "EAD" followed by
 * the hexadecimal RSA signature of an MD5 digest over every byte before it. The private key comes
 * from OnGetChavePrivada or ChavePadrao, either as PEM or as <modulo>/<expoente_publico> tags; the
 * tag form yields only a public key, which cannot sign. CalcularHashStream loads the key for each
 * signing call and frees it on every exit. AssinarArquivo can strip an earlier EAD through
 * ObterEADDoStream and RemoverEADDoStream, then ends the file with a line break, signs it and
 * appends the line.
 */
#include "ecf/paf/TRURoEAD.h"

#include "dfe/core/TDFeOpenSSL.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>

#include <memory>
#include <vector>

namespace {

// Length of "EAD" + the hexadecimal signature of a 1024-bit key.
constexpr qint64 kTamanhoLinhaEAD = 259;

// The text between <tag> and </tag>, or ''.
QString valorTagEAD(const QString &texto, const QString &tag)
{
    // Both tags match in any case; example: "<MODULO>AB12</modulo>" with tag "modulo" gives
    // "AB12". A missing opening or closing tag gives an empty text, which callers treat as not
    // given.
    const QString abre = QLatin1Char('<') + tag + QLatin1Char('>');
    const qsizetype inicio = texto.indexOf(abre, 0, Qt::CaseInsensitive);
    if (inicio < 0)
        return QString();
    const qsizetype de = inicio + abre.size();
    const qsizetype fim = texto.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), de, Qt::CaseInsensitive);
    return fim < 0 ? QString() : texto.mid(de, fim - de);
}

// Releases a BIGNUM held by BN when it goes out of scope, including on the throws in
// carregarModuloExpoente.
struct LiberaBN {
    void operator()(BIGNUM *b) const { BN_free(b); }
};
using BN = std::unique_ptr<BIGNUM, LiberaBN>;

BN lerHexBN(const QString &hex)
{
    BIGNUM *b = nullptr;
    const QByteArray bytes = hex.toLatin1();
    // BN_hex2bn answers how many digits it read; a text with anything after
    // them is not a hexadecimal number.
    const int lidos = BN_hex2bn(&b, bytes.constData());
    // BN_hex2bn counts the digits it read; example: "10001" reads 5 of 5 and is kept, while
    // "10001Z" reads 5 of 6 and is refused.
    if (lidos <= 0 || lidos != bytes.size()) {
        BN_free(b);
        return BN();
    }
    return BN(b);
}

} // namespace

TRURoEAD::TRURoEAD(TRURoComponent *AOwner)
    : TRURoComponent(AOwner)
{
}

TRURoEAD::~TRURoEAD()
{
    LiberarChave();
}

void TRURoEAD::LiberarChave()
{
    // EVP_PKEY_free does nothing on null, so this may run with no key loaded or run twice.
    EVP_PKEY_free(m_chave);
    m_chave = nullptr;
    m_chaveModulo = false;
}

QString TRURoEAD::ObterChavePrivada()
{
    QString chave;
    if (OnGetChavePrivada)
        OnGetChavePrivada(chave);
    // An empty answer from the callback, or no callback at all, falls back to ChavePadrao.
    return chave.isEmpty() ? ChavePadrao() : chave;
}

void TRURoEAD::CarregarChavePrivada()
{
    const QString chave = ObterChavePrivada();
    // The old key is released before parsing, so after a throw below no key is left loaded.
    LiberarChave();
    // The tag form is chosen whenever an opening "<modulo>" appears anywhere in the text, in any
    // case.
    if (chave.contains(QStringLiteral("<modulo>"), Qt::CaseInsensitive)) {
        carregarModuloExpoente(chave);
        return;
    }
    // CRLF becomes LF before PEM parsing; no password callback is passed.
    QByteArray pem = chave.trimmed().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toLatin1();
    BIO *bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    if (bio) {
        m_chave = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
        BIO_free_all(bio);
    }
    if (!m_chave)
        throw ERURoEADException(QStringLiteral("Erro ao ler a Chave"));
}

void TRURoEAD::carregarModuloExpoente(const QString &chave)
{
    const QString modulo = valorTagEAD(chave, QStringLiteral("modulo")).trimmed();
    const QString expoente = valorTagEAD(chave, QStringLiteral("expoente_publico")).trimmed();
    // The checks run in this order: modulus missing, exponent missing, exponent invalid, modulus
    // invalid. The first one that fails decides the message.
    if (modulo.isEmpty())
        throw ERURoEADException(QStringLiteral("Erro: Modulo não informada"));
    if (expoente.isEmpty())
        throw ERURoEADException(QStringLiteral("Erro: Expoente não informado"));
    BN e = lerHexBN(expoente);
    if (!e)
        throw ERURoEADException(QStringLiteral("Erro: Expoente inválido"));
    BN n = lerHexBN(modulo);
    if (!n)
        throw ERURoEADException(QStringLiteral("Erro: Modulo inválido"));
    // Builds an RSA key holding only N and E through an OSSL_PARAM set. Any failed step leaves
    // chaveLida null and ends in the exception below, after every builder is freed.
    OSSL_PARAM_BLD *bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM *params = nullptr;
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY *chaveLida = nullptr;
    if (bld && ctx && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n.get()) == 1 &&
        OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e.get()) == 1 &&
        (params = OSSL_PARAM_BLD_to_param(bld)) != nullptr && EVP_PKEY_fromdata_init(ctx) == 1)
        EVP_PKEY_fromdata(ctx, &chaveLida, EVP_PKEY_PUBLIC_KEY, params);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    EVP_PKEY_CTX_free(ctx);
    if (!chaveLida)
        throw ERURoEADException(QStringLiteral("Erro ao atribuir Chave lida"));
    m_chave = chaveLida;
    // Marks the key as public-only so that CalcularHashStream refuses to sign with it.
    m_chaveModulo = true;
}

// Returns the digest of the whole stream, or its signature with the loaded key when assinar is
// set, as uppercase hexadecimal, as Base64, or as raw bytes read as Latin-1 characters.
QString TRURoEAD::CalcularHashStream(QIODevice *stream, TSSLDgst digest, TFormatoSaidaHash saida, bool assinar)
{
    // Frees the digest context, the fetched algorithm and the key on every exit, including each
    // throw, so a signing key never outlives the call.
    struct Limpeza {
        TRURoEAD *ead;
        EVP_MD_CTX *ctx = nullptr;
        EVP_MD *md = nullptr;
        ~Limpeza()
        {
            EVP_MD_CTX_free(ctx);
            EVP_MD_free(md);
            ead->LiberarChave();
        }
    } limpeza{this};

    if (assinar) {
        CarregarChavePrivada();
        // A key made of modulus and public exponent has no private part: it
        // cannot sign, and no EAD line may come out of it.
        if (m_chaveModulo)
            throw ERURoEADException(QStringLiteral(
                "Erro: a Chave informada por Modulo e Expoente é pública e não pode assinar. Informe a Chave Privada"));
    }
    const QString nome = TDFeOpenSSL::NomeDigest(digest);
    limpeza.md = EVP_MD_fetch(nullptr, nome.toLatin1().constData(), nullptr);
    if (!limpeza.md)
        throw ERURoEADException(QStringLiteral("Erro ao carregar Digest: ") + nome);
    limpeza.ctx = EVP_MD_CTX_new();
    const int inicio = assinar ? EVP_DigestSignInit(limpeza.ctx, nullptr, limpeza.md, nullptr, m_chave)
                               : EVP_DigestInit_ex(limpeza.ctx, limpeza.md, nullptr);
    if (inicio != 1)
        throw ERURoEADException(QStringLiteral("Erro ao iniciar o cálculo do Hash"));

    // Seeking to 0 makes the result cover the whole stream, whatever the caller's position.
    if (!stream->seek(0))
        throw ERURoEADException(QStringLiteral("Erro ao ler o arquivo"));
    const qint64 tamanho = stream->size();
    // OnProgress receives (0, size) first, then the running byte count after each block.
    if (OnProgress)
        OnProgress(0, tamanho);
    std::vector<char> buffer(static_cast<size_t>(m_bufferSize));
    qint64 posicao = 0;
    while (posicao < tamanho) {
        const qint64 lidos = stream->read(buffer.data(), m_bufferSize);
        // A failed or empty read ends the loop early; the result then covers only the bytes read
        // so far.
        if (lidos <= 0)
            break;
        const int ok = assinar ? EVP_DigestSignUpdate(limpeza.ctx, buffer.data(), static_cast<size_t>(lidos))
                               : EVP_DigestUpdate(limpeza.ctx, buffer.data(), static_cast<size_t>(lidos));
        if (ok != 1)
            throw ERURoEADException(QStringLiteral("Erro ao calcular o Hash"));
        posicao += lidos;
        if (OnProgress)
            OnProgress(posicao, tamanho);
    }

    QByteArray resultado;
    if (assinar) {
        size_t n = 0;
        // The first call, with a null buffer, only asks for the length. The second writes the
        // signature, and the resize keeps the length actually written.
        if (EVP_DigestSignFinal(limpeza.ctx, nullptr, &n) != 1)
            throw ERURoEADException(QStringLiteral("Erro ao assinar"));
        resultado.resize(static_cast<qsizetype>(n));
        if (EVP_DigestSignFinal(limpeza.ctx, reinterpret_cast<unsigned char *>(resultado.data()), &n) != 1)
            throw ERURoEADException(QStringLiteral("Erro ao assinar"));
        resultado.resize(static_cast<qsizetype>(n));
    } else {
        unsigned char resumo[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        if (EVP_DigestFinal_ex(limpeza.ctx, resumo, &n) != 1)
            throw ERURoEADException(QStringLiteral("Erro ao calcular o Hash"));
        resultado = QByteArray(reinterpret_cast<const char *>(resumo), static_cast<qsizetype>(n));
    }
    switch (saida) {
    case fshHexa:
        // Example: a 1024-bit RSA signature has 128 bytes, which gives 256 hexadecimal digits.
        return QString::fromLatin1(resultado.toHex().toUpper());
    case fshBase64:
        return QString::fromLatin1(resultado.toBase64()).trimmed();
    case fshBinario:
        break;
    }
    return QString::fromLatin1(resultado);
}

// Returns the final EAD line with the line breaks after it, or an empty text when the stream does
// not end in one.
QString TRURoEAD::ObterEADDoStream(QIODevice *stream)
{
    const qint64 tamanho = stream->size();
    qint64 fim = tamanho;
    QByteArray quebras;
    char c = 0;
    // Walks back over trailing CR and LF bytes, keeping them in order in quebras, to find where
    // the last line ends.
    while (fim > 0) {
        stream->seek(fim - 1);
        if (!stream->getChar(&c) || (c != '\r' && c != '\n'))
            break;
        quebras.prepend(c);
        --fim;
    }
    // The EAD line is the 259 bytes that end there; example: a 300-byte file ending in "\r\n"
    // gives fim 298 and inicio 39.
    const qint64 inicio = fim - kTamanhoLinhaEAD;
    if (inicio < 0)
        return QString();
    stream->seek(inicio);
    const QString linha = QString::fromLatin1(stream->read(kTamanhoLinhaEAD)).trimmed().toUpper();
    if (!linha.startsWith(QStringLiteral("EAD")))
        return QString();
    // The breaks are appended so that the returned length equals the number of bytes to cut from
    // the end.
    return linha + QString::fromLatin1(quebras);
}

void TRURoEAD::RemoverEADDoStream(QIODevice *stream)
{
    const QString ead = ObterEADDoStream(stream);
    if (ead.isEmpty())
        return;
    const qint64 novo = stream->size() - ead.size();
    // Only files and in-memory buffers can be shortened; any other device raises the error.
    if (auto *arquivo = qobject_cast<QFile *>(stream)) {
        if (!arquivo->resize(novo))
            throw ERURoEADException(QStringLiteral("Erro ao remover EAD do arquivo"));
    } else if (auto *buffer = qobject_cast<QBuffer *>(stream)) {
        buffer->buffer().truncate(novo);
    } else {
        throw ERURoEADException(QStringLiteral("Erro ao remover EAD do arquivo"));
    }
}

QString TRURoEAD::AssinarArquivo(const QString &arquivo, bool removerEADExistente)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadWrite))
        throw ERURoEADException(QStringLiteral("Erro ao abrir o arquivo: ") + arquivo + QStringLiteral(" - ") +
                                f.errorString());
    if (removerEADExistente)
        RemoverEADDoStream(&f);
    // The signed bytes must end in a line break. A file that does not end in "\n" gets "\r\n", and
    // an empty file gets just "\r\n".
    if (f.size() > 0) {
        f.seek(f.size() - 1);
        char ultimo = 0;
        f.getChar(&ultimo);
        if (ultimo != '\n') {
            f.seek(f.size());
            if (f.write("\r\n", 2) != 2)
                throw ERURoEADException(QStringLiteral("Erro ao gravar LineBreak"));
        }
    } else if (f.write("\r\n", 2) != 2) {
        throw ERURoEADException(QStringLiteral("Erro ao gravar LineBreak"));
    }
    f.flush();
    // Signing reads from the start of the file, so the EAD covers every byte up to and including
    // that break; the line is then appended with no break after it.
    const QString ead = QStringLiteral("EAD") + CalcularHashStream(&f, dgstMD5, fshHexa, true);
    f.seek(f.size());
    const QByteArray bytes = ead.toLatin1();
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw ERURoEADException(QStringLiteral("Erro ao gravar EAD no arquivo: ") + arquivo);
    return ead;
}
