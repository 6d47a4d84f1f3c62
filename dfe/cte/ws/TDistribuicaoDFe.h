#pragma once
// Asks the national distribution service for the CT-e documents and events
// that concern a CNPJ or CPF (by last NSU, by NSU or by key); the documents
// come compressed and are unpacked under the core's size bound. Processed
// CT-e and events are named by their key or event Id (never by text of the
// reply) and saved; summaries are neither named nor saved.

#include "dfe/cte/ws/TCTeWebService.h"

#include <QStringList>

#include <memory>

class TRetDistDFeInt;
class TdocZipCollectionItem;

namespace cte {

class TDistribuicaoDFe : public TCTeWebService
{
public:
    explicit TDistribuicaoDFe(TRURoCTe *AOwner);
    ~TDistribuicaoDFe() override;

    // Set by the caller; not cleared between calls.
    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString chCTe;

    TRetDistDFeInt &retDistDFeInt() const { return *m_retorno; }
    // The file names given to the documents of the last answer.
    QStringList ListaArqs;
    // The name worked on last.
    QString NomeArq;

    // The folder of a received document: the download folder of its party
    // for a processed CT-e, the event download folder for an event, none
    // for anything else.
    QString GerarPathDistribuicao(const TdocZipCollectionItem &Item);

    void Clear() override;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarMensagemErro(const std::exception &E) override;

private:
    std::unique_ptr<TRetDistDFeInt> m_retorno;
};

} // namespace cte
