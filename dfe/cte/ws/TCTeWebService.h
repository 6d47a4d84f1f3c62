#pragma once
// The CT-e layer of the web-service call: the address and version of a
// service from the services table, the SOAP header by layout (none from
// 4.00), the component status while a call runs, and the request data
// version. Each CT-e service derives from TCTeWebService.

#include "dfe/core/TDFeWebService.h"
#include "dfe/core/ConversaoFiscal.h"
#include "dfe/cte/ConversaoCTe.h"

#include <QDateTime>
#include <QString>

namespace cte {

class Conhecimento;
class TConfiguracoesCTe;
class TRURoCTe;

using RespostaCTe = ::RespostaDFe;

class TCTeWebService : public TDFeWebService
{
public:
    explicit TCTeWebService(TRURoCTe *AOwner);

    TConfiguracoesCTe *ConfiguracoesCTe;
    // The component status shown while the call runs.
    int Status = 0;
    TLayoutServicoCTe Layout = LayCTeStatusServico;

    // The reason of the last answer, or why it could not be read.
    const QString &Msg() const { return MensagemRetorno; }

    void Clear() override;

protected:
    TRURoCTe *CTeComponente() const;
    bool Layout400() const;
    // The WSDL service name of the CT-e namespace.
    QString ServicoWsdl(const QString &Nome);
    // "cteCabecMsg" below layout 4.00, no header from 4.00 on.
    void DefinirCabecalhoPorVersao();
    // The start of every service's clear: the common results emptied, then
    // its component status, layout and file suffixes.
    void LimparServico(int NovoStatus, TLayoutServicoCTe NovoLayout, const QString &Envio, const QString &Resposta);
    // The address of a batch service (reception, receipt): model, state and
    // version of the first CT-e of the collection (the configured ones
    // without documents), the contingency authority of the emission type.
    // A first CT-e of another environment than the configured one stops the
    // call before anything is sent.
    void DefinirURLDoLote();
    // The section of the services table: the contingency authority of the
    // emission type, else the state of that code.
    QString SecaoDaEmissao(int CodigoUF) const;
    // Only an access key of 44 digits names a document or a file.
    static bool ChaveDe44Digitos(const QString &Chave);
    // The first element of that name in a text the component wrote or
    // signed, tags included; and what lies inside it (from the end of its
    // start tag to its first end tag). Empty when there is none.
    static QString ElementoDoXml(const QString &xml, const QString &nome);
    static QString ConteudoDoElemento(const QString &xml, const QString &nome);
    // Some authorities answer with the message written as escaped text
    // inside the result element: that text is decoded once. A message that
    // came as markup is left alone, its references being the reader's to
    // decode (decoding them here too would turn "&amp;lt;" into markup).
    void DesescaparResposta();
    // Whether the answer parses under the guarded parser (no document type
    // declaration, bounded size); otherwise Msg says why, naming the
    // service's answer, and the call is a failure.
    bool RespostaLegivel(const QString &Servico);

    // The first CT-e of the collection whose key is Chave; none for a key
    // that is not 44 digits, so an answer never names a document or a file
    // with anything else.
    Conhecimento *ConhecimentoDaChave(const QString &Chave) const;
    // Under ValidarDigest, a protocol digest that differs from the CT-e's
    // signature refuses the protocol. SemCaixa: compared without regard to
    // case, and only when the CT-e has a digest (the situation query).
    void ConferirDigest(Conhecimento &CTe, const QString &digVal, bool SemCaixa = false);
    // The protocol fields of an authority's answer into the CT-e's protocol.
    template <typename Protocolo>
    void CopiarProtocolo(Conhecimento &CTe, const Protocolo &Dados, const QString &Chave);
    // A protocol that names another key than the CT-e's is refused before
    // anything of it is taken in. A protocol without a key names none.
    static void ConferirChaveDoProtocolo(const Conhecimento &CTe, const QString &Chave);
    // Why a protocol of that key is not the CT-e's; empty when it may be.
    static QString RecusaDaChaveDoProtocolo(const Conhecimento &CTe, const QString &Chave);
    // The CT-e's XMLDocumento becomes its processed document (cteProc,
    // cteOSProc, GTVeProc or cteSimpProc) built from XMLBase and the protCTe
    // text at this call's version. A protocol of another key, or a build
    // that fails, raises and leaves the document as it was.
    void GerarProcessado(Conhecimento &CTe, const QString &XMLBase, const QString &XMLProtocolo,
                         bool CopiarOpcoesGerador);
    // As far as the settings allow: the file the CT-e came from rewritten,
    // and the default name written too when it differs.
    void SalvarProcessado(Conhecimento &CTe);

    void PrepararServico() override;
    void DefinirURL() override;
    void EncerrarServico() override;
    QString GerarVersaoDadosSoap() override;
    // The time stamp of the call's start on the component's clock, so the
    // request and the reply files of one call carry the same one.
    QString PrefixoArquivo() override;

private:
    QString m_prefixoArquivo;
};

// Whether the authorisation service of the configured state is in
// operation.
class TCTeStatusServico : public TCTeWebService, public RespostaCTe
{
public:
    explicit TCTeStatusServico(TRURoCTe *AOwner);

    QDateTime dhRecbto;
    // Average processing time in seconds.
    int TMed = 0;
    QDateTime dhRetorno;
    QString xObs;

    void Clear() override;

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarMensagemErro(const std::exception &E) override;
};

} // namespace cte
