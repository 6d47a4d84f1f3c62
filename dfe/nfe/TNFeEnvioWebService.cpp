/*
 * Sends a message the caller built as it stands and returns the SOAP body of the answer. Clear
 * sets status 16. The overrides take the URL from URLEnvio and the action from SoapAction. The
 * message's first versao attribute becomes versaoDados.
 */
#include "dfe/nfe/TNFeEnvioWebService.h"

#include "dfe/nfe/TRURoNFe.h"

#include <QRegularExpression>

TNFeEnvioWebService::TNFeEnvioWebService(TRURoNFe *AOwner)
    : TNFeWebService(AOwner)
{
    TNFeEnvioWebService::Clear();
}

void TNFeEnvioWebService::Clear()
{
    TNFeWebService::Clear();
    // Set after the base Clear, which resets Status to 0.
    Status = 16;
    versao.clear();
}

bool TNFeEnvioWebService::Executar()
{
    // The component shows the free send from preparation to the end step.
    NFeComponente()->AlterarStatus(16);
    return TNFeWebService::Executar();
}

void TNFeEnvioWebService::PrepararServico()
{
    TNFeWebService::PrepararServico();
    // The caller's message carries its own version, declared in the header
    // whatever layout the component is set to.
    ElementoCabecalho = QStringLiteral("nfeCabecMsg");
}

void TNFeEnvioWebService::DefinirURL()
{
    URL = URLEnvio;
}

void TNFeEnvioWebService::DefinirServicoEAction()
{
    // The service name is the SOAP action itself, so MontarMensagemErro names the action.
    Servico = SoapAction;
}

void TNFeEnvioWebService::DefinirDadosMsg()
{
    DadosMsg = XMLEnvio;
    // For a message starting <consSitNFe versao="4.00"> this captures "4.00"; with no such
    // attribute versao is empty and versaoDados goes out empty.
    static const QRegularExpression atributoVersao(QStringLiteral("versao\\s*=\\s*[\"']([^\"']*)[\"']"));
    versao = atributoVersao.match(XMLEnvio).captured(1);
}

QString TNFeEnvioWebService::GerarVersaoDadosSoap()
{
    return QStringLiteral("<versaoDados>") + versao + QStringLiteral("</versaoDados>");
}

bool TNFeEnvioWebService::TratarResposta()
{
    static const QRegularExpression corpo(QStringLiteral("<soap:Body[^>]*>(.*)</soap:Body>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    RespostaDados = corpo.match(RespostaSoap).captured(1).trimmed();
    ConferirResposta();
    // True whatever the body holds; judging the answer is left to the caller.
    return true;
}

QString TNFeEnvioWebService::MontarMensagemErro(const std::exception &)
{
    return QStringLiteral("WebService: ") + Servico + QStringLiteral("\r\n") +
           QStringLiteral("- Inativo ou Inoperante tente novamente.");
}
