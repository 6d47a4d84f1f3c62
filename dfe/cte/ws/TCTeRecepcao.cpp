/*
 * Builds and sends the authorisation request for the component's signed documents and reads what
 * comes back. Clear sets the service defaults and creates fresh answer readers. PrepararServico
 * forces Sincrono on layout 4.00. DefinirURL and DefinirServicoEAction then pick the layout,
 * header and SOAP names from the model, the version and Sincrono. DefinirDadosMsg either cuts the
 * single document's element out of its signed XML, compressed where the model asks, or wraps every
 * document in an enviCTe batch. TratarResposta keeps a receipt for a batch; for one document it
 * checks the protocol's key and digest, copies the protocol into the document, and builds and
 * saves the processed file.
 */
#include "dfe/cte/ws/TCTeRecepcao.h"

#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/TDistDFeInt.h"
#include "dfe/core/TretEnvDFe.h"
#include "dfe/cte/TConfiguracoesCTe.h"
#include "dfe/cte/TConhecimentos.h"
#include "dfe/cte/TRURoCTe.h"
#include "dfe/cte/messages/TConsSitCTe.h"

#include <QRegularExpression>

namespace cte {

namespace {

// The authorities refuse a request above 500 Kbytes.
constexpr qsizetype maximoDadosMsg = 500 * 1024;

// The document element of a signed text: from "<CTe" (and not "<CTeOS")
// to its first closing tag.
QString rcElemento(const QString &xml, const QString &nome)
{
    // The tag name must be followed by whitespace or '>', and only the first opening tag in the
    // text counts.
    const QRegularExpression abertura(QStringLiteral("<") + nome + QStringLiteral("[\\s>]"));
    const QRegularExpressionMatch m = abertura.match(xml);
    // With no opening or closing tag the result is empty, so that document adds nothing to the
    // message.
    if (!m.hasMatch())
        return QString();
    const QString fechamento = QStringLiteral("</") + nome + QLatin1Char('>');
    const qsizetype fim = xml.indexOf(fechamento, m.capturedStart());
    if (fim < 0)
        return QString();
    // Runs from the opening '<' to the end of the closing tag: with the opening at 10 and "</CTe>"
    // found at 100, mid(10, 100 + 6 - 10) takes 96 characters.
    return xml.mid(m.capturedStart(), fim + fechamento.size() - m.capturedStart());
}

QString rcDataHora(const QDateTime &d)
{
    // An unset date-time, as after Clear, prints as an empty text.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

} // namespace

TCTeRecepcao::TCTeRecepcao(TRURoCTe *AOwner)
    : TCTeWebService(AOwner)
{
    // Qualified call to this class's Clear, which sets the service defaults and creates both
    // answer readers that MontarMensagemLog later dereferences.
    TCTeRecepcao::Clear();
}

TCTeRecepcao::~TCTeRecepcao() = default;

void TCTeRecepcao::Clear()
{
    // Status 2 is what PrepararServico hands to the component; "env-lot" and "rec" suffix the
    // request and answer files, and the synchronous path changes the answer suffix.
    LimparServico(2, LayCTeRecepcao, QStringLiteral("env-lot"), QStringLiteral("rec"));
    limparResposta(ConfiguracoesCTe);
    dhRecbto = QDateTime();
    TMed = 0;
    Recibo.clear();
    Protocolo.clear();
    // Fresh readers, so a log never shows a previous call's answer.
    m_retornoLote = std::make_unique<TretEnvDFe>();
    m_retornoSincrono = std::make_unique<TRetConsSitCTe>();
}

TModeloCTe TCTeRecepcao::modelo() const
{
    return ConfiguracoesCTe->GetGeral()->ModeloDF();
}

bool TCTeRecepcao::sincrono() const
{
    // For example, a GTV-e goes synchronous even with Sincrono false, while a CT-e goes
    // synchronous only when Sincrono is true.
    return modelo() != moCTe || Sincrono;
}

void TCTeRecepcao::PrepararServico()
{
    // Clear does not reset Sincrono, so once it is forced here it stays on for later calls of this
    // object.
    if (Layout400())
        Sincrono = true;
    TCTeWebService::PrepararServico();
}

void TCTeRecepcao::DefinirURL()
{
    const bool v400 = Layout400();
    // Picks the table layout and the SOAP header element by model; DefinirURLDoLote reads Layout,
    // so this must come first.
    switch (modelo()) {
    case moCTeOS:
        Layout = LayCTeRecepcaoOS;
        ElementoCabecalho = v400 ? QString() : QStringLiteral("cteCabecMsg");
        break;
    case moGTVe:
        Layout = LayCTeRecepcaoGTVe;
        ElementoCabecalho.clear();
        break;
    case moCTeSimp:
        Layout = LayCTeRecepcaoSimp;
        ElementoCabecalho.clear();
        break;
    default:
        Layout = Sincrono ? LayCTeRecepcaoSinc : LayCTeRecepcao;
        // For the CT-e, only the asynchronous batch before 4.00 carries the cteCabecMsg header.
        ElementoCabecalho = Sincrono || v400 ? QString() : QStringLiteral("cteCabecMsg");
        break;
    }
    DefinirURLDoLote();
}

void TCTeRecepcao::DefinirServicoEAction()
{
    const bool v400 = Layout400();
    QString nome;
    QString acao;
    switch (modelo()) {
    case moCTeOS:
        nome = v400 ? QStringLiteral("CTeRecepcaoOSV4") : QStringLiteral("CteRecepcaoOS");
        acao = v400 ? QStringLiteral("/cteRecepcaoOS") : QStringLiteral("/cteOSRecepcao");
        break;
    case moGTVe:
        nome = v400 ? QStringLiteral("CTeRecepcaoGTVeV4") : QStringLiteral("CTeRecepcaoGTVe");
        acao = QStringLiteral("/cteRecepcaoGTVe");
        break;
    case moCTeSimp:
        nome = QStringLiteral("CTeRecepcaoSimpV4");
        acao = QStringLiteral("/cteRecepcaoSimp");
        break;
    default:
        // Three CT-e cases: the asynchronous batch, synchronous on 4.00, and synchronous before
        // 4.00.
        if (!Sincrono) {
            nome = QStringLiteral("CteRecepcao");
            acao = QStringLiteral("/cteRecepcaoLote");
        } else if (v400) {
            nome = QStringLiteral("CTeRecepcaoSincV4");
            acao = QStringLiteral("/cteRecepcao");
        } else {
            nome = QStringLiteral("CteRecepcaoSinc");
            acao = QStringLiteral("/cteRecepcaoSinc");
        }
        break;
    }
    Servico = ServicoWsdl(nome);
    // The action is the service's WSDL address followed by the operation path.
    SoapAction = Servico + acao;
}

void TCTeRecepcao::DefinirDadosMsg()
{
    TConhecimentos &colecao = CTeComponente()->Conhecimentos();
    const int quantidade = colecao.Count();
    const bool v400 = Layout400();

    QString elemento;
    QString limite;
    bool compactar = true;
    // Each model has its own element to cut out and its own one-document message. CT-e OS and
    // simplified CT-e are compressed only from 4.00; GTV-e and CT-e are always compressed when
    // sent synchronously.
    switch (modelo()) {
    case moCTeOS:
        elemento = QStringLiteral("CTeOS");
        limite = QStringLiteral("ERRO: Conjunto de CT-e OS transmitidos (máximo de 1 CT-e OS) excedido. ");
        compactar = v400;
        break;
    case moCTeSimp:
        elemento = QStringLiteral("CTeSimp");
        limite = QStringLiteral("ERRO: Conjunto de CT-e Simplificado transmitidos (máximo de 1 CT-e Simplificado) "
                                "excedido. ");
        compactar = v400;
        break;
    case moGTVe:
        elemento = QStringLiteral("GTVe");
        limite = QStringLiteral("ERRO: Conjunto de GTV-e transmitidos (máximo de 1 GTV-e) excedido. ");
        break;
    default:
        elemento = QStringLiteral("CTe");
        limite = QStringLiteral("ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. ");
        break;
    }

    if (sincrono()) {
        // More than one document is reported as an error; if the report does not raise, only the
        // first document is sent.
        if (quantidade > 1)
            ReportarErro(limite + QStringLiteral("Quantidade atual: ") + QString::number(quantidade));
        DadosMsg = rcElemento(colecao[0].XMLAssinado(), elemento);
        if (compactar)
            DadosMsg = QString::fromLatin1(kv::compactarGzip(DadosMsg.toUtf8()).toBase64());
    } else {
        // Each document's element goes in collection order inside enviCTe, with the namespace, the
        // data version and the escaped lot number.
        QString documentos;
        for (int i = 0; i < quantidade; ++i)
            documentos += rcElemento(colecao[i].XMLAssinado(), elemento);
        DadosMsg = QStringLiteral("<enviCTe xmlns=\"") + CTeComponente()->GetNameSpaceURI() +
                   QStringLiteral("\" versao=\"") + VersaoDados + QStringLiteral("\"><idLote>") +
                   Lote.toHtmlEscaped() + QStringLiteral("</idLote>") + documentos + QStringLiteral("</enviCTe>");
    }

    // Checked on the final payload, after compression or wrapping, in QString characters: 600000
    // characters reports 585 Kbytes, by integer division by 1024.
    if (DadosMsg.size() > maximoDadosMsg)
        ReportarErro(QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: ") +
                     QString::number(DadosMsg.size() / 1024) + QStringLiteral(" Kbytes"));
    // Drops an earlier receipt, so none is reported for this request.
    Recibo.clear();
}

bool TCTeRecepcao::TratarResposta()
{
    // Any of these result element names may wrap the answer, covering each model and layout.
    ExtrairResposta({QStringLiteral("cteRecepcaoLoteResult"), QStringLiteral("cteRecepcaoOSResult"),
                     QStringLiteral("cteOSRecepcaoResult"), QStringLiteral("cteRecepcaoOSCTResult"),
                     QStringLiteral("cteRecepcaoSincResult"), QStringLiteral("CTeRecepcaoGTVeResult"),
                     QStringLiteral("cteRecepcaoSimpResult"), QStringLiteral("cteRecepcaoResult")});
    ConferirResposta();
    if (sincrono())
        return tratarRespostaSincrona();

    m_retornoLote = std::make_unique<TretEnvDFe>();
    m_retornoLote->XmlResposta = RespostaDados;
    // RespostaLegivel fills the message when the text does not parse; a failed read with no
    // message gets the generic text.
    if (!RespostaLegivel(QStringLiteral("de recepção")) || !m_retornoLote->LerXml()) {
        if (MensagemRetorno.isEmpty())
            MensagemRetorno = QStringLiteral("Resposta do serviço de recepção inválida");
        return false;
    }
    copiarResposta(*m_retornoLote);
    dhRecbto = m_retornoLote->infRec.dhRecbto;
    TMed = m_retornoLote->infRec.tMed;
    Recibo = m_retornoLote->infRec.nRec;
    MensagemRetorno = xMotivo;
    // Only 103 returns true; the receipt read above is what a later result query asks for.
    return cStat == 103;
}

bool TCTeRecepcao::tratarRespostaSincrona()
{
    // The answer file is suffixed "pro-lot" without a receipt and "pro-rec" with one.
    SufixoResposta = GetRecibo().isEmpty() ? QStringLiteral("pro-lot") : QStringLiteral("pro-rec");
    // The synchronous answers are situation answers under another root.
    QString raiz;
    switch (modelo()) {
    case moCTeOS:
        // The CT-e OS answer root depends on the layout; the first of these names found anywhere
        // in the answer, ignoring case, is used.
        raiz = RespostaDados.contains(QStringLiteral("retCTeOS"), Qt::CaseInsensitive)    ? QStringLiteral("retCTeOS")
               : RespostaDados.contains(QStringLiteral("retEnviOS"), Qt::CaseInsensitive) ? QStringLiteral("retEnviOS")
                                                                                          : QStringLiteral("retConsReciCTe");
        break;
    case moCTeSimp: raiz = QStringLiteral("retCTeSimp"); break;
    case moGTVe: raiz = QStringLiteral("retGTVe"); break;
    default: raiz = QStringLiteral("retCTe"); break;
    }
    m_retornoSincrono = std::make_unique<TRetConsSitCTe>();
    TRetConsSitCTe &retorno = *m_retornoSincrono;
    // Renaming the root lets the situation reader parse the answer; every occurrence is replaced,
    // the closing tags included.
    retorno.XmlRetorno = QString(RespostaDados).replace(raiz, QStringLiteral("retConsSitCTe"), Qt::CaseInsensitive);
    if (!retorno.LerXml()) {
        MensagemRetorno = QStringLiteral("Resposta do serviço de recepção inválida: ") + retorno.MsgErro;
        return false;
    }
    const TProcDFe &protocolo = retorno.protCTe;
    copiarResposta(retorno);
    // The document's protocol speaks for the answer when it has a code.
    cStat = protocolo.cStat > 0 ? protocolo.cStat : retorno.cStat;
    xMotivo = protocolo.xMotivo.isEmpty() ? retorno.xMotivo : protocolo.xMotivo;
    MensagemRetorno = xMotivo;
    // Only the CT-e takes the reception time from the protocol; other models leave dhRecbto as it
    // was.
    if (modelo() == moCTe)
        dhRecbto = protocolo.dhRecbto;

    // A protocol not in a processed status returns false with its code and reason kept, and the
    // document is untouched.
    if (!TRURoCTe::StatusProcessado(protocolo.cStat))
        return false;
    // The answer speaks of the one CT-e sent: another key's protocol
    // authorises nothing here.
    const QString recusa =
        RecusaDaChaveDoProtocolo(CTeComponente()->Conhecimentos()[0], protocolo.chDFe.trimmed());
    if (!recusa.isEmpty()) {
        MensagemRetorno = recusa;
        return false;
    }
    Protocolo = protocolo.nProt;
    // No document matches when the key is not 44 digits or is not in the collection; the call
    // still returns true with Protocolo set.
    if (Conhecimento *cte = ConhecimentoDaChave(protocolo.chDFe)) {
        // Checked before anything is copied: a protocol of other content
        // leaves the document's previous one in place.
        ConferirDigest(*cte, protocolo.digVal);
        CopiarProtocolo(*cte, protocolo, protocolo.chDFe);
        // true copies the generator options into the processed build.
        GerarProcessado(*cte, cte->XMLAssinado(), retorno.XMLprotCTe, true);
        // Whether a file is written depends on the saving settings.
        SalvarProcessado(*cte);
    }
    return true;
}

QString TCTeRecepcao::MontarMensagemLog()
{
    // Concatenated: the answer's texts may hold "%1" themselves.
    const QString inicio = QStringLiteral("Versão Layout: ") + versao + QStringLiteral(" \r\nAmbiente: ") +
                           TipoAmbienteToStr(tpAmb) + QStringLiteral(" \r\nVersão Aplicativo: ") + verAplic;
    // The asynchronous log shows the receipt and the average time; the synchronous one shows the
    // key and the protocol's time.
    if (!sincrono())
        return inicio + QStringLiteral(" \r\nStatus Código: ") + QString::number(cStat) +
               QStringLiteral(" \r\nStatus Descrição: ") + xMotivo + QStringLiteral(" \r\nUF: ") +
               CodigoUFParaSigla(cUF) + QStringLiteral(" \r\nRecibo: ") + GetRecibo() +
               QStringLiteral(" \r\nRecebimento: ") + rcDataHora(dhRecbto) + QStringLiteral(" \r\nTempo Médio: ") +
               QString::number(TMed) + QStringLiteral(" \r\n");

    const TRetConsSitCTe &r = *m_retornoSincrono;
    // For the CT-e, cStat already holds the protocol's code when it had one; other models log the
    // envelope's code and reason.
    const bool doProtocolo = modelo() == moCTe;
    const int codigo = doProtocolo ? cStat : r.cStat;
    const QString descricao = doProtocolo ? r.protCTe.xMotivo : r.xMotivo;
    return inicio + QStringLiteral(" \r\nStatus Código: ") + QString::number(codigo) +
           QStringLiteral(" \r\nStatus Descrição: ") + descricao + QStringLiteral(" \r\nUF: ") +
           CodigoUFParaSigla(cUF) + QStringLiteral(" \r\ndhRecbto: ") + rcDataHora(r.protCTe.dhRecbto) +
           QStringLiteral(" \r\nchCTe: ") + r.chCTe + QStringLiteral(" \r\n");
}

QString TCTeRecepcao::PrefixoArquivo()
{
    // Files are named by the lot, except in a synchronous call that has a receipt.
    if (!sincrono() || GetRecibo().isEmpty())
        return GetLote();
    return GetRecibo();
}

} // namespace cte
