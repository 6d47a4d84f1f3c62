#pragma once
// Sends the signed documents of the component's collection to the
// authorisation service: the CT-e before 4.00 as an asynchronous batch
// (enviCTe) answered with a receipt number; from 4.00 on, and the CT-e OS,
// GTV-e and simplified CT-e always, one document per call answered with its
// protocol, which is taken into the document at once.

#include "dfe/cte/ws/TCTeWebService.h"

#include <memory>

class TretEnvDFe;

namespace cte {

class TRetConsSitCTe;

class TCTeRecepcao : public TCTeWebService, public RespostaCTe
{
public:
    explicit TCTeRecepcao(TRURoCTe *AOwner);
    ~TCTeRecepcao() override;

    // The batch number (idLote).
    QString Lote;
    // Forced on by layout 4.00; the models other than CT-e ignore it.
    bool Sincrono = false;

    QDateTime dhRecbto;
    int TMed = 0;
    // The receipt number of an asynchronous batch.
    QString Recibo;
    // The protocol number of a synchronous authorisation.
    QString Protocolo;

    QString GetLote() const { return Lote.trimmed(); }
    QString GetRecibo() const { return Recibo.trimmed(); }

    void Clear() override;

protected:
    void PrepararServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString PrefixoArquivo() override;

private:
    TModeloCTe modelo() const;
    // Every model but the CT-e goes one document at a time, and the CT-e
    // when so asked.
    bool sincrono() const;
    bool tratarRespostaSincrona();

    std::unique_ptr<TretEnvDFe> m_retornoLote;
    std::unique_ptr<TRetConsSitCTe> m_retornoSincrono;
};

} // namespace cte
