#pragma once
// The HTTPS transport (libcurl over OpenSSL) that stands in for every
// transport library: client certificate of the facade's OpenSSL back-end,
// proxy, TLS version and time-out. A time-out is reported as the socket
// error 10060, a refused connection as 10061 and an unknown host as 11001,
// the codes the web-service layer knows.

#include "dfe/core/TDFeSSL.h"

#include <memory>

class TDFeHttpOpenSSL : public TDFeSSLHttpClass
{
public:
    explicit TDFeHttpOpenSSL(TDFeSSL *AOwner);
    ~TDFeHttpOpenSSL() override;

    // Copies from the owner everything the request needs (the certificate
    // and key included), so a request may outlive the owner's settings.
    void ConfigurarConexao() override;
    QString GetDescricaoUltimoErro() override;
    void Execute() override;
    // From any thread; the transport stays aborted (a worker's transport
    // serves one request).
    void Abortar() override;

    // A reply is outside input: a body past this many bytes ends the request
    // with a message instead of filling the memory.
    qint64 TamanhoMaximoResposta = 64LL * 1024 * 1024;

private:
    struct Conexao;
    std::unique_ptr<Conexao> m_conexao;
};
