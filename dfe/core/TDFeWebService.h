#pragma once
// The base of every call to a tax authority's web service. Executar runs one
// call as a fixed sequence: address, namespace and action; request data;
// SOAP 1.2 envelope; saved request; send (through the component's signing
// facade, its OnTransmit event or the Integrador); reading of the answer;
// saved answer; log. A descendant fills in the steps. Nothing is retried
// unless the component's OnTransmitError handler asks for it.

#include "dfe/core/ConversaoFiscal.h"

#include <QString>
#include <QStringList>

#include <exception>

class TConfiguracoes;
class TGeradorOpcoes;
class TRURoDFe;
class TRURoXmlWriterOptions;

// The head every answer of a tax authority carries, whatever the document
// kind, kept by the services that report it. Before an answer the
// environment and the state are the configured ones.
struct RespostaDFe
{
    QString versao;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;

    // Without a configuration the environment and the state stay as they were.
    void limparResposta(TConfiguracoes *Configuracoes);
    // The same head of any reader of an answer.
    template <typename Leitor>
    void copiarResposta(const Leitor &r)
    {
        versao = r.versao;
        tpAmb = r.tpAmb;
        verAplic = r.verAplic;
        cStat = r.cStat;
        xMotivo = r.xMotivo;
        cUF = r.cUF;
    }
};

class TDFeWebService
{
public:
    explicit TDFeWebService(TRURoDFe *AOwner);
    virtual ~TDFeWebService();

    TDFeWebService(const TDFeWebService &) = delete;
    TDFeWebService &operator=(const TDFeWebService &) = delete;

    TRURoDFe *Componente;
    TConfiguracoes *Configuracoes;

    QString PrefixoSoap = QStringLiteral("soap12");
    QString AtributosEnvelope;
    // Empty: the envelope has no Header.
    QString ElementoCabecalho = QStringLiteral("nfeCabecMsg");
    QString ElementoCorpo = QStringLiteral("nfeDadosMsg");
    QString URL;
    QString Servico;
    // "*" means none.
    QString SoapAction;
    QString VersaoDados;
    // Empty: the transport's default, "application/soap+xml; charset=utf-8".
    QString MimeType;
    // Value of an Authorization header; empty for none.
    QString CabecalhoAutorizacao;
    // The transport fails on an HTTP status outside 200..202.
    bool ValidarCodigoHTTP = true;
    QString DadosMsg;
    QString EnvelopeSoap;
    QString RespostaSoap;
    QString RespostaDados;
    QString MensagemRetorno;
    // Suffixes of the saved file names; empty: not saved.
    QString SufixoEnvio;
    QString SufixoResposta;

    // True when TratarResposta reports success.
    virtual bool Executar();
    virtual void Clear();
    bool UsaIntegrador() const;

    // DadosMsg becomes the signed XML; a failure is reported with MsgErro in
    // front of the signer's message.
    virtual void AssinarXML(const QString &ConteudoXML, const QString &docElement, const QString &infElement,
                            const QString &MsgErro = QString(), const QString &SignatureNode = QString(),
                            const QString &SelectionNamespaces = QString(), const QString &IdSignature = QString());

    // The component's alert template, text treatment and line-break marker.
    void CopiarOpcoes(TGeradorOpcoes &Opcoes) const;
    void CopiarOpcoesWriter(TRURoXmlWriterOptions &Opcoes) const;

protected:
    // A non-empty message goes to the component's log.
    virtual void RegistrarLog(const QString &Mensagem, bool Exibir = false);
    virtual void ReportarErro(const QString &Mensagem, const std::exception *E = nullptr);

    virtual void PrepararServico();
    virtual void DefinirServicoEAction();
    virtual void DefinirURL();
    virtual void DefinirDadosMsg();
    virtual void PrepararIntegrador();
    virtual void MontarEnvelopeSoap();
    virtual void SalvarEnvio();
    virtual void EnviarDados();
    virtual bool TratarResposta();
    virtual void SalvarResposta();
    // Runs at the end of every call that got past PrepararServico.
    virtual void EncerrarServico();
    // RespostaDados := the content of the first of the elements that the
    // raw answer holds, its name compared without regard to case and with
    // any namespace prefix.
    void ExtrairResposta(const QStringList &Elementos);
    // Fails when the descendant extracted no answer data.
    virtual void ConferirResposta();
    virtual QString MontarURLWsdl();
    virtual QString MontarMensagemLog();
    virtual QString MontarMensagemErro(const std::exception &E);
    virtual QString MontarCabecalhoSoap();
    virtual QString GerarVersaoDadosSoap();
    virtual QString MontarUFSoap();
    // The time stamp in front of the saved file names.
    virtual QString PrefixoArquivo();

private:
    void naoImplementado(const char *passo);
    void enviarUmaVez(int &codigoHTTP, int &codigoInterno);
};
