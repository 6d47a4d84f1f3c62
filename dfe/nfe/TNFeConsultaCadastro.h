#pragma once
// The registration of a taxpayer in a state (ConsCad), by state
// registration, CNPJ or CPF. Mato Grosso at layout 4.00 wants its own body
// element and the request wrapped once more.

#include "dfe/nfe/TNFeWebService.h"

#include <memory>

class TRetConsCad;

class TNFeConsultaCadastro : public TNFeWebService
{
public:
    explicit TNFeConsultaCadastro(TRURoNFe *AOwner);
    ~TNFeConsultaCadastro() override;

    // Empty: the configured state.
    QString UF;
    QString IE;
    QString CNPJ;
    QString CPF;

    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhCons;

    TRetConsCad &RetConsCad() const { return *m_retConsCad; }

    void Clear() override;

protected:
    void PrepararServico() override;
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    void EncerrarServico() override;
    QString MontarMensagemLog() override;
    QString MontarUFSoap() override;

private:
    QString ufConsultada() const;
    bool mtEm400() const;

    std::unique_ptr<TRetConsCad> m_retConsCad;
    QString m_elementoCorpoAnterior;
    bool m_corpoTrocado = false;
};
