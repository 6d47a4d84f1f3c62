#include "dfe/nfe/TWebServices.h"

#include "dfe/nfe/TNFeWebService.h"

TWebServices::TWebServices(TRURoNFe *AOwner)
    : m_statusServico(std::make_unique<TNFeStatusServico>(AOwner))
    , m_enviar(std::make_unique<TNFeRecepcao>(AOwner))
    , m_retorno(std::make_unique<TNFeRetRecepcao>(AOwner))
{
}

TWebServices::~TWebServices() = default;
