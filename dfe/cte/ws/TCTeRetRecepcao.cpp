/*
 * Queries the result of an asynchronous batch by its receipt. TCTeRetRecepcao::Executar waits
 * AguardarConsultaRet, then calls the base service and repeats the call while TratarResposta
 * reports 105, waiting between tries. Only a final 104 leads to TratarRecibo, which checks
 * digests, copies protocols into documents, builds and saves the processed ones and lists the
 * documents not confirmed. TCTeRecibo reuses the request and the reader, calls the service once
 * and succeeds on 104. Both keep the last answer in m_retorno, which is replaced on every read and
 * by LimparRetorno.
 */
#include "dfe/cte/ws/TCTeRetRecepcao.h"

#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/TConsReciDFe.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/TConfiguracoesCTe.h"
#include "dfe/cte/TConhecimentos.h"
#include "dfe/cte/TProcCTe.h"
#include "dfe/cte/TRURoCTe.h"

#include <QRegularExpression>

#include <algorithm>

namespace cte {

namespace {

// However small the configured interval, the authority gets a second
// between two queries.
constexpr unsigned intervaloMinimo = 1000;

} // namespace

// ---------------------------------------------------------------- TCTeRetRecepcao

TCTeRetRecepcao::TCTeRetRecepcao(TRURoCTe *AOwner)
    : TCTeWebService(AOwner)
{
    // Only the answer state is reset; at construction no earlier protocols sit in the documents.
    // Status 3 is what PrepararServico hands to the component.
    LimparRetorno(3);
}

TCTeRetRecepcao::~TCTeRetRecepcao() = default;

void TCTeRetRecepcao::Clear()
{
    // Each document named by the previous answer's protocols loses the protocol fields it was
    // given; keys that match no document are skipped.
    if (m_retorno && Componente) {
        for (int i = 0; i < m_retorno->ProtDFe.Count(); ++i) {
            Conhecimento *cte = ConhecimentoDaChave(m_retorno->ProtDFe.GetItem(i)->chDFe);
            if (!cte)
                continue;
            // The environment stays: it is the document's own.
            TProcCTe &p = cte->CTe().protCTe;
            p.verAplic.clear();
            p.chCTe.clear();
            p.dhRecbto = QDateTime();
            p.nProt.clear();
            p.digVal.clear();
            p.cStat = 0;
            p.xMotivo.clear();
        }
    }
    LimparRetorno(3);
}

void TCTeRetRecepcao::LimparRetorno(int NovoStatus)
{
    LimparServico(NovoStatus, LayCTeRetRecepcao, QStringLiteral("ped-rec"), QStringLiteral("pro-rec"));
    limparResposta(ConfiguracoesCTe);
    cMsg = 0;
    xMsg.clear();
    chCTe.clear();
    Protocolo.clear();
    m_retorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("CTe"));
}

bool TCTeRetRecepcao::Executar()
{
    kv::RelogioDFe &relogio = Componente->Relogio();
    TWebServicesConf *ws = ConfiguracoesCTe->WebServices();

    // Status 3 holds through every repetition, because this class's EncerrarServico does nothing;
    // it returns to 0 here on both exit paths.
    CTeComponente()->MudarStatus(3);
    try {
        relogio.esperar(static_cast<int>(ws->AguardarConsultaRet));
        // For example, a configured interval of 500 ms becomes 1000 ms, while a larger one stays.
        const int intervalo = static_cast<int>(std::max(ws->IntervaloTentativas(), intervaloMinimo));
        // A batch still in processing (105) is asked again, at most
        // Tentativas more times.
        int repeticoes = 0;
        bool processando = TCTeWebService::Executar();
        // With Tentativas at 3, the service runs at most four times: once plus three repetitions.
        while (processando && repeticoes < ws->Tentativas()) {
            ++repeticoes;
            relogio.esperar(intervalo);
            processando = TCTeWebService::Executar();
        }
    } catch (...) {
        CTeComponente()->MudarStatus(0);
        throw;
    }
    CTeComponente()->MudarStatus(0);

    // Any final code but 104, including a batch still at 105 after the last try, returns false and
    // leaves the documents alone.
    if (cStat != 104)
        return false;
    return TratarRecibo();
}

bool TCTeRetRecepcao::TratarRecibo()
{
    TProtDFeCollection &protocolos = m_retorno->ProtDFe;
    if (protocolos.Count() > 0) {
        // The first protocol's reason replaces the batch's message.
        MensagemRetorno = protocolos.GetItem(0)->xMotivo;
        xMotivo = MensagemRetorno;
    }

    for (int i = 0; i < protocolos.Count(); ++i) {
        const TProtDFeCollectionItem &protocolo = *protocolos.GetItem(i);
        Conhecimento *cte = ConhecimentoDaChave(protocolo.chDFe);
        if (!cte)
            continue;
        // Checked before copying: a mismatch throws, and this document and the later ones keep
        // what they had.
        ConferirDigest(*cte, protocolo.digVal);
        CopiarProtocolo(*cte, protocolo, protocolo.chDFe);
        // A rejected protocol is kept in its document, but only an
        // authorised one makes a processed document.
        if (TRURoCTe::StatusProcessado(protocolo.cStat)) {
            GerarProcessado(*cte, cte->XMLAssinado(), protocolo.XMLprotDFe, false);
            SalvarProcessado(*cte);
        }
    }

    // Every document of the collection is checked, not only those named in the answer; each
    // unconfirmed one adds a line "number->status-message".
    TConhecimentos &colecao = CTeComponente()->Conhecimentos();
    bool algumConfirmado = false;
    QString naoConfirmados;
    for (int i = 0; i < colecao.Count(); ++i) {
        const Conhecimento &cte = colecao[i];
        if (cte.Confirmado()) {
            algumConfirmado = true;
            continue;
        }
        naoConfirmados += QString::number(cte.CTe().ide.nCT) + QStringLiteral("->") + QString::number(cte.cStat()) +
                          QLatin1Char('-') + cte.Msg() + QStringLiteral("\r\n");
    }
    if (!naoConfirmados.isEmpty()) {
        if (!MensagemRetorno.isEmpty())
            MensagemRetorno += QStringLiteral("\r\n");
        MensagemRetorno += QStringLiteral("Conhecimento(s) não confirmados:\r\n") + naoConfirmados;
    }

    // The public fields end up describing the first protocol, and cStat takes its code in place of
    // the batch's 104.
    if (protocolos.Count() > 0) {
        const TProtDFeCollectionItem &primeiro = *protocolos.GetItem(0);
        chCTe = primeiro.chDFe;
        Protocolo = primeiro.nProt;
        cStat = primeiro.cStat;
    }
    // True when at least one document is confirmed, even if others are listed as not confirmed.
    return algumConfirmado;
}

void TCTeRetRecepcao::DefinirURL()
{
    DefinirCabecalhoPorVersao();
    Layout = LayCTeRetRecepcao;
    DefinirURLDoLote();
}

void TCTeRetRecepcao::DefinirServicoEAction()
{
    Servico = ServicoWsdl(QStringLiteral("CteRetRecepcao"));
    SoapAction = Servico + QStringLiteral("/cteRetRecepcao");
}

void TCTeRetRecepcao::DefinirDadosMsg()
{
    TConsReciDFe consulta(VersaoDados,
                          QStringLiteral("xmlns=\"") + CTeComponente()->GetNameSpaceURI() + QLatin1Char('"'),
                          QStringLiteral("CTe"));
    consulta.tpAmb = ConfiguracoesCTe->WebServices()->Ambiente;
    consulta.nRec = GetRecibo();
    CopiarOpcoes(consulta.Gerador.Opcoes);
    consulta.GerarXML();
    DadosMsg = consulta.Gerador.ArquivoFormatoXML;
}

bool TCTeRetRecepcao::LerRetorno()
{
    ExtrairResposta({QStringLiteral("cteRetRecepcaoResult")});
    ConferirResposta();
    // An answer that arrives escaped as text is turned back into XML before reading.
    DesescaparResposta();
    m_retorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("CTe"));
    m_retorno->Leitor.Arquivo = RespostaDados;
    if (!RespostaLegivel(QStringLiteral("de recibo")))
        return false;
    if (!m_retorno->LerXml()) {
        // At most the first 200 characters of the answer go into the message.
        MensagemRetorno = QStringLiteral("Resposta do serviço de recibo inválida: ") + RespostaDados.left(200);
        return false;
    }
    copiarResposta(*m_retorno);
    cMsg = m_retorno->cMsg;
    xMsg = m_retorno->xMsg;
    MensagemRetorno = xMotivo;
    return true;
}

bool TCTeRetRecepcao::TratarResposta()
{
    // True means the batch is still processing, which drives the repeat loop in Executar; a read
    // failure stops the loop.
    return LerRetorno() && cStat == 105;
}

void TCTeRetRecepcao::EncerrarServico()
{
}

QString TCTeRetRecepcao::MensagemLogRecibo() const
{
    return QStringLiteral("Versão Layout: ") + versao + QStringLiteral(" \r\nAmbiente: ") + TipoAmbienteToStr(tpAmb) +
           QStringLiteral(" \r\nVersão Aplicativo: ") + verAplic + QStringLiteral(" \r\nRecibo: ") + m_retorno->nRec +
           QStringLiteral(" \r\nStatus Código: ") + QString::number(cStat) + QStringLiteral(" \r\nStatus Descrição: ") +
           xMotivo + QStringLiteral(" \r\nUF: ") + CodigoUFParaSigla(cUF) + QStringLiteral(" \r\n");
}

QString TCTeRetRecepcao::MontarMensagemLog()
{
    return MensagemLogRecibo() + QStringLiteral("cMsg: ") + QString::number(cMsg) + QStringLiteral(" \r\nxMsg: ") +
           xMsg + QStringLiteral(" \r\n");
}

QString TCTeRetRecepcao::PrefixoArquivo()
{
    static const QRegularExpression numero(QStringLiteral("^[0-9]+$"));
    // An empty or non-numeric receipt falls back to the timestamp prefix set in PrepararServico.
    return numero.match(GetRecibo()).hasMatch() ? GetRecibo() : TCTeWebService::PrefixoArquivo();
}

// ---------------------------------------------------------------- TCTeRecibo

TCTeRecibo::TCTeRecibo(TRURoCTe *AOwner)
    : TCTeRetRecepcao(AOwner)
{
    TCTeRecibo::Clear();
}

void TCTeRecibo::Clear()
{
    // Status 7 instead of 3; unlike the parent's Clear, documents keep their protocols.
    LimparRetorno(7);
}

bool TCTeRecibo::Executar()
{
    // One call, with no wait, no repetition and no TratarRecibo; the protocols stay only in
    // RetConsReci.
    return TCTeWebService::Executar();
}

bool TCTeRecibo::TratarResposta()
{
    return LerRetorno() && cStat == 104;
}

void TCTeRecibo::EncerrarServico()
{
    // Brings back the base status reset that the parent turns off.
    TCTeWebService::EncerrarServico();
}

QString TCTeRecibo::MontarMensagemLog()
{
    return MensagemLogRecibo();
}

QString TCTeRecibo::PrefixoArquivo()
{
    return TCTeWebService::PrefixoArquivo();
}

} // namespace cte
