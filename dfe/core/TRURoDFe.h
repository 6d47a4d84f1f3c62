#pragma once
// The base component of every electronic fiscal document kind: it owns the
// configuration, the signing facade and the services table, and offers what
// every kind needs: saving XML files, finding a service's address, namespace,
// action and version for a state and environment, finding a schema file,
// logging through one event, reporting errors and sending mail.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/RelogioDFe.h"
#include "dfe/core/TDFeSSL.h"
#include "platform/util/TRURoComponent.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class QIODevice;
class TConfiguracoes;
class TRURoIntegrador;

namespace kv {
class ArquivoIni;
class ComponenteEmail;
} // namespace kv

using TRURoDFeOnTransmit = std::function<void(const QString &Dados, const QString &URL, const QString &SoapAction,
                                              const QString &MimeType, QString &Resposta, int &HTTPResultCode,
                                              int &InternalErrorCode)>;
using TRURoDFeOnTransmitError =
    std::function<void(int HttpError, int InternalError, const QString &URL, const QString &DadosEnviados,
                       const QString &SoapAction, bool &Retentar, bool &Tratado)>;
using TRURoDFeOnTransmitted = std::function<void(const QString &XML, int HTTPResultCode)>;
using TNotifyEvent = std::function<void(TRURoComponent *Sender)>;
using TRURoGravarLog = std::function<void(const QString &ALogLine, bool &Tratado)>;

class TRURoDFe : public TRURoComponent
{
public:
    explicit TRURoDFe(TRURoComponent *AOwner = nullptr);
    ~TRURoDFe() override;

    // Made by CreateConfiguracoes on first use, so that a descendant's
    // configuration class is the one created.
    TConfiguracoes *Configuracoes();
    TDFeSSL *SSL();

    TRURoDFeOnTransmit OnTransmit;
    TRURoDFeOnTransmitError OnTransmitError;
    TRURoDFeOnTransmitted OnTransmitted;
    TNotifyEvent OnStatusChange;
    TRURoGravarLog OnGerarLog;

    // Linked, not owned; cleared when the linked component goes.
    kv::ComponenteEmail *MAIL() const { return m_mail; }
    void SetMAIL(kv::ComponenteEmail *valor);
    TRURoIntegrador *Integrador() const { return m_integrador; }
    void SetIntegrador(TRURoIntegrador *valor);

    // The one clock of every wait of this component's services (the
    // workstation's unless a test hands in its own; not owned).
    kv::RelogioDFe &Relogio() { return m_relogio ? *m_relogio : m_relogioSistema; }
    void SetRelogio(kv::RelogioDFe *relogio) { m_relogio = relogio; }

    // Saves an XML text as UTF-8 with its declaration, under the path of the
    // name, else aPath, else PathSalvar. Raises ERURoDFeException (or
    // returns false when the log handler absorbs the error).
    bool Gravar(const QString &NomeArquivo, const QString &ConteudoXML, const QString &aPath = QString(),
                bool ConteudoEhUTF8 = true);

    // Any list and the stream may be missing. Raises "Componente RURoMail
    // não associado" when no mail component is linked; the mail
    // component's own errors pass unchanged.
    virtual void EnviarEmail(const QString &sPara, const QString &sAssunto, const QStringList *sMensagem = nullptr,
                             const QStringList *sCC = nullptr, const QStringList *Anexos = nullptr,
                             QIODevice *StreamNFe = nullptr, const QString &NomeArq = QString(),
                             const QStringList *sReplyTo = nullptr, const QStringList *sBCC = nullptr);

    // The services table: address, service namespace and SOAP action of a
    // service for a model, state and environment, following "Usar"
    // redirections. Versao comes back as the version found.
    void LerServicoDoIni(const QString &ModeloDFe, const QString &UF, TRURoTipoAmbiente Ambiente,
                         const QString &NomeServico, double &Versao, QString &URL, QString &Servico,
                         QString &SoapAction);
    void LerURLEVersaoDoIni(const QString &ModeloDFe, const QString &UF, TRURoTipoAmbiente Ambiente,
                            const QString &NomeServico, double &Versao, QString &URL);
    // The value of Chave in the highest version not above Versao (the plain
    // key when none); Versao becomes the version found, 0 for the plain key.
    QString LerChaveIniServicos(const QString &Secao, const QString &Chave, double &Versao);
    virtual double LerVersaoDoIni(const QString &ModeloDFe, const QString &UF, TRURoTipoAmbiente Ambiente,
                                  const QString &NomeServico, double Versao);
    virtual QString LerURLDoIni(const QString &ModeloDFe, const QString &UF, TRURoTipoAmbiente Ambiente,
                                const QString &NomeServico, double Versao);
    // Fills the table from the configuration's Params (loading them first
    // when empty).
    virtual void CarregarIniServicos(bool ApenasSeNaoCarregado);

    virtual QString NomeServicoToNomeSchema(const QString &NomeServico);
    // The text between "_v" and ".xsd".
    virtual QString VersaoDoArquivoSchema(const QString &NomeArquivo);
    // "4.00"; empty for zero or less.
    virtual QString VersaoSchemaFloatToStr(double Versao);
    // "." or "," as the decimal character; 0 for anything not a number.
    virtual double VersaoSchemaStrToFloat(const QString &Texto);
    // The schema file (with PathSchemas) of the highest version not above
    // Versao; Versao becomes that version.
    virtual QString LocalizarArquivoSchema(const QString &NomeSchema, double &Versao);

    // Model name ("NFe", "NFCe", "CTe"): services-table sections and model
    // folders.
    virtual QString GetNomeModeloDFe();
    virtual QString GetNameSpaceURI();

    // Tratado comes back true when the handler absorbed the message.
    void EnviarLog(const QString &Mensagem, bool &Tratado);
    // Logs "ERRO: " + the text, then raises ERURoDFeException with the text
    // unless the log handler absorbed it.
    void ReportarErro(const QString &Mensagem, const std::exception *E = nullptr);

    // Kept in the signing facade.
    TDFeSSLAntesDeAssinar OnAntesDeAssinar();
    void SetOnAntesDeAssinar(const TDFeSSLAntesDeAssinar &valor);

protected:
    virtual TConfiguracoes *CreateConfiguracoes();
    void Notification(TRURoComponent *AComponent, TOperation Operation) override;

private:
    void lerServicoNaSecao(const QString &secao, const QString &NomeServico, double &versao, QString &URL,
                           QString &Servico, QString &SoapAction);

    TConfiguracoes *m_configuracoes = nullptr;
    bool m_criandoConfiguracoes = false;
    std::unique_ptr<TDFeSSL> m_ssl;
    kv::ComponenteEmail *m_mail = nullptr;
    TRURoIntegrador *m_integrador = nullptr;
    kv::RelogioSistema m_relogioSistema;
    kv::RelogioDFe *m_relogio = nullptr;
    std::unique_ptr<kv::ArquivoIni> m_servicos;
    bool m_servicosCarregados = false;
    QStringList m_listaSchemas;
    QString m_pastaListaSchemas;
    QString m_separadorVersao = QStringLiteral("_v");
};

namespace kv {
// In the first 50 characters, lower-cased, "encoding" and after it "utf-8".
bool declaraUTF8(const QString &xml);
// The text without a leading XML declaration ("<?xml" to the next "?>").
QString removerDeclaracaoXml(const QString &xml);
} // namespace kv
