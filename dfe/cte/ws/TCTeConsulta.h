#pragma once
// The current situation of one CT-e by its access key (consSitCTe): whether
// it is authorised or cancelled, its protocol and the events registered for
// it. A queried document that is in the component's collection gets the
// protocol and its processed document rebuilt and saved; the events can be
// saved as files of their own.

#include "dfe/cte/TProcCTe.h"
#include "dfe/cte/messages/TConsSitCTe.h"
#include "dfe/cte/ws/TCTeWebService.h"

#include <memory>

namespace cte {

class TCTeConsulta : public TCTeWebService, public RespostaCTe
{
public:
    explicit TCTeConsulta(TRURoCTe *AOwner);
    ~TCTeConsulta() override;

    // Save the events of the answer. Not cleared between calls.
    bool ExtrairEventos = false;

    QDateTime dhRecbto;
    QString Protocolo;
    // The processed CT-e with its events (CTeDFe), when the answer had any.
    QString CTeDFe;
    TProcCTe procCTe;
    TRetCancCTe retCancCTe;
    std::unique_ptr<TRetEventoCTeCollection> procEventoCTe;

    const QString &CTeChave() const { return m_chave; }
    // The 44 digits from the value's first pair of digits on ("CTe" and the
    // like before them are dropped); a key that fails the access-key check
    // is refused before any request. Not cleared between calls.
    void SetCTeChave(const QString &Valor);

    void Clear() override;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarUFSoap() override;
    QString PrefixoArquivo() override;

private:
    // The answer's protocol into the queried document of the collection,
    // its processed document rebuilt and its files saved.
    void AtualizarConhecimento(Conhecimento &CTe, const TRetConsSitCTe &Retorno);
    void SalvarEventos();

    QString m_chave;
};

} // namespace cte
