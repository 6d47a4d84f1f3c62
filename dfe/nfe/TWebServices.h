#pragma once
// The NF-e component's web services, each object reused from call to call.
// The service-status query is the one built so far; the other services of
// the set join it as they are written.

#include <memory>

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

private:
    std::unique_ptr<TNFeStatusServico> m_statusServico;
};
