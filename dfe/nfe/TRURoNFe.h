#pragma once
// The NF-e component: it owns the invoice collection and the web-service
// set, answers the model questions of the fiscal-document base (model name,
// namespace, schema names, configuration class), and carries the rules that
// several services share: which answer codes mean authorised, processed or
// cancelled, which services a layout uses, where a service is found (the
// contingency authorities included), the NFC-e QR code and query page, and
// the contingency key of a security-form DANFE.

#include "dfe/core/ComponenteNFe.h"
#include "dfe/core/ConversaoFiscal.h"
#include "dfe/nfe/VersoesNFe.h"

#include <QString>

#include <memory>

class TConfiguracoesNFe;
class TEventoNFe;
class TNFe;
class TNotasFiscais;
class TWebServices;

class TRURoNFe : public kv::ComponenteNFe
{
public:
    explicit TRURoNFe(TRURoComponent *AOwner = nullptr);
    ~TRURoNFe() override;

    TNotasFiscais &NotasFiscais() const { return *m_notasFiscais; }
    TWebServices &WebServices() const { return *m_webServices; }
    // The events the event service sends; their results come back into it.
    TEventoNFe &EventoNFe() const { return *m_eventoNFe; }
    TConfiguracoesNFe *GetConfiguracoes();

    // What the component is doing now: 0 idle, 1 status, 2 submission, ...
    int Status() const { return m_status; }
    // Calls OnStatusChange only when the value changes.
    void AlterarStatus(int valor);

    // The answer codes of an authorised (or processed) note: 100, 120, 150.
    static bool EhCStatAutorizacao(int cStat);
    static bool EhCStatProcessamento(int cStat);
    // 101, 135, 151, 155.
    static bool EhCStatCancelamento(int cStat);
    // Authorisation services (layouts 12 and 13) rather than the old
    // reception ones (0 and 1); state 13 kept the reception of NFC-e 3.10.
    static bool UsaServicoAutorizacao(TdfVersaoDF Versao, TdfModeloDF Modelo, int cUF);
    // The configured QR-code version as the layout allows it.
    static TdfVersaoQrCode VersaoQRCodeEfetiva(TdfVersaoQrCode Configurada, TdfVersaoDF VersaoLayout);

    // "4.00": the version of the layout's service in the services table.
    QString VersaoServicoTexto(TLayOutNFe Layout);
    // Address, service and SOAP action of a layout for the configured state,
    // or for the contingency authority of the emission type.
    void ObterServico(TLayOutNFe Layout, double &Versao, QString &URL, QString &Servico, QString &SoapAction);
    QString ArquivoSchemaServico(TLayOutNFe Layout, double Versao);
    QString ArquivoSchemaEvento(TSchemaNFe Schema, double Versao);

    QString MontarURLConsultaNFCe(int cUF, TRURoTipoAmbiente Ambiente, double VersaoLayout);
    QString MontarURLQRCode(const TNFe &NFe);
    QString MontarQRCodeVersao1(const TNFe &NFe);
    QString MontarQRCodeVersao2(const TNFe &NFe);
    QString MontarQRCodeVersao3(const TNFe &NFe);

    QString MontarChaveContingencia(const TNFe &NFe);
    // The check digit of the first 35 characters; false when the text did
    // not have exactly 35 (the digit is computed all the same).
    static bool DigitoChaveContingencia(const QString &Chave, int &Digito);

    // Hands the configured time-zone setting to the document writers and
    // readers; done before every build.
    void AplicarFusoHorario();

    // ComponenteNFe
    int NotasFiscais_Count() const override;
    const kv::DocumentoNFe &NotasFiscais_NFe(int Index) const override;
    bool EmissaoPathNFe() const override;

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

private:
    QString codigoSeguranca(const QString &chave, const QString &idToken);

    std::unique_ptr<TNotasFiscais> m_notasFiscais;
    std::unique_ptr<TEventoNFe> m_eventoNFe;
    std::unique_ptr<TWebServices> m_webServices;
    int m_status = 0;
};
