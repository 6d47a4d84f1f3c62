#pragma once
// Sends a message the caller prepared to the address and SOAP action the
// caller gives, inside the CT-e envelope (header cteCabecMsg with the
// message's own version, whatever the layout) and with the company
// certificate, and hands back the SOAP body of the reply untouched. Nothing
// is saved.

#include "dfe/cte/ws/TCTeWebService.h"

namespace cte {

class TCTeEnvioWebService : public TCTeWebService
{
public:
    explicit TCTeEnvioWebService(TRURoCTe *AOwner);

    // Set by the caller; not cleared between calls. SoapActionEnvio is also
    // the service namespace; "*" sends no SOAP action.
    QString XMLEnvio;
    QString URLEnvio;
    QString SoapActionEnvio;

    // The first versao attribute of XMLEnvio, taken when the call is built.
    QString VersaoDadosEnvio;
    // The content of the reply's SOAP body.
    const QString &RetWS() const { return RespostaDados; }

    void Clear() override;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    QString GerarVersaoDadosSoap() override;
    bool TratarResposta() override;
    QString MontarMensagemErro(const std::exception &E) override;
};

} // namespace cte
