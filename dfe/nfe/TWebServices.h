#pragma once
// The NF-e component's web services, each object reused from call to call.
// The status query, the batch submission and the receipt polling are built
// so far; the other services of the set join them as they are written.

#include <memory>

class TNFeRecepcao;
class TNFeRetRecepcao;
class TNFeStatusServico;
class TRURoNFe;

class TWebServices
{
public:
    explicit TWebServices(TRURoNFe *AOwner);
    ~TWebServices();

    TWebServices(const TWebServices &) = delete;
    TWebServices &operator=(const TWebServices &) = delete;

    TNFeStatusServico &StatusServico() const { return *m_statusServico; }
    TNFeRecepcao &Enviar() const { return *m_enviar; }
    TNFeRetRecepcao &Retorno() const { return *m_retorno; }

private:
    std::unique_ptr<TNFeStatusServico> m_statusServico;
    std::unique_ptr<TNFeRecepcao> m_enviar;
    std::unique_ptr<TNFeRetRecepcao> m_retorno;
};
