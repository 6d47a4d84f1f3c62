#include "dfe/cte/ws/TWebServices.h"

#include "dfe/cte/TRURoCTe.h"

namespace cte {

TWebServices::TWebServices(TRURoCTe *AOwner)
    : m_statusServico(std::make_unique<TCTeStatusServico>(AOwner))
{
}

TWebServices::~TWebServices() = default;

} // namespace cte
