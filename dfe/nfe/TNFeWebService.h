#pragma once
// The NF-e layer of the web-service call: which service of the services
// table to address, the SOAP header by layout (none from 4.00), the component
// status while a call runs, and the Integrador routing (only NFC-e goes
// through it). Each NF-e service derives from TNFeWebService.

#include "dfe/core/TDFeSSL.h"
#include "dfe/core/TDFeWebService.h"
#include "dfe/core/ConversaoFiscal.h"
#include "dfe/nfe/VersoesNFe.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class TConfiguracoesNFe;
class TRURoNFe;

class TNFeWebService : public TDFeWebService
{
public:
    explicit TNFeWebService(TRURoNFe *AOwner);

    TConfiguracoesNFe *ConfiguracoesNFe;
    int Status = 0;
    TLayOutNFe Layout = LayNfeStatusServico;

    // The model of an access key (55 or 65 in its digits 21-22), else the
    // configured one.
    TdfModeloDF ModeloDaChave(const QString &Chave) const;

    void Clear() override;

protected:
    TRURoNFe *NFeComponente() const;
    // The content of the first of the elements that the raw answer holds.
    void ExtrairResposta(const QStringList &Elementos);
    // The WSDL service name of the NF-e namespace.
    QString ServicoWsdl(const QString &Nome);
    bool Layout400() const;
    // The address of a batch service, from the first note's model and state
    // (the configured ones without notes); the authorisation layout where the
    // state uses it, else the old reception one. The first note must be of
    // the configured environment.
    void DefinirURLDoLote(TdfVersaoDF Versao, TLayOutNFe Autorizacao, TLayOutNFe Recepcao);

    void PrepararServico() override;
    void DefinirURL() override;
    void PrepararIntegrador() override;
    void EnviarDados() override;
    void EncerrarServico() override;
    QString GerarVersaoDadosSoap() override;

private:
    TSSLType m_tipoSSLAnterior = LT_TLSv1_2;
    QString m_elementoCabecalhoAnterior;
    bool m_preparado = false;
};

class TNFeStatusServico : public TNFeWebService
{
public:
    explicit TNFeStatusServico(TRURoNFe *AOwner);

    // The host of the RS virtual authority, whose receipt times may come an
    // hour ahead outside daylight-saving time.
    QString HostSVRS = QStringLiteral("svrs.rs.gov.br");

    QString versao;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    int TMed = 0;
    QDateTime dhRetorno;
    QString xObs;

    void Clear() override;

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void PrepararIntegrador() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarMensagemErro(const std::exception &E) override;
};

class TretEnvDFe;

// Submits the component's notes as one batch (enviNFe). An asynchronous
// batch answers with a receipt number to be polled; the notes' protocols come
// from the receipt query.
class TNFeRecepcao : public TNFeWebService
{
public:
    explicit TNFeRecepcao(TRURoNFe *AOwner);
    ~TNFeRecepcao() override;

    QString Lote;
    bool Sincrono = false;

    QString Recibo;
    QString versao;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    int TMed = 0;
    TdfVersaoDF VersaoDF = ve400;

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
    std::unique_ptr<TretEnvDFe> m_retornoAssincrono;
};

class TRetConsReciDFe;
namespace kv {
class RelogioDFe;
}

// Asks for the result of a batch receipt, polling while the authority is
// still processing it (105), then merges each protocol into its note, builds
// the note's nfeProc and saves it.
class TNFeRetRecepcao : public TNFeWebService
{
public:
    explicit TNFeRetRecepcao(TRURoNFe *AOwner);
    ~TNFeRetRecepcao() override;

    QString Recibo;
    QString versao;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    QString xMotivo;
    int cMsg = 0;
    QString xMsg;
    QString ChaveNFe;
    QString Protocolo;

    QString GetRecibo() const { return Recibo.trimmed(); }
    TRetConsReciDFe &NFeRetorno() const { return *m_nfeRetorno; }

    // The clock of the waits between polls; the workstation's when none is
    // given. Not owned.
    void SetRelogio(kv::RelogioDFe *relogio) { m_relogio = relogio; }

    bool Executar() override;
    void Clear() override;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString PrefixoArquivo() override;

private:
    bool MesclarProtocolos();

    std::unique_ptr<TRetConsReciDFe> m_nfeRetorno;
    kv::RelogioDFe *m_relogio = nullptr;
};
