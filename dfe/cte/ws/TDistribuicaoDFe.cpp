/*
 * Queries the national distribution service for the CT-e documents and events of interest to a
 * CNPJ or CPF and files what comes back. DefinirURL takes the address from the national section,
 * DefinirServicoEAction and DefinirDadosMsg build the request from the caller's fields, and
 * TratarResposta reads the reply into a fresh TRetDistDFeInt, then names, places and saves each
 * document in it. m_retorno is replaced on every Clear and every answer, so retDistDFeInt reflects
 * the last one.
 */
#include "dfe/cte/ws/TDistribuicaoDFe.h"

#include "dfe/core/TDistDFeInt.h"
#include "dfe/cte/TConfiguracoesCTe.h"
#include "dfe/cte/TRURoCTe.h"
#include "platform/util/Numeros.h"

#include <QFileInfo>

namespace cte {

TDistribuicaoDFe::TDistribuicaoDFe(TRURoCTe *AOwner)
    : TCTeWebService(AOwner)
    , m_retorno(std::make_unique<TRetDistDFeInt>(AOwner, QStringLiteral("CTe")))
{
    // Called qualified, so this class's own Clear sets status 12, the distribution layout, the
    // file suffixes and an empty reader from the start.
    TDistribuicaoDFe::Clear();
}

TDistribuicaoDFe::~TDistribuicaoDFe() = default;

void TDistribuicaoDFe::Clear()
{
    LimparServico(12, LayCTeDistribuicaoDFe, QStringLiteral("con-dist-dfe"), QStringLiteral("dist-dfe"));
    ElementoCorpo = QStringLiteral("cteDistDFeInteresse");
    // A new reader, so nothing of a previous answer survives the clear.
    m_retorno = std::make_unique<TRetDistDFeInt>(CTeComponente(), QStringLiteral("CTe"));
    ListaArqs.clear();
    NomeArq.clear();
}

void TDistribuicaoDFe::DefinirURL()
{
    // The address always comes from the "AN" section with the configured model and version, never
    // from a document's state.
    DefinirCabecalhoPorVersao();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    double versao = VersaoCTeToDbl(ConfiguracoesCTe->GetGeral()->VersaoDF());
    CTeComponente()->LerURLEVersaoDoIni(ModeloCTeToPrefixo(ConfiguracoesCTe->GetGeral()->ModeloDF()),
                                        QStringLiteral("AN"), ConfiguracoesCTe->WebServices()->Ambiente,
                                        LayoutServicoCTeToStr(Layout), versao, URL);
    // The configured version in two decimals with a point, e.g. 4.0 gives "4.00".
    VersaoDados = kv::formatarDecimal(versao, 2, QLatin1Char('.'));
}

void TDistribuicaoDFe::DefinirServicoEAction()
{
    Servico = ServicoWsdl(QStringLiteral("CTeDistribuicaoDFe"));
    SoapAction = Servico + QStringLiteral("/cteDistDFeInteresse");
}

void TDistribuicaoDFe::DefinirDadosMsg()
{
    TDistDFeInt pedido(VersaoDados,
                       QStringLiteral("xmlns=\"") + CTeComponente()->GetNameSpaceURI() + QLatin1Char('"'),
                       QStringLiteral("cteDadosMsg"), QStringLiteral("consChCTe"), QStringLiteral("chCTe"), true);
    pedido.tpAmb = ConfiguracoesCTe->WebServices()->Ambiente;
    pedido.cUFAutor = cUFAutor;
    pedido.CNPJCPF = CNPJCPF;
    pedido.ultNSU = ultNSU;
    pedido.NSU = NSU;
    // Spaces around the key are cut so they never reach the request.
    pedido.chDFe = chCTe.trimmed();
    DadosMsg = pedido.GerarXML();
}

QString TDistribuicaoDFe::GerarPathDistribuicao(const TdocZipCollectionItem &Item)
{
    TArquivosConfCTe *arquivos = ConfiguracoesCTe->GetArquivos();
    QDateTime data = Componente->Relogio().agora();
    // With EmissaoPathCTe the folder is dated by the summary's emission date, or the event date
    // when that is not valid; otherwise by the component clock's current time.
    if (arquivos->EmissaoPathCTe)
        data = Item.resDFe.dhEmi.isValid() ? Item.resDFe.dhEmi : Item.procEvento.dhEvento;
    switch (Item.schema) {
    case schprocCTe:
    case schprocCTeOS:
    case schprocGTVe:
        return arquivos->PastaDownload(Item.resDFe.xNome, Item.resDFe.CNPJCPF, Item.resDFe.IE, data);
    case schprocEventoCTe:
        return arquivos->PastaDownloadEvento(Item.procEvento.tpEvento, Item.resDFe.xNome, Item.procEvento.CNPJ,
                                             Item.resDFe.IE, data);
    default:
        return QString();
    }
}

bool TDistribuicaoDFe::TratarResposta()
{
    ExtrairResposta({QStringLiteral("cteDistDFeInteresseResult")});
    ConferirResposta();

    // Each answer gets its own reader, so documents of an earlier call never mix with these.
    m_retorno = std::make_unique<TRetDistDFeInt>(CTeComponente(), QStringLiteral("CTe"));
    m_retorno->XmlResposta = RespostaDados;
    // A reply that does not read is no answer: nothing of it is saved.
    if (!m_retorno->LerXml()) {
        MensagemRetorno = QStringLiteral("Resposta do serviço de distribuição inválida: ") + RespostaDados.left(200);
        return false;
    }

    TArquivosConfCTe *arquivos = ConfiguracoesCTe->GetArquivos();
    QStringList recusados;
    // A document's error is kept even when it also has XML; one without XML is then skipped,
    // neither named nor saved.
    for (int i = 0; i < m_retorno->docZip.Count(); ++i) {
        TdocZipCollectionItem &doc = *m_retorno->docZip.GetItem(i);
        if (!doc.MsgErro.isEmpty())
            recusados.append(doc.MsgErro);
        if (doc.XML.isEmpty())
            continue;
        // The core reader named the document by its key or event Id, or by
        // its NSU where those were no valid name.
        QString nome;
        switch (doc.schema) {
        case schprocCTe:
        case schprocCTeOS:
        case schprocGTVe:
        case schprocCTeSimp:
        case schprocEventoCTe:
            // Only the file name part is taken from the reader's NomeArq, so any folder it carried
            // is dropped for the one computed below.
            nome = QFileInfo(doc.NomeArq).fileName();
            break;
        default:
            break;
        }
        if (!nome.isEmpty())
            ListaArqs.append(nome);
        const QString pasta = GerarPathDistribuicao(doc);
        // E.g. folder "dl" and name "k.xml" give the folder with a final separator followed by
        // "k.xml"; with no folder, just the name, and empty for an unnamed summary.
        NomeArq = (pasta.isEmpty() ? QString() : kv::comSeparadorFinal(pasta)) + nome;
        doc.NomeArq = NomeArq;
        // Written only when the settings ask for saving and the document got a name.
        if (arquivos->Salvar && !nome.isEmpty())
            CTeComponente()->Gravar(nome, doc.XML, pasta);
    }

    // The reason of the answer, then each refused document's error on its own CRLF-separated line.
    MensagemRetorno = m_retorno->xMotivo;
    for (const QString &recusa : std::as_const(recusados))
        MensagemRetorno += QStringLiteral("\r\n") + recusa;
    // Only cStat 137 or 138 counts as success; with any other code the documents above may already
    // have been saved while the call still returns false.
    return m_retorno->cStat == 137 || m_retorno->cStat == 138;
}

QString TDistribuicaoDFe::MontarMensagemLog()
{
    return MensagemLogDistribuicao(*m_retorno);
}

QString TDistribuicaoDFe::MontarMensagemErro(const std::exception &)
{
    return MensagemErroDistribuicao();
}

} // namespace cte
