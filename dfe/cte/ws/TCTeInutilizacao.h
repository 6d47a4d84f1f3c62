#pragma once
// Asks the state to void a range of CT-e numbers that were never used
// (layouts up to 3.00; from 4.00 the service no longer exists and nothing
// is sent). The request is signed as a whole; an accepted voiding, and one
// answered 682, is kept and saved as the processed voiding ProcInutCTe.

#include "dfe/cte/ws/TCTeWebService.h"

namespace cte {

class TCTeInutilizacao : public TCTeWebService, public RespostaCTe
{
public:
    explicit TCTeInutilizacao(TRURoCTe *AOwner);

    // Set by the caller; not cleared between calls.
    QString CNPJ;
    // 57, 64 or 67.
    int Modelo = 57;
    int Serie = 0;
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;

    const QString &Justificativa() const { return m_justificativa; }
    // Trimmed; an empty one or one under 15 characters is reported as an
    // error (raised unless the log handler absorbs it).
    void SetJustificativa(const QString &Valor);

    QDateTime dhRecbto;
    QString Protocolo;
    QString XML_ProcInutCTe;
    // The voiding Id, once the request is built.
    QString ID;
    // Where the processed voiding goes, whether saved or not.
    QString NomeArquivo;

    void Clear() override;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString PrefixoArquivo() override;

private:
    QString GerarPathInutilizacao();
    void RecusarVersao400() const;

    QString m_justificativa;
};

} // namespace cte
