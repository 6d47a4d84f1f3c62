/*
 * Holds one object per CT-e service, all created with the same owner, and runs the send flow over
 * them. Envia and EnviarOS first clear the reception and receipt-query objects, then run the
 * reception; Envia may follow it with the receipt query, passing the receipt along. Failures are
 * handed to the owner's ReportarErro with the failing service's message.
 */
#include "dfe/cte/ws/TWebServices.h"

#include "dfe/cte/ws/TCTeConsulta.h"
#include "dfe/cte/ws/TCTeEnvEvento.h"
#include "dfe/cte/ws/TCTeInutilizacao.h"
#include "dfe/cte/ws/TDistribuicaoDFe.h"
#include "dfe/cte/ws/TCTeConsultaCadastro.h"
#include "dfe/cte/ws/TCTeEnvioWebService.h"
#include "dfe/cte/ws/TCTeRecepcao.h"
#include "dfe/cte/ws/TCTeRetRecepcao.h"
#include "dfe/cte/ws/TCTeWebService.h"

namespace cte {

TWebServices::TWebServices(TRURoCTe *AOwner)
    : m_owner(AOwner)
    , m_statusServico(std::make_unique<TCTeStatusServico>(AOwner))
    , m_enviar(std::make_unique<TCTeRecepcao>(AOwner))
    , m_retorno(std::make_unique<TCTeRetRecepcao>(AOwner))
    , m_recibo(std::make_unique<TCTeRecibo>(AOwner))
    , m_consulta(std::make_unique<TCTeConsulta>(AOwner))
    , m_envEvento(std::make_unique<TCTeEnvEvento>(AOwner))
    , m_inutilizacao(std::make_unique<TCTeInutilizacao>(AOwner))
    , m_distribuicaoDFe(std::make_unique<TDistribuicaoDFe>(AOwner))
    , m_consultaCadastro(std::make_unique<TCTeConsultaCadastro>(AOwner))
    , m_envioWebService(std::make_unique<TCTeEnvioWebService>(AOwner))
{
}

TWebServices::~TWebServices() = default;

// Both are cleared so a new send never carries the receipt or results of the last one.
void TWebServices::LimparEnvio()
{
    m_enviar->Clear();
    m_retorno->Clear();
}

bool TWebServices::Envia(const QString &Lote, bool Sincrono)
{
    LimparEnvio();
    m_enviar->Lote = Lote;
    m_enviar->Sincrono = Sincrono;
    if (!m_enviar->Executar()) {
        m_owner->ReportarErro(m_enviar->Msg());
        return false;
    }
    // Only a synchronous send without a receipt or with a cStat other than 103 stops here; any
    // asynchronous send goes on to the receipt query.
    if (m_enviar->Sincrono && (m_enviar->GetRecibo().isEmpty() || m_enviar->cStat != 103))
        return true;

    // The receipt of this send is what the query asks about.
    m_retorno->Recibo = m_enviar->Recibo;
    if (!m_retorno->Executar()) {
        m_owner->ReportarErro(m_retorno->Msg());
        return false;
    }
    return true;
}

// Sincrono is not set here and no receipt query follows the reception.
bool TWebServices::EnviarOS(const QString &Lote)
{
    LimparEnvio();
    m_enviar->Lote = Lote;
    if (!m_enviar->Executar()) {
        m_owner->ReportarErro(m_enviar->Msg());
        return false;
    }
    return true;
}

// The outcome of Executar is not checked here; the results stay in the consultation object.
void TWebServices::Consultar(const QString &Chave, bool ExtrairEventos)
{
    m_consulta->SetCTeChave(Chave);
    m_consulta->ExtrairEventos = ExtrairEventos;
    m_consulta->Executar();
}

} // namespace cte
