#pragma once
// The certificate and digest back-end on OpenSSL: PKCS#12 certificates with
// their password, the certificate's data, digests by name and RSA
// (PKCS#1 v1.5) signatures. Without the Windows certificate store, a
// certificate chosen by serial number is searched among the PKCS#12 files of
// the facade's PastaCertificados.

#include "dfe/core/TDFeSSL.h"

struct evp_pkey_st;
struct x509_st;
struct stack_st_X509;

// What the transport authenticates with: the certificate, its private key
// and the chain that came with them. Owned by the back-end.
struct TCertificadoOpenSSL
{
    x509_st *Certificado = nullptr;
    evp_pkey_st *ChavePrivada = nullptr;
    stack_st_X509 *Cadeia = nullptr;
};

class TDFeOpenSSL : public TDFeSSLCryptClass
{
public:
    explicit TDFeOpenSSL(TDFeSSL *AOwner);
    ~TDFeOpenSSL() override;

    // A TCertificadoOpenSSL, or none before a certificate with its key was
    // loaded.
    void *GetHandleCertificado() override;
    QString GetVersao() override;
    void Clear() override;
    void CalcHash(QIODevice *AStream, TSSLDgst Digest, bool Assina, QByteArray &Resposta) override;
    bool ValidarHash(QIODevice *AStream, TSSLDgst Digest, const QByteArray &Hash, bool Assinado) override;
    void LiberarCertificado() override;
    bool CarregarCertificadoPublico(const QString &DadosX509Base64) override;

    // The name the library knows a digest by ("sha1", "sha256" ...).
    static QString NomeDigest(TSSLDgst Digest);

protected:
    void CarregarCertificadoDeDadosPFX() override;
    void CarregarCertificadoDeNumeroSerie() override;
    void LerDadosCertificado() override;

private:
    // Parses the data with the facade's password; false when they are not
    // PKCS#12, the password does not open them or (semChave set) they open
    // but hold no private key.
    bool carregarPKCS12(const QByteArray &dados, bool *semChave = nullptr);
    void liberarChaves();
    void lerDados();

    TCertificadoOpenSSL m_handle;
    QString m_versao;
};
