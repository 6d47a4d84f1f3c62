#pragma once
// The CT-e component's web-service set: one object per service, living as
// long as the component.

#include "dfe/cte/ws/TCTeWebService.h"

#include <memory>

namespace cte {

class TRURoCTe;

class TWebServices
{
public:
    explicit TWebServices(TRURoCTe *AOwner);
    ~TWebServices();

    TWebServices(const TWebServices &) = delete;
    TWebServices &operator=(const TWebServices &) = delete;

    TCTeStatusServico &StatusServico() const { return *m_statusServico; }

private:
    std::unique_ptr<TCTeStatusServico> m_statusServico;
};

} // namespace cte
