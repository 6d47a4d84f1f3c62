#pragma once
// The EAD line of the fiscal files: the last line of a signed text file is
// "EAD" followed by the hexadecimal RSA signature (MD5 digest, PKCS #1 v1.5)
// of everything before it. The fiscal-detail writer signs its day file with
// it; the signature itself is OpenSSL's.

#include "dfe/core/DFeSSLTipos.h"
#include "platform/util/ERURoException.h"
#include "platform/util/TRURoComponent.h"

#include <QString>

#include <functional>

class QIODevice;
typedef struct evp_pkey_st EVP_PKEY;

class ERURoEADException : public ERURoException
{
public:
    using ERURoException::ERURoException;
};

class TRURoEAD : public TRURoComponent
{
public:
    using TRURoEADGetChave = std::function<void(QString &chave)>;
    using TRURoEADOnProgress = std::function<void(qint64 posByte, qint64 totalSize)>;

    explicit TRURoEAD(TRURoComponent *AOwner = nullptr);
    ~TRURoEAD() override;

    // Bytes read per step while hashing; below 1024 is stored as 1024.
    int BufferSize() const { return m_bufferSize; }
    void SetBufferSize(int valor) { m_bufferSize = valor < 1024 ? 1024 : valor; }

    TRURoEADGetChave OnGetChavePrivada;
    // Kept for the application; nothing here reads a public key from it.
    TRURoEADGetChave OnGetChavePublica;
    TRURoEADOnProgress OnProgress;

    // Signs the file in place: the earlier EAD line removed first when asked,
    // CR LF added unless the file ends in LF, then "EAD" + the signature with
    // no line break after it. Returns the EAD line.
    QString AssinarArquivo(const QString &arquivo, bool removerEADExistente = false);
    // The digest of the whole stream (from its start) in the given form;
    // with `assinar`, the signature of that digest with the private key.
    QString CalcularHashStream(QIODevice *stream, TSSLDgst digest, TFormatoSaidaHash saida, bool assinar);
    // The trailing EAD line with its trailing line breaks, or ''.
    QString ObterEADDoStream(QIODevice *stream);
    // Cuts that line off (a QFile or a QBuffer).
    void RemoverEADDoStream(QIODevice *stream);

    // The event's key, else the built-in one.
    QString ObterChavePrivada();
    void CarregarChavePrivada();
    void LiberarChave();

    // The built-in 1024-bit RSA key, PEM text with CR LF line breaks.
    static QString ChavePadrao();

private:
    void carregarModuloExpoente(const QString &chave);

    int m_bufferSize = 32768;
    EVP_PKEY *m_chave = nullptr;
    bool m_chaveModulo = false;
};
