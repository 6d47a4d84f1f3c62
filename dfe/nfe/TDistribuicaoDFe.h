#pragma once
// Fetches from the national environment the documents and events addressed
// to a taxpayer (distDFeInt): after the last sequence number, one sequence
// number or one access key. Each returned document is unpacked and saved
// under a name given by its kind; event files only when the settings ask
// for them.

#include "dfe/nfe/TNFeWebService.h"

#include <memory>

class TRetDistDFeInt;

class TDistribuicaoDFe : public TNFeWebService
{
public:
    explicit TDistribuicaoDFe(TRURoNFe *AOwner);
    ~TDistribuicaoDFe() override;

    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString chNFe;

    TRetDistDFeInt &RetDistDFeInt() const { return *m_retorno; }
    // The full names of the files of the last answer's documents.
    QStringList ListaArqs;

    void Clear() override;

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarMensagemErro(const std::exception &E) override;

private:
    std::unique_ptr<TRetDistDFeInt> m_retorno;
};
