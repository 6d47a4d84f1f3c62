#pragma once
// The CT-e component: it owns the collection of freight documents, the event
// document and the web-service set, answers the model questions of the
// fiscal-document base (model name, namespace, schema names, configuration
// class), and carries the rules its services share: which answer codes mean
// authorised, processed or cancelled, where a service is found (the
// contingency authorities included), the QR code of a document, its modal
// schema, and the sending and querying of the collection.

#include "dfe/core/TRURoDFe.h"
#include "dfe/cte/ConversaoCTe.h"

#include <QString>

#include <memory>

namespace cte {

class TCTe;
class TConfiguracoesCTe;
class TConhecimentos;
class TEventoCTe;
class TRURoCTeDACTEClass;

// What the component asks of its web-service set. The component creates
// the set of the services (TWebServices, one object per service); tests
// may hand in a double instead.
class ConjuntoServicosCTe
{
public:
    virtual ~ConjuntoServicosCTe() = default;
    // Clears the reception and the receipt services.
    virtual void LimparEnvio() = 0;
    virtual bool Envia(const QString &Lote, bool Sincrono) = 0;
    virtual bool EnviarOS(const QString &Lote) = 0;
    // The situation query of one access key.
    virtual void Consultar(const QString &Chave, bool ExtrairEventos) = 0;
};

class TRURoCTe : public TRURoDFe
{
public:
    explicit TRURoCTe(TRURoComponent *AOwner = nullptr);
    ~TRURoCTe() override;

    TConfiguracoesCTe *GetConfiguracoes();
    TConhecimentos &Conhecimentos() const { return *m_conhecimentos; }
    TEventoCTe &EventoCTe() const { return *m_eventoCTe; }

    // The component's own set unless another was handed in; with none,
    // sending and querying refuse.
    ConjuntoServicosCTe *WebServices() const { return m_webServices.get(); }
    void SetWebServices(std::unique_ptr<ConjuntoServicosCTe> valor);

    // The two-way link with the DACTE; removing either clears the other's
    // link.
    TRURoCTeDACTEClass *DACTE() const { return m_dacte; }
    void SetDACTE(TRURoCTeDACTEClass *valor);

    // 0 idle, 9 sending e-mail; the web services set their own codes.
    int Status() const { return m_status; }
    // Calls OnStatusChange only when the value changes.
    void MudarStatus(int valor);

    // 100 and 150.
    static bool StatusAutorizado(int cStat);
    static bool StatusProcessado(int cStat);
    // 101, 151 and 155.
    static bool StatusCancelado(int cStat);

    // The state key of the services table: the contingency authority of the
    // emission type, or the configured state; EPEC of a state outside the
    // lists gives an empty key.
    QString UFDosServicos();
    // Address and version of a service in the services table.
    void LerURLServico(TLayoutServicoCTe Layout, QString &URL, double &Versao);
    // "4.00": the version found for the configured state.
    QString LerVersaoServico(TLayoutServicoCTe Layout);
    // The QR-code address of a document; EPEC and FS-DA carry the key signed
    // with the certificate.
    QString URLQRCode(const TCTe &CTe);
    // The schema of the modal group inside infModal of a document text.
    static TSchemaCTe SchemaDoModal(const QString &XML);
    QString ArquivoSchema(TLayoutServicoCTe Layout, double Versao);
    QString ArquivoSchemaModal(const QString &XML, double Versao);
    QString ArquivoSchemaEvento(TSchemaCTe Schema, double Versao);

    // Signs, validates and transmits the collection as one batch; the count
    // limits are checked before anything is signed.
    bool Enviar(const QString &Lote, bool Imprimir = true, bool Sincrono = false);
    bool Enviar(int Lote, bool Imprimir = true, bool Sincrono = false);
    // The situation of one key, or of every loaded CT-e; always true,
    // failures raise.
    bool Consultar(const QString &Chave = QString(), bool AExtrairEventos = false);

    // Hands the configured time-zone setting to the writers; done before
    // every build.
    void AplicarFusoHorario();

    // TRURoDFe
    QString NomeServicoToNomeSchema(const QString &NomeServico) override;
    QString GetNomeModeloDFe() override;
    QString GetNameSpaceURI() override;
    void EnviarEmail(const QString &sPara, const QString &sAssunto, const QStringList *sMensagem = nullptr,
                     const QStringList *sCC = nullptr, const QStringList *Anexos = nullptr,
                     QIODevice *StreamNFe = nullptr, const QString &NomeArq = QString(),
                     const QStringList *sReplyTo = nullptr, const QStringList *sBCC = nullptr) override;

protected:
    TConfiguracoes *CreateConfiguracoes() override;
    void Notification(TRURoComponent *AComponent, TOperation Operation) override;

private:
    ConjuntoServicosCTe &servicos();

    std::unique_ptr<TConhecimentos> m_conhecimentos;
    std::unique_ptr<TEventoCTe> m_eventoCTe;
    // The number-voiding request joins here with the web services.
    std::unique_ptr<ConjuntoServicosCTe> m_webServices;
    TRURoCTeDACTEClass *m_dacte = nullptr;
    int m_status = 0;
};

} // namespace cte
