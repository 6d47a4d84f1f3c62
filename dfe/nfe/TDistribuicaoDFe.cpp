/*
 * Queries the national DF-e distribution service for documents of interest to a taxpayer. The
 * request combines cUFAutor, CNPJCPF and the trimmed ultNSU, NSU and chNFe with the configured
 * environment. The reply is read into a newly created TRetDistDFeInt. Each returned document that
 * carries XML and a file name is added to ListaArqs and, depending on the file settings, written
 * through the owning component. Per-document errors are appended to MensagemRetorno after the
 * reply's xMotivo.
 */
#include "dfe/nfe/TDistribuicaoDFe.h"

#include "dfe/core/TDistDFeInt.h"
#include "dfe/nfe/TConfiguracoesNFe.h"
#include "dfe/nfe/TRURoNFe.h"

#include <QFileInfo>

TDistribuicaoDFe::TDistribuicaoDFe(TRURoNFe *AOwner)
    : TNFeWebService(AOwner)
    , m_retorno(std::make_unique<TRetDistDFeInt>(AOwner, QStringLiteral("NFe")))
{
    TDistribuicaoDFe::Clear();
}

TDistribuicaoDFe::~TDistribuicaoDFe() = default;

void TDistribuicaoDFe::Clear()
{
    // Clear is the only place that empties ListaArqs, so names keep accumulating across successive
    // queries until the next Clear.
    LimparServico(15, LayNFeDistribuicaoDFe, QStringLiteral("con-dist-dfe"), QStringLiteral("dist-dfe"));
    ElementoCorpo = QStringLiteral("nfeDistDFeInteresse");
    // An empty header element means the request carries no SOAP header block.
    ElementoCabecalho.clear();
    m_retorno = std::make_unique<TRetDistDFeInt>(NFeComponente(), QStringLiteral("NFe"));
    ListaArqs.clear();
}

void TDistribuicaoDFe::DefinirURL()
{
    // Always the national environment, in the section of the key's model.
    Layout = LayNFeDistribuicaoDFe;
    // The URL section comes from the model number inside chNFe.
    DefinirURLPara(ModeloDFToNome(ModeloDaChave(chNFe)), QStringLiteral("AN"),
                   ConfiguracoesNFe->WebServices()->Ambiente);
}

void TDistribuicaoDFe::DefinirServicoEAction()
{
    if (Servico.isEmpty())
        Servico = ServicoWsdl(QStringLiteral("NFeDistribuicaoDFe"));
    if (SoapAction.isEmpty())
        SoapAction = Servico + QStringLiteral("/nfeDistDFeInteresse");
}

void TDistribuicaoDFe::DefinirDadosMsg()
{
    TDistDFeInt pedido(VersaoDados,
                       QStringLiteral("xmlns=\"") + NFeComponente()->GetNameSpaceURI() + QLatin1Char('"'),
                       QStringLiteral("nfeDadosMsg"), QStringLiteral("consChNFe"), QStringLiteral("chNFe"), true);
    pedido.tpAmb = ConfiguracoesNFe->WebServices()->Ambiente;
    pedido.cUFAutor = cUFAutor;
    pedido.CNPJCPF = CNPJCPF;
    // Blanks are trimmed from ultNSU, NSU and chNFe before they reach the request.
    pedido.ultNSU = ultNSU.trimmed();
    pedido.NSU = NSU.trimmed();
    pedido.chDFe = chNFe.trimmed();
    DadosMsg = pedido.GerarXML();
}

bool TDistribuicaoDFe::TratarResposta()
{
    ExtrairResposta({QStringLiteral("nfeDistDFeInteresseResult"), QStringLiteral("nfeResultMsg")});
    ConferirResposta();

    // A new reply object replaces the previous one, so references taken earlier from the reply
    // accessor no longer hold.
    m_retorno = std::make_unique<TRetDistDFeInt>(NFeComponente(), QStringLiteral("NFe"));
    m_retorno->XmlResposta = RespostaDados;
    // A reply read only in part is no answer: nothing of it is saved, and
    // the caller asks again from the NSU it had.
    if (!m_retorno->LerXml()) {
        MensagemRetorno = m_retorno->MsgErro;
        return false;
    }

    TArquivosConfNFe *arquivos = ConfiguracoesNFe->GetArquivos();
    QStringList recusados;
    for (int i = 0; i < m_retorno->docZip.Count(); ++i) {
        const TdocZipCollectionItem &doc = *m_retorno->docZip.GetItem(i);
        // A document's error is collected even when it also carries XML, and such a document is
        // still listed and saved below.
        if (!doc.MsgErro.isEmpty())
            recusados.append(doc.MsgErro);
        if (doc.XML.isEmpty())
            continue;
        const QFileInfo arquivo(doc.NomeArq);
        // An entry whose name has no file part is neither listed nor saved.
        if (arquivo.fileName().isEmpty())
            continue;
        ListaArqs.append(doc.NomeArq);
        // With Salvar off, the name still goes into ListaArqs even though no file is written.
        if (!arquivos->Salvar)
            continue;
        // Event summaries and processed events also need SalvarEvento. Other documents need only
        // Salvar. Each file is written under the folder part of its own NomeArq.
        const bool evento = doc.schema == schresEvento || doc.schema == schprocEventoNFe;
        if (!evento || arquivos->SalvarEvento)
            NFeComponente()->Gravar(arquivo.fileName(), doc.XML, arquivo.path());
    }

    MensagemRetorno = m_retorno->xMotivo;
    for (const QString &recusa : std::as_const(recusados))
        MensagemRetorno += QStringLiteral("\r\n") + recusa;
    // Only cStat 137 and 138 return true. Any other status returns false, with the collected
    // messages still set.
    return m_retorno->cStat == 137 || m_retorno->cStat == 138;
}

QString TDistribuicaoDFe::MontarMensagemLog()
{
    // The log text and the error text come from the shared distribution helpers, fed with this
    // reply.
    return MensagemLogDistribuicao(*m_retorno);
}

QString TDistribuicaoDFe::MontarMensagemErro(const std::exception &)
{
    return MensagemErroDistribuicao();
}
