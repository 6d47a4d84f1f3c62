/*
 * Fills the TNFeWebService hooks for the NFC-e CSC administration service. The request is built
 * from the public fields raizCNPJ, indOp, idCsc and codigoCsc together with the configured
 * environment. The reply is read into a newly created TRetAdmCSCNFCe, which RetAdmCSCNFCe()
 * exposes and MontarMensagemLog reads. Success depends only on the returned cStat.
 */
#include "dfe/nfe/TAdministrarCSCNFCe.h"

#include "dfe/nfe/TConfiguracoesNFe.h"
#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/messages/TAdmCSCNFCe.h"

TAdministrarCSCNFCe::TAdministrarCSCNFCe(TRURoNFe *AOwner)
    : TNFeWebService(AOwner)
    , m_retorno(std::make_unique<TRetAdmCSCNFCe>())
{
    // Sets the service number, layout and file suffixes through LimparServico, and replaces the
    // reply object.
    TAdministrarCSCNFCe::Clear();
}

TAdministrarCSCNFCe::~TAdministrarCSCNFCe() = default;

void TAdministrarCSCNFCe::Clear()
{
    LimparServico(14, LayAdministrarCSCNFCe, QStringLiteral("ped-csc"), QStringLiteral("csc"));
    // Replacing the reply object destroys the old one, so any reference taken earlier from
    // RetAdmCSCNFCe() dangles after Clear. The same happens again in TratarResposta.
    m_retorno = std::make_unique<TRetAdmCSCNFCe>();
}

void TAdministrarCSCNFCe::PrepararServico()
{
    TNFeWebService::PrepararServico();
    // Assigned after the base preparation so that this header element overrides whatever the base
    // set.
    ElementoCabecalho = QStringLiteral("nfeCabecMsg");
}

void TAdministrarCSCNFCe::DefinirServicoEAction()
{
    // The empty checks let a Servico or SoapAction set beforehand by the caller stand.
    if (Servico.isEmpty())
        Servico = ServicoWsdl(QStringLiteral("CscNFCe"));
    if (SoapAction.isEmpty())
        SoapAction = Servico + QStringLiteral("/admCscNFCe");
}

void TAdministrarCSCNFCe::DefinirDadosMsg()
{
    TAdmCSCNFCe pedido;
    pedido.versao = VersaoDados;
    pedido.tpAmb = ConfiguracoesNFe->WebServices()->Ambiente;
    pedido.indOp = indOp;
    pedido.raizCNPJ = raizCNPJ;
    pedido.idCsc = idCsc;
    pedido.codigoCsc = codigoCsc;
    // GerarXml writes the request directly into DadosMsg.
    pedido.GerarXml(DadosMsg);
}

bool TAdministrarCSCNFCe::TratarResposta()
{
    ExtrairResposta({QStringLiteral("admCscNFCeResult")});
    ConferirResposta();
    m_retorno = std::make_unique<TRetAdmCSCNFCe>();
    m_retorno->TextoXml = RespostaDados;
    m_retorno->LerXml();
    MensagemRetorno = m_retorno->xMotivo;
    // Only cStat 150 to 153 inclusive count as success. Any other status still leaves xMotivo in
    // MensagemRetorno for the caller.
    return m_retorno->cStat >= 150 && m_retorno->cStat <= 153;
}

QString TAdministrarCSCNFCe::MontarMensagemLog()
{
    return QStringLiteral("Versão Layout: ") + m_retorno->versao + QStringLiteral(" \r\nAmbiente: ") +
           TipoAmbienteToStr(m_retorno->tpAmb) + QStringLiteral(" \r\nStatus Código: ") +
           QString::number(m_retorno->cStat) + QStringLiteral(" \r\nStatus Descrição: ") + m_retorno->xMotivo +
           QStringLiteral(" \r\n");
}

QString TAdministrarCSCNFCe::MontarMensagemErro(const std::exception &)
{
    // The exception is not inspected, so every failure yields this same text.
    return QStringLiteral("WebService Administrar CSC da NFC-e:\r\n- Inativo ou Inoperante tente novamente.");
}
