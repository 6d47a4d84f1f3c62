#pragma once
// The NF-e component's eleven web services, each object reused from call to
// call.
// The services run one at a time; there is no combined call that sends and
// polls: callers run the status, submission and receipt services in turn.

#include <memory>

class TAdministrarCSCNFCe;
class TDistribuicaoDFe;
class TNFeConsulta;
class TNFeConsultaCadastro;
class TNFeEnvEvento;
class TNFeEnvioWebService;
class TNFeInutilizacao;
class TNFeRecepcao;
class TNFeRecibo;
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
    TNFeRecibo &Recibo() const { return *m_recibo; }
    TNFeConsulta &Consulta() const { return *m_consulta; }
    TNFeInutilizacao &Inutilizacao() const { return *m_inutilizacao; }
    TNFeConsultaCadastro &ConsultaCadastro() const { return *m_consultaCadastro; }
    TNFeEnvEvento &EnvEvento() const { return *m_envEvento; }
    TAdministrarCSCNFCe &AdministrarCSCNFCe() const { return *m_administrarCSC; }
    TDistribuicaoDFe &DistribuicaoDFe() const { return *m_distribuicaoDFe; }
    TNFeEnvioWebService &EnvioWebService() const { return *m_envioWebService; }

private:
    std::unique_ptr<TNFeStatusServico> m_statusServico;
    std::unique_ptr<TNFeRecepcao> m_enviar;
    std::unique_ptr<TNFeRetRecepcao> m_retorno;
    std::unique_ptr<TNFeRecibo> m_recibo;
    std::unique_ptr<TNFeConsulta> m_consulta;
    std::unique_ptr<TNFeInutilizacao> m_inutilizacao;
    std::unique_ptr<TNFeConsultaCadastro> m_consultaCadastro;
    std::unique_ptr<TNFeEnvEvento> m_envEvento;
    std::unique_ptr<TAdministrarCSCNFCe> m_administrarCSC;
    std::unique_ptr<TDistribuicaoDFe> m_distribuicaoDFe;
    std::unique_ptr<TNFeEnvioWebService> m_envioWebService;
};
