#pragma once
// Asks the authority to void a range of invoice numbers that will never be
// used. The request is signed; an accepted voiding (and one the authority
// already had) is kept and saved as the processed voiding ProcInutNFe.

#include "dfe/nfe/TNFeWebService.h"

class TNFeInutilizacao : public TNFeWebService, public kv::RespostaNFe
{
public:
    explicit TNFeInutilizacao(TRURoNFe *AOwner);

    QString CNPJ;
    // 55 or 65.
    int Modelo = 55;
    int Serie = 0;
    // Two digits of the year.
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    QString Justificativa;

    QString ID;
    QDateTime dhRecbto;
    QString Protocolo;
    QString XML_ProcInutNFe;
    // Where the processed voiding goes, whether saved or not.
    QString NomeArquivo;

    void Clear() override;

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString PrefixoArquivo() override;

private:
    TdfModeloDF modelo() const;
};
