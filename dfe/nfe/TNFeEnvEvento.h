#pragma once
// Sends the events of the component's event document (cancellation,
// correction letter, manifestations, EPEC and the rest of the event table):
// chooses the authority by the event type, signs every event on its own,
// validates the batch and each detail before anything goes out, copies each
// event's result back by key and saves the registered ones as
// procEventoNFe.

#include "dfe/nfe/TNFeWebService.h"

#include <memory>

class TEventoNFe;
class TRetEventoNFe;

class TNFeEnvEvento : public TNFeWebService
{
public:
    explicit TNFeEnvEvento(TRURoNFe *AOwner);
    ~TNFeEnvEvento() override;

    qint64 idLote = 0;
    int cStat = 0;
    QString xMotivo;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString CNPJ;
    QString IE;

    TEventoNFe &Evento() const;
    TRetEventoNFe &EventoRetorno() const { return *m_eventoRetorno; }
    // The event folder of the first event's type for that CNPJ and IE.
    QString PastaEvento(const QString &CNPJ, const QString &IE);

    void Clear() override;

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void PrepararIntegrador() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString PrefixoArquivo() override;

private:
    std::unique_ptr<TRetEventoNFe> m_eventoRetorno;
    // Each event of the request as signed, in the order of Evento.
    QStringList m_eventosAssinados;
};
