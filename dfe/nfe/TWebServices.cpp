#include "dfe/nfe/TWebServices.h"

#include "dfe/nfe/TNFeWebService.h"

TWebServices::TWebServices(TRURoNFe *AOwner)
    : m_statusServico(std::make_unique<TNFeStatusServico>(AOwner))
{
}

TWebServices::~TWebServices() = default;
