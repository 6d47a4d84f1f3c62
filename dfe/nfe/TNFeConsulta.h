#pragma once
// The situation of one NF-e by its access key. When the key belongs to a
// note of the collection, the answer is merged into that note (the
// cancellation first when the settings ask for it), and the note file, the
// note packed with its events and, on request, each event file are saved.

#include "dfe/nfe/TNFeWebService.h"

#include <memory>

class TProcNFe;
class TRetCancNFe;
class TRetConsSitNFe;
struct TRetEventoNFeCollectionItem;
template <typename T>
class TListaEvento;

class TNFeConsulta : public TNFeWebService, public kv::RespostaNFe
{
public:
    explicit TNFeConsulta(TRURoNFe *AOwner);
    ~TNFeConsulta() override;

    bool ExtrairEventos = false;
    QString Protocolo;
    QDateTime DhRecbto;
    // The key the answer is about, as it names it.
    QString ChaveResposta;
    QString XMLNFeDFe;

    QString NFeChave() const { return m_nfeChave; }
    // The same text again is taken as it is; otherwise the key (its "NFe"
    // prefix dropped) must be valid.
    void SetNFeChave(const QString &Valor);

    TProcNFe &protNFe() const { return *m_protNFe; }
    TRetCancNFe &retCancNFe() const { return *m_retCancNFe; }
    TListaEvento<TRetEventoNFeCollectionItem> &procEventoNFe() const;

    void Clear() override;

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarUFSoap() override;
    QString PrefixoArquivo() override;

private:
    void MesclarNaNota(NotaFiscal &Nota, const QString &ParteEventos, const QString &VersaoEventos);
    void SalvarEventos(QString Eventos, const QString &Versao);

    QString m_nfeChave;
    std::unique_ptr<TProcNFe> m_protNFe;
    std::unique_ptr<TRetCancNFe> m_retCancNFe;
    std::unique_ptr<TRetConsSitNFe> m_retorno;
};
