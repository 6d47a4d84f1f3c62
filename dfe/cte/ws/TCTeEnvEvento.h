#pragma once
// Registers an event of a CT-e with the tax authority (cancellation,
// correction letter, EPEC, delivery proof and the rest): the component's
// event is copied into a request of its own, signed over infEvento,
// validated with its detail before anything goes out and sent to the state
// or, for the types the state does not take, to the national service. The
// answer comes back into the component's event and a registered event is
// kept as procEventoCTe.
//
// One event per submission: the request document holds a single eventoCTe,
// so a list of several is refused before anything is signed.

#include "dfe/cte/ws/TCTeWebService.h"

#include <memory>

namespace cte {

class TEventoCTe;
class TRetEventoCTe;

class TCTeEnvEvento : public TCTeWebService
{
public:
    explicit TCTeEnvEvento(TRURoCTe *AOwner);
    ~TCTeEnvEvento() override;

    qint64 idLote = 0;
    int cStat = 0;
    QString xMotivo;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    // Of the event sent, taken when its address is chosen.
    QString CNPJ;
    QString IE;

    TEventoCTe &Evento() const;
    TRetEventoCTe &EventoRetorno() const { return *m_eventoRetorno; }
    // The event folder of the event's type for that CNPJ and IE.
    QString GerarPathEvento(const QString &CNPJ, const QString &IE);

    void Clear() override;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void MontarEnvelopeSoap() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString PrefixoArquivo() override;

private:
    std::unique_ptr<TRetEventoCTe> m_eventoRetorno;
};

} // namespace cte
