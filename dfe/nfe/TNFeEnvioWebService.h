#pragma once
// Sends a message the caller built to the address and SOAP action the
// caller gives, and hands back the body of whatever came back. No check of
// the address, the action or the message is made here.

#include "dfe/nfe/TNFeWebService.h"

class TNFeEnvioWebService : public TNFeWebService
{
public:
    explicit TNFeEnvioWebService(TRURoNFe *AOwner);

    QString XMLEnvio;
    QString URLEnvio;
    // The value of the message's first "versao" attribute.
    QString versao;

    bool Executar() override;
    void Clear() override;

protected:
    void PrepararServico() override;
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemErro(const std::exception &E) override;
    QString GerarVersaoDadosSoap() override;
};
