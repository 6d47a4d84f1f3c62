#pragma once
// Asks the authority to list, issue or revoke the taxpayer's NFC-e security
// codes (admCscNFCe). Unlike the other services this one keeps the SOAP
// header at layout 4.00.

#include "dfe/nfe/TNFeWebService.h"
#include "dfe/nfe/ConversaoNFe.h"

#include <memory>

class TRetAdmCSCNFCe;

class TAdministrarCSCNFCe : public TNFeWebService
{
public:
    explicit TAdministrarCSCNFCe(TRURoNFe *AOwner);
    ~TAdministrarCSCNFCe() override;

    QString raizCNPJ;
    TdfIndOperacaoCSC indOp = ioConsultaCSC;
    int idCsc = 0;
    QString codigoCsc;

    TRetAdmCSCNFCe &RetAdmCSCNFCe() const { return *m_retorno; }

    void Clear() override;

protected:
    void PrepararServico() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarMensagemErro(const std::exception &E) override;

private:
    std::unique_ptr<TRetAdmCSCNFCe> m_retorno;
};
