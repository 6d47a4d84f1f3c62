#pragma once
// A state's taxpayer register asked about a CNPJ, CPF or state
// registration through the CT-e services table: the request and answer are
// those of the NF-e taxpayer query (ConsCad, retConsCad); the envelope has
// no header and wraps the data in nfeDadosMsg.

#include "dfe/cte/ws/TCTeWebService.h"

#include <memory>

class TRetConsCad;

namespace cte {

class TCTeConsultaCadastro : public TCTeWebService
{
public:
    explicit TCTeConsultaCadastro(TRURoCTe *AOwner);
    ~TCTeConsultaCadastro() override;

    // Set by the caller; not cleared between calls. An empty UF asks the
    // configured state.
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
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void PrepararIntegrador() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;

private:
    bool Layout300ou400() const;

    std::unique_ptr<TRetConsCad> m_retConsCad;
};

} // namespace cte
