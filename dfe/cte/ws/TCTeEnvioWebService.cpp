#include "dfe/cte/ws/TCTeEnvioWebService.h"

#include "dfe/core/TRURoDFe.h"

#include <QRegularExpression>

namespace cte {

TCTeEnvioWebService::TCTeEnvioWebService(TRURoCTe *AOwner)
    : TCTeWebService(AOwner)
{
    TCTeEnvioWebService::Clear();
}

void TCTeEnvioWebService::Clear()
{
    // No file suffixes: nothing of this call is saved.
    LimparServico(13, Layout, QString(), QString());
    VersaoDadosEnvio.clear();
}

void TCTeEnvioWebService::DefinirURL()
{
    URL = URLEnvio;
}

void TCTeEnvioWebService::DefinirServicoEAction()
{
    Servico = SoapActionEnvio;
    SoapAction = SoapActionEnvio;
}

void TCTeEnvioWebService::DefinirDadosMsg()
{
    static const QRegularExpression atributoVersao(QStringLiteral("\\sversao\\s*=\\s*[\"']([^\"']*)[\"']"));
    VersaoDadosEnvio = atributoVersao.match(XMLEnvio).captured(1);
    // A declaration inside the envelope's body leaves it not well formed:
    // the message goes without its own, as the other services send theirs.
    DadosMsg = kv::removerDeclaracaoXml(XMLEnvio);
}

QString TCTeEnvioWebService::GerarVersaoDadosSoap()
{
    return QStringLiteral("<versaoDados>") + VersaoDadosEnvio + QStringLiteral("</versaoDados>");
}

bool TCTeEnvioWebService::TratarResposta()
{
    // Whatever the body holds, the caller reads it.
    ExtrairResposta({QStringLiteral("Body")});
    return true;
}

QString TCTeEnvioWebService::MontarMensagemErro(const std::exception &)
{
    return QStringLiteral("WebService: ") + Servico + QStringLiteral("\r\n") +
           QStringLiteral("- Inativo ou Inoperante tente novamente.");
}

} // namespace cte
