/*
 * Builds the component's eleven web-service objects once, all owned by the same component. Each
 * lives as long as this set and is handed out by reference; none is created on demand.
 */
#include "dfe/nfe/TWebServices.h"

#include "dfe/nfe/TAdministrarCSCNFCe.h"
#include "dfe/nfe/TDistribuicaoDFe.h"
#include "dfe/nfe/TNFeConsulta.h"
#include "dfe/nfe/TNFeConsultaCadastro.h"
#include "dfe/nfe/TNFeEnvEvento.h"
#include "dfe/nfe/TNFeEnvioWebService.h"
#include "dfe/nfe/TNFeInutilizacao.h"
#include "dfe/nfe/TNFeWebService.h"

TWebServices::TWebServices(TRURoNFe *AOwner)
    : m_statusServico(std::make_unique<TNFeStatusServico>(AOwner))
    , m_enviar(std::make_unique<TNFeRecepcao>(AOwner))
    , m_retorno(std::make_unique<TNFeRetRecepcao>(AOwner))
    , m_recibo(std::make_unique<TNFeRecibo>(AOwner))
    , m_consulta(std::make_unique<TNFeConsulta>(AOwner))
    , m_inutilizacao(std::make_unique<TNFeInutilizacao>(AOwner))
    , m_consultaCadastro(std::make_unique<TNFeConsultaCadastro>(AOwner))
    , m_envEvento(std::make_unique<TNFeEnvEvento>(AOwner))
    , m_administrarCSC(std::make_unique<TAdministrarCSCNFCe>(AOwner))
    , m_distribuicaoDFe(std::make_unique<TDistribuicaoDFe>(AOwner))
    , m_envioWebService(std::make_unique<TNFeEnvioWebService>(AOwner))
{
}

// Defined here, where every service type is complete, so the unique pointers can delete them.
TWebServices::~TWebServices() = default;
