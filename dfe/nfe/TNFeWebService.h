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

class NotaFiscal;
class TConfiguracoesNFe;
class TProcNFe;
class TRURoNFe;

namespace kv {

using RespostaNFe = ::RespostaDFe;

// The protocol data of an answer (receipt or situation) into a note's
// protocol; the key field of the answers is chDFe.
template <typename Destino, typename Origem>
void copiarProtocolo(Destino &destino, const Origem &protocolo)
{
    destino.tpAmb = protocolo.tpAmb;
    destino.verAplic = protocolo.verAplic;
    destino.chNFe = protocolo.chDFe;
    destino.dhRecbto = protocolo.dhRecbto;
    destino.nProt = protocolo.nProt;
    destino.digVal = protocolo.digVal;
    destino.cStat = protocolo.cStat;
    destino.xMotivo = protocolo.xMotivo;
    destino.cMsg = protocolo.cMsg;
    destino.xMsg = protocolo.xMsg;
}

} // namespace kv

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
    // The WSDL service name of the NF-e namespace.
    QString ServicoWsdl(const QString &Nome);
    bool Layout400() const;
    // From layout 4.00 the services table may name the service and action;
    // otherwise Servico4 with the action Servico4 + "/" + Acao4. Before
    // 4.00 the old service, whose action is its own name.
    void DefinirServicoPorLayout(const QString &Servico4, const QString &Acao4, const QString &ServicoAnterior);
    // The start of every service's clear: the common results emptied, then
    // its component status, layout and file suffixes.
    void LimparServico(int NovoStatus, TLayOutNFe NovoLayout, const QString &Envio, const QString &Resposta);
    // The Integrador's parameters of the first note of the collection and
    // its method.
    void PrepararIntegradorDaNota(const QString &Metodo);
    // The address of a batch service, from the first note's model and state
    // (the configured ones without notes); the authorisation layout where the
    // state uses it, else the old reception one. The first note must be of
    // the configured environment.
    void DefinirURLDoLote(TdfVersaoDF Versao, TLayOutNFe Autorizacao, TLayOutNFe Recepcao);
    // The address of the current layout in the services table for that
    // model name ("NFe", "NFCe"), section ("SP", "SVC-AN", "AN"...) and
    // environment, at the configured version.
    void DefinirURLPara(const QString &NomeModelo, const QString &Secao, TRURoTipoAmbiente Ambiente);
    // The contingency authority of the configured emission type, else UF.
    QString AutoridadeDaEmissao(const QString &UF) const;
    // A processed note's file: the file it came from rewritten, and the
    // default name written too when it differs.
    void GravarArquivoDaNota(NotaFiscal &Nota);
    // Copies an authority's protocol into its note (its digest checked
    // under ValidarDigest); a processed one turns the note's XML into its
    // nfeProc, saved when the settings ask for it.
    // Made for the protocols of the receipt and of the situation answers.
    template <typename Protocolo>
    void MesclarProtocolo(NotaFiscal &Nota, const Protocolo &Dados, const QString &XMLProtocolo);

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

class TNFeStatusServico : public TNFeWebService, public kv::RespostaNFe
{
public:
    explicit TNFeStatusServico(TRURoNFe *AOwner);

    // The host of the RS virtual authority, whose receipt times may come an
    // hour ahead outside daylight-saving time.
    QString HostSVRS = QStringLiteral("svrs.rs.gov.br");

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
class TNFeRecepcao : public TNFeWebService, public kv::RespostaNFe
{
public:
    explicit TNFeRecepcao(TRURoNFe *AOwner);
    ~TNFeRecepcao() override;

    QString Lote;
    // Forced on for NFC-e.
    bool Sincrono = false;
    bool Zipado = false;

    QString Recibo;
    QDateTime dhRecbto;
    // The synchronous protocol's number and key.
    QString Protocolo;
    QString chNFe;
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
    void PrepararIntegrador() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString PrefixoArquivo() override;

private:
    // False also for NF-e before 3.10, whose authorities answer only with
    // a receipt.
    bool respostaSincrona() const;
    bool TratarRespostaSincrona();

    std::unique_ptr<TretEnvDFe> m_retornoAssincrono;
    bool m_respondeuSincrono = false;
};

class TRetConsReciDFe;

// Asks for the result of a batch receipt, polling while the authority is
// still processing it (105), then merges each protocol into its note, builds
// the note's nfeProc and saves it.
class TNFeRetRecepcao : public TNFeWebService, public kv::RespostaNFe
{
public:
    explicit TNFeRetRecepcao(TRURoNFe *AOwner);
    ~TNFeRetRecepcao() override;

    QString Recibo;
    int cMsg = 0;
    QString xMsg;
    QString ChaveNFe;
    QString Protocolo;

    QString GetRecibo() const { return Recibo.trimmed(); }
    TRetConsReciDFe &NFeRetorno() const { return *m_nfeRetorno; }

    bool Executar() override;
    void Clear() override;

protected:
    // The answer's fields emptied; the notes are left as they are.
    void LimparRetorno();
    // The log lines the receipt query and the polling share.
    QString MensagemLogRecibo() const;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString PrefixoArquivo() override;

private:
    bool MesclarProtocolos();

    std::unique_ptr<TRetConsReciDFe> m_nfeRetorno;
};

// Asks once for the result of a receipt and only reports it: the notes are
// not touched.
class TNFeRecibo : public TNFeRetRecepcao
{
public:
    explicit TNFeRecibo(TRURoNFe *AOwner);

    bool Executar() override;
    void Clear() override;

protected:
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString PrefixoArquivo() override;
};
