#pragma once
// The CT-e component's web-service set: one object per service, living as
// long as the component, and the send-and-receipt flow over them.

#include "dfe/cte/TRURoCTe.h"

#include <memory>

namespace cte {

class TCTeConsulta;
class TCTeEnvEvento;
class TCTeInutilizacao;
class TDistribuicaoDFe;
class TCTeConsultaCadastro;
class TCTeEnvioWebService;
class TCTeRecepcao;
class TCTeRecibo;
class TCTeRetRecepcao;
class TCTeStatusServico;

class TWebServices : public ConjuntoServicosCTe
{
public:
    explicit TWebServices(TRURoCTe *AOwner);
    ~TWebServices() override;

    TWebServices(const TWebServices &) = delete;
    TWebServices &operator=(const TWebServices &) = delete;

    TCTeStatusServico &StatusServico() const { return *m_statusServico; }
    TCTeRecepcao &Enviar() const { return *m_enviar; }
    TCTeRetRecepcao &Retorno() const { return *m_retorno; }
    TCTeRecibo &Recibo() const { return *m_recibo; }
    TCTeConsulta &Consulta() const { return *m_consulta; }
    TCTeEnvEvento &EnvEvento() const { return *m_envEvento; }
    TCTeInutilizacao &Inutilizacao() const { return *m_inutilizacao; }
    TDistribuicaoDFe &DistribuicaoDFe() const { return *m_distribuicaoDFe; }
    TCTeConsultaCadastro &ConsultaCadastro() const { return *m_consultaCadastro; }
    TCTeEnvioWebService &EnvioWebService() const { return *m_envioWebService; }

    // ConjuntoServicosCTe
    void LimparEnvio() override;
    // Sends the batch; an asynchronous one received (103) is then followed
    // by its receipt query. A failing step is reported as an error; when the
    // log handler absorbs it the result is false and nothing further runs.
    bool Envia(const QString &Lote, bool Sincrono) override;
    bool EnviarOS(const QString &Lote) override;
    void Consultar(const QString &Chave, bool ExtrairEventos) override;

private:
    TRURoCTe *m_owner;
    std::unique_ptr<TCTeStatusServico> m_statusServico;
    std::unique_ptr<TCTeRecepcao> m_enviar;
    std::unique_ptr<TCTeRetRecepcao> m_retorno;
    std::unique_ptr<TCTeRecibo> m_recibo;
    std::unique_ptr<TCTeConsulta> m_consulta;
    std::unique_ptr<TCTeEnvEvento> m_envEvento;
    std::unique_ptr<TCTeInutilizacao> m_inutilizacao;
    std::unique_ptr<TDistribuicaoDFe> m_distribuicaoDFe;
    std::unique_ptr<TCTeConsultaCadastro> m_consultaCadastro;
    std::unique_ptr<TCTeEnvioWebService> m_envioWebService;
};

} // namespace cte
