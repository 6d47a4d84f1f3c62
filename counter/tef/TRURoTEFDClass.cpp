/*
 * Implements the request and reply cycle shared by the card back-ends and the bookkeeping of
 * pending cards. IniciarRequisicao locks the exchange folder, refuses another desk's reply, undoes
 * an approval still owed, clears and draws an identification. FinalizarRequisicao writes the
 * request, renames it into place and waits for the status file; LerRespostaRequisicao waits for
 * the reply and FinalizarResposta clears both. Payments go through conferePagamento and
 * RegistrarPagamento, which back up the response, add it to the owner's pending list and may pay
 * it on the printer and close the coupon. The folder lock, the recorded identifications and
 * m_desfazerResposta decide whose a reply is and when the folder may be released.
 */
#include "counter/tef/TRURoTEFDClass.h"

#include "counter/tef/PastasTEF.h"
#include "counter/tef/RotinasTEF.h"
#include "counter/tef/TRURoTEFD.h"
#include "counter/tef/TRURoTEFDPayGo.h"
#include "counter/tef/TRURoTEFDRespPayGoWeb.h"
#include "counter/tef/TRURoTEFDRespCliSiTef.h"
#include "counter/tef/TRURoTEFDTicketCar.h"
#include "counter/tef/TRURoTEFDVeSPague.h"
#include "dfe/core/NomeClasse.h"
#include "platform/ui/Forms.h"
#include "platform/util/ArquivoTexto.h"
#include "platform/util/Texto.h"
#include "shell/ExecutaPrograma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <typeinfo>

using kv::tef::AoSair;
using kv::tef::CRLF;
using kv::tef::MsgErroImpressao;
using kv::tef::mensagemDe;

namespace {


QString valorLog(const kv::Decimal &v)
{
    // Amounts in the log always carry two decimals, for example 12.5 is written as 12.50.
    return v.format(u"0.00");
}

} // namespace

// --- Request -------------------------------------------------------------

void TRURoTEFDReq::Clear()
{
    Conteudo.Clear();
    m_Header.clear();
    m_ID = 0;
    m_DocumentoVinculado.clear();
    m_ValorTotal = {};
    m_Moeda = 0;
    m_TipoPessoa = QLatin1Char('F');
}

void TRURoTEFDReq::texto(int id, const QString &v)
{
    // Every text field goes into line id-000; request fields always use sequence 0.
    TRURoInformacao info;
    info.SetAsString(v);
    Conteudo.GravaInformacao(id, 0, info);
}

void TRURoTEFDReq::SetHeader(const QString &v)
{
    m_Header = v;
    texto(0, v);
}

void TRURoTEFDReq::SetID(int v)
{
    m_ID = v;
    TRURoInformacao info;
    info.SetAsInteger(v);
    Conteudo.GravaInformacao(1, 0, info);
}

void TRURoTEFDReq::SetDocumentoVinculado(const QString &v)
{
    m_DocumentoVinculado = v;
    Conteudo.GravaInformacao(2, 0, kv::somenteDigitos(v));
}

void TRURoTEFDReq::SetValorTotal(const kv::Decimal &v)
{
    m_ValorTotal = v;
    TRURoInformacao info;
    info.SetAsValor(v);
    Conteudo.GravaInformacao(3, 0, info);
}

void TRURoTEFDReq::SetMoeda(int v)
{
    m_Moeda = v;
    Conteudo.GravaInformacao(4, 0, QString::number(v));
}

void TRURoTEFDReq::SetCMC7(const QString &v) { texto(5, v); }

void TRURoTEFDReq::SetTipoPessoa(QChar v)
{
    m_TipoPessoa = v;
    texto(6, QString(v));
}

void TRURoTEFDReq::SetDocumentoPessoa(const QString &v) { texto(7, v); }

void TRURoTEFDReq::SetDataCheque(const QDate &v)
{
    TRURoInformacao info;
    info.SetAsData(v);
    Conteudo.GravaInformacao(8, 0, info);
}

void TRURoTEFDReq::SetRede(const QString &v) { texto(10, v); }
void TRURoTEFDReq::SetNSU(const QString &v) { texto(12, kv::aparar(v)); }
void TRURoTEFDReq::SetCodigoAutorizacaoTransacao(const QString &v) { texto(13, kv::aparar(v)); }

void TRURoTEFDReq::SetDataHoraTransacaoComprovante(const QDateTime &v)
{
    TRURoInformacao data, hora;
    data.SetAsData(v.date());
    hora.SetAsHora(v.time());
    Conteudo.GravaInformacao(22, 0, data);
    Conteudo.GravaInformacao(23, 0, hora);
}

void TRURoTEFDReq::SetFinalizacao(const QString &v) { texto(27, v); }
void TRURoTEFDReq::SetBanco(const QString &v) { texto(33, v); }
void TRURoTEFDReq::SetAgencia(const QString &v) { texto(34, v); }
void TRURoTEFDReq::SetAgenciaDC(const QString &v) { texto(35, v); }
void TRURoTEFDReq::SetConta(const QString &v) { texto(36, v); }
void TRURoTEFDReq::SetContaDC(const QString &v) { texto(37, v); }
void TRURoTEFDReq::SetCheque(const QString &v) { texto(38, v); }
void TRURoTEFDReq::SetChequeDC(const QString &v) { texto(39, v); }

// --- Back-end base ---------------------------------------------------------

TRURoTEFDClass::TRURoTEFDClass(TRURoTEFD *AOwner)
    : m_owner(AOwner)
{
    // A back-end cannot exist without its owner: every wait, message, clock reading and shared
    // setting below goes through it.
    if (!AOwner)
        throw ERURoTEFDErro(QStringLiteral("TRURoTEFDClass deve ser criado por TRURoTEFD"));
    m_Resp = std::make_unique<TRURoTEFDResp>();
    const QTime agora = AOwner->Agora().time();
    // The first identification is the seconds since midnight on the owner's clock. For example,
    // 10:15:30 gives 36930. IniciarRequisicao adds one per request, and TravarPastaTroca may raise
    // it further.
    IDSeq = agora.hour() * 3600 + agora.minute() * 60 + agora.second();
    // The owner's settings are copied here; from then on this back-end reads its own copies.
    m_NumVias = AOwner->NumVias();
    EsperaSTS = AOwner->EsperaSTS();
    AutoAtivarGP = AOwner->AutoAtivarGP();
    ArqLOG = AOwner->ArqLOG();
    AOwner->SetEstadoReq(reqNenhum);
    AOwner->SetEstadoResp(respNenhum);
}

TRURoTEFDClass::~TRURoTEFDClass() = default;

void TRURoTEFDClass::SetArqReq(const QString &v) { m_ArqReq = kv::aparar(v); }
void TRURoTEFDClass::SetArqTemp(const QString &v) { m_ArqTemp = kv::aparar(v); }
void TRURoTEFDClass::SetArqResp(const QString &v) { m_ArqResp = kv::aparar(v); }
void TRURoTEFDClass::SetArqSTS(const QString &v) { m_ArqSTS = kv::aparar(v); }
void TRURoTEFDClass::SetGPExeName(const QString &v) { m_GPExeName = kv::aparar(v); }

void TRURoTEFDClass::SetNumVias(int Value)
{
    m_NumVias = Value;
}

void TRURoTEFDClass::GravaLog(const QString &Texto, bool Traduz)
{
    try {
        QString texto = Texto;
        // With Traduz each control character is written as its code in brackets, so a carriage
        // return becomes [13] and a line feed [10].
        if (Traduz) {
            texto.clear();
            for (const QChar c : Texto)
                texto += c.unicode() < 32 ? QStringLiteral("[%1]").arg(c.unicode()) : QString(c);
        }
        // The application's event may take the line. Only when it leaves tratado false and a log
        // file is set is the line appended, prefixed with the owner's time to the millisecond.
        bool tratado = false;
        if (m_owner->OnGravarLog)
            m_owner->OnGravarLog(m_owner->GP(), texto, tratado);
        if (!tratado && !ArqLOG.isEmpty())
            kv::acrescentarLinhaArquivo(ArqLOG, QStringLiteral("-- ") +
                                                    m_owner->Agora().toString(QStringLiteral("dd/MM hh:mm:ss:zzz")) +
                                                    QStringLiteral(" - ") + texto);
    } catch (...) {
        // The log records the work; it never stops it.
    }
}

void TRURoTEFDClass::VerificaInicializado()
{
    // Raises a type of its own, so callers can tell an uninitialised back-end from other errors.
    if (!m_Inicializado)
        throw ERURoTEFDGPNaoInicializado(QStringLiteral("Gerenciador Padrão: ") + Name +
                                         QStringLiteral(" não foi inicializado"));
}

void TRURoTEFDClass::SetInicializado(bool Valor)
{
    // Goes through the virtual Inicializar and DesInicializar, so each back-end's own start-up and
    // shutdown run; the flag itself is set there.
    if (Valor)
        Inicializar();
    else
        DesInicializar();
}

std::unique_ptr<TRURoTEFDResp> TRURoTEFDClass::CriarResposta(TRURoTEFDTipo Tipo)
{
    // The library back-ends bring their own response classes as they are
    // built; every exchange-file type decodes with the generic one.
    switch (Tipo) {
    case gpCliSiTef: return std::make_unique<TRURoTEFDRespCliSiTef>();
    case gpPayGo: return std::make_unique<TRURoTEFDRespPayGo>();
    case gpPayGoWeb: return std::make_unique<TRURoTEFDRespPayGoWeb>();
    case gpTefDialScopeGetcard: return std::make_unique<TRURoTEFDRespScopeGetcard>();
    case gpTicketCar: return std::make_unique<TRURoTEFDRespTicketCar>();
    case gpVeSPague: return std::make_unique<TRURoTEFDRespVeSPague>();
    default: break;
    }
    // Any other type, gpNenhum included, gets the plain exchange-file decoder. Callers use this to
    // copy a response into a class of its type before m_Resp is cleared.
    return std::make_unique<TRURoTEFDRespTXT>();
}

void TRURoTEFDClass::apagaArquivosTroca(bool incluiResp)
{
    kv::ApagaArquivoTEF(m_ArqTemp);
    kv::ApagaArquivoTEF(m_ArqReq);
    // The reply goes only through apagaRespostaPropria, which leaves another desk's reply in
    // place; the temporary, request and status files are deleted outright.
    if (incluiResp)
        apagaRespostaPropria();
    kv::ApagaArquivoTEF(m_ArqSTS);
}

void TRURoTEFDClass::IniciarRequisicao(const QString &Header, int ID)
{
    // One request at a time per back-end. The events processed during a wait could start another
    // operation, and that operation is refused here.
    if (m_AguardandoResposta)
        throw ERURoTEFDErro(QStringLiteral("Requisição anterior não concluida"));
    GravaLog(Name + QStringLiteral(" IniciarRequisicao: ") + Header);
    // The initialisation check comes after the log line, so a refused request is still recorded.
    VerificaInicializado();
    // The folder's files are this desk's from here on: another desk's
    // request or pending card is never swept away.
    TravarPastaTroca();
    recusaRespostaAlheia();
    // An approval left to undo goes first: a request that reads a response
    // would take its reply for a left-over and delete it.
    if (m_desfazerResposta && Header != QLatin1String("ATV") && Header != QLatin1String("NCN") &&
        Header != QLatin1String("CNF") && respostaRetida())
        desfazRespostaRetida();
    // With several cards, starting a new CRT or CHQ first confirms the earlier unconfirmed cards
    // of the owner's current provider.
    if (TransacaoEPagamento(Header) && m_owner->MultiplosCartoes())
        ConfirmarTransacoesAnteriores();
    // ATV is exempt, since VerificaAtivo sends ATV itself and would otherwise call back into this
    // method without end.
    if (Header != QLatin1String("ATV"))
        VerificaAtivo();
    m_owner->SetEstadoReq(reqIniciando);
    m_Req.Clear();
    m_Resp->Clear();
    // The reply of an approval still to be confirmed or undone stays: it
    // goes only once its CNF or NCN has been delivered.
    apagaArquivosTroca(!respostaRetida());
    // A positive ID forces the identification; zero or negative takes the next one, so IDSeq 36930
    // gives 36931.
    if (ID <= 0)
        ++IDSeq;
    else
        IDSeq = ID;
    // The identification is recorded as this desk's before the request is written, so its reply is
    // recognised as ours even after a restart.
    registraRequisicao(IDSeq);
    // The folder lock also keeps the last identification drawn, and other desks raise their
    // sequence to it in TravarPastaTroca.
    if (m_trava)
        m_trava->GravaIdentificacao(IDSeq);
    m_Req.SetHeader(Header);
    m_Req.SetID(IDSeq);
    // The file starts with only the header and ID. Callers add fields, and FinalizarRequisicao
    // rewrites it complete before the rename.
    if (!m_ArqTemp.isEmpty())
        m_Req.Conteudo.GravarArquivo(m_ArqTemp);
}

void TRURoTEFDClass::AdicionarIdentificacao()
{
}

bool TRURoTEFDClass::aguardaArquivo(const QString &arquivo, const QString &arquivoEvento, const QDateTime &inicio,
                                    int EsperaSegundos, bool &Interromper)
{
    // EsperaSegundos > 0: a deadline, the event counts down; otherwise no
    // deadline and the event counts the seconds waited.
    const QDateTime limite = inicio.addSecs(EsperaSegundos);
    for (;;) {
        // The sleep comes before the first check, so even a file already present costs one pause
        // of EsperaSleep.
        m_owner->Dormir(m_owner->EsperaSleep());
        const QDateTime agora = m_owner->Agora();
        if (m_owner->OnAguardaResp) {
            // For example, with EsperaSegundos 7 and two seconds gone, the event receives 5; with
            // EsperaSegundos 0 it receives 2.
            const int segundos = EsperaSegundos > 0 ? static_cast<int>(agora.secsTo(limite))
                                                    : static_cast<int>(inicio.secsTo(agora));
            m_owner->OnAguardaResp(arquivoEvento, segundos, Interromper);
        }
        // The file is checked before interruption and deadline, so a file that turns up on the
        // last turn still counts as received.
        if (QFileInfo::exists(arquivo))
            return true;
        // The deadline is passed only when the time is strictly after limite. Without a deadline,
        // only Interromper ends the wait.
        if (Interromper || (EsperaSegundos > 0 && agora > limite))
            return false;
    }
}

void TRURoTEFDClass::FinalizarRequisicao()
{
    VerificarIniciouRequisicao();
    m_owner->SetEstadoReq(reqCriandoArquivo);
    if (m_owner->OnAntesFinalizarRequisicao) {
        m_owner->OnAntesFinalizarRequisicao(&m_Req);
        const QString header = m_Req.Conteudo.LeInformacao(0, 0)->AsString();
        const int id = m_Req.Conteudo.LeInformacao(1, 0)->AsInteger();
        if (header != m_Req.Header() && header != QLatin1String(" "))
            m_Req.SetHeader(header);
        if (id != m_Req.ID())
            m_Req.SetID(id);
    }
    const QString header = m_Req.Header();
    GravaLog(Name + QStringLiteral(" FinalizarRequisicao: ") + header + QStringLiteral(", Fechando arquivo: ") +
             m_ArqTemp);
    m_Req.Conteudo.GravaInformacao(999, 999, QStringLiteral("0"));
    m_Req.Conteudo.GravarArquivo(m_ArqTemp, true);
    if (LogDebug)
        GravaLog(m_Req.Conteudo.StringList().join(CRLF));

    GravaLog(Name + QStringLiteral(" FinalizarRequisicao: ") + header + QStringLiteral(", Renomeando: ") + m_ArqTemp +
             QStringLiteral(" para: ") + m_ArqReq);
    // The manager never sees a half-written request.
    if (!QFile::rename(m_ArqTemp, m_ArqReq))
        throw ERURoTEFArquivo(QStringLiteral("Erro ao Renomear:\r\n") + m_ArqTemp + QStringLiteral("para:") + CRLF +
                              m_ArqReq);

    m_owner->SetEstadoReq(reqAguardandoResposta);
    const QDateTime inicio = m_owner->Agora();
    // The flag stays set for the whole status wait. The guard clears it and sends the event -1,
    // which marks the end of a wait, also when a throw leaves the block.
    m_AguardandoResposta = true;
    bool interromper = false;
    const QString arquivoEvento = m_owner->ArqSTS();
    GravaLog(Name + QStringLiteral(" FinalizarRequisicao: ") + header + QStringLiteral(", Aguardando: ") + m_ArqSTS);
    bool recebido = false;
    {
        AoSair fim([&] {
            m_AguardandoResposta = false;
            if (m_owner->OnAguardaResp)
                m_owner->OnAguardaResp(arquivoEvento, -1, interromper);
        });
        for (;;) {
            // Every pass measures its deadline from the same inicio, so retries after an
            // incomplete file only use what is left of EsperaSTS.
            recebido = aguardaArquivo(m_ArqSTS, arquivoEvento, inicio, EsperaSTS, interromper);
            if (!recebido)
                break;
            m_Resp->LeArquivo(m_ArqSTS);
            if (!respostaIncompleta())
                break;
            // The manager is still writing it: looked at again on the next
            // turn, within the same wait.
            GravaLog(Name + QStringLiteral(" FinalizarRequisicao: ") + header + QStringLiteral(", Incompleto: ") +
                     m_ArqSTS);
            m_Resp->Clear();
            recebido = false;
            // A status file still incomplete after EsperaSTS seconds counts as not received, and
            // the manager is then reported inactive.
            if (interromper || m_owner->Agora() > inicio.addSecs(EsperaSTS))
                break;
        }
        GravaLog(Name + QStringLiteral(" FinalizarRequisicao: ") + header + QStringLiteral(", Fim da Espera de: ") +
                 m_ArqSTS + QLatin1Char(' ') + (recebido ? QStringLiteral("Recebido") : QStringLiteral("Não recebido")));
    }
    // This is the exception VerificaAtivo catches to start the manager automatically.
    if (!recebido)
        throw ERURoTEFDGPNaoResponde(QStringLiteral("O gerenciador padrão %1 não está ativo !").arg(Name));

    m_owner->SetEstadoReq(reqConferindoResposta);
    GravaLog(Name + QStringLiteral(" FinalizarRequisicao: ") + header + QStringLiteral(", Verificando conteudo de: ") +
             m_ArqSTS);
    // The temporary and status files go before the check. On a failed check this desk's own reply
    // is removed too, and request and response are cleared before the throw.
    kv::ApagaArquivoTEF(m_ArqTemp);
    kv::ApagaArquivoTEF(m_ArqSTS);
    if (!ConferirResposta()) {
        apagaRespostaPropria();
        m_Req.Clear();
        m_Resp->Clear();
        throw ERURoTEFDSTSInvalido(QStringLiteral("Falha na comunicação com o Gereciador Padrão: ") + Name);
    }
    m_owner->SetEstadoReq(reqFinalizada);
}

bool TRURoTEFDClass::ConferirResposta()
{
    // Only the exchange-file response carries the header, ID and trailer to compare; other
    // response classes are accepted as they come.
    if (!dynamic_cast<TRURoTEFDRespTXT *>(m_Resp.get()))
        return true;
    // A reply matches when its header and ID equal the request's and its trailer is present.
    return m_Resp->Header == m_Req.Header() && m_Resp->ID == m_Req.ID() && !m_Resp->Trailer.isEmpty();
}

bool TRURoTEFDClass::respostaIncompleta() const
{
    // Without its trailer a file may be cut anywhere, its identification
    // too: it is judged only once whole.
    return dynamic_cast<TRURoTEFDRespTXT *>(m_Resp.get()) && m_Resp->Trailer.isEmpty();
}

void TRURoTEFDClass::LerRespostaRequisicao()
{
    VerificarIniciouRequisicao();
    m_Resp->Clear();
    const QString header = m_Req.Header();
    // Input blocked earlier is released before waiting, except for CNF and ATV requests.
    if (header != QLatin1String("CNF") && header != QLatin1String("ATV") && m_owner->MouseTecladoBloqueado())
        m_owner->BloquearMouseTeclado(false);
    m_owner->SetEstadoResp(respAguardandoResposta);
    // However the loop ends, the response is tagged with this back-end's type, the response state
    // returns to none and the request file is deleted.
    AoSair fim([this] {
        m_Resp->TipoGP = m_Tipo;
        m_owner->SetEstadoResp(respNenhum);
        QFile::remove(m_ArqReq);
    });
    const QString arquivoEvento = m_owner->ArqResp();
    bool interromper = false;
    // The loop runs until a reply matching this request is read. An incomplete reply is looked at
    // again, another desk's reply ends the request with an error, and an earlier reply of ours is
    // deleted and waited past.
    for (;;) {
        const QDateTime inicio = m_owner->Agora();
        m_AguardandoResposta = true;
        GravaLog(Name + QStringLiteral(" LerRespostaRequisicao: ") + header + QStringLiteral(", Aguardando: ") +
                 m_ArqResp);
        {
            AoSair fimEspera([&] {
                m_AguardandoResposta = false;
                if (m_owner->OnAguardaResp)
                    m_owner->OnAguardaResp(arquivoEvento, -1, interromper);
            });
            // No deadline here: only the event's Interromper ends the wait.
            const bool recebido = aguardaArquivo(m_ArqResp, arquivoEvento, inicio, 0, interromper);
            GravaLog(Name + QStringLiteral(" LerRespostaRequisicao: ") + header + QStringLiteral(", Fim da Espera de: ") +
                     m_ArqResp + QLatin1Char(' ') +
                     (recebido ? QStringLiteral("Recebido") : QStringLiteral("Não recebido")));
        }
        GravaLog(Name + QStringLiteral(" LerRespostaRequisicao: ") + header +
                 QStringLiteral(", Verificando conteudo de: ") + m_ArqResp);
        m_Resp->LeArquivo(m_ArqResp);
        if (ConferirResposta())
            break;
        if (respostaIncompleta()) {
            // Still being written: kept, and looked at again on the next
            // turn.
            GravaLog(Name + QStringLiteral(" LerRespostaRequisicao: ") + header + QStringLiteral(", Incompleto: ") +
                     m_ArqResp);
            m_Resp->Clear();
            // Interrupted on an incomplete file, the method returns with Resp empty and no error.
            if (interromper)
                break;
            continue;
        }
        // Another desk's reply is left as it is, and this request ends.
        if (!respostaPropria(*m_Resp)) {
            // The message names the file and what the reply holds, and it is also the exception's
            // text.
            const QString texto = textoRespostaAlheia(m_ArqResp, *m_Resp);
            GravaLog(Name + QStringLiteral(" LerRespostaRequisicao: ") + header + QStringLiteral(", ") + texto);
            m_Resp->Clear();
            throw ERURoTEFDErro(texto);
        }
        GravaLog(Name + QStringLiteral(" LerRespostaRequisicao: ") + header +
                 QStringLiteral(", Arquivo inválido desprezado: \"") + m_ArqResp + QStringLiteral("\"") + CRLF +
                 m_Resp->Conteudo.StringList().join(CRLF));
        // Reaching this point means the reply is ours but answers an earlier request, so only its
        // content is logged and discarded.
        m_Resp->Clear();
        // A left-over of an earlier request of ours.
        kv::ApagaArquivoTEF(m_ArqResp);
        // An interruption here also returns with Resp empty.
        if (interromper)
            break;
    }
    if (LogDebug)
        GravaLog(m_Resp->Conteudo.StringList().join(CRLF));
}

void TRURoTEFDClass::FinalizarResposta(bool ApagarArqResp)
{
    // With ApagarArqResp true the reply goes only when it is this desk's. RegistrarPagamento
    // passes false, because the reply then becomes the pending card's file.
    m_owner->SetEstadoResp(respConcluida);
    GravaLog(Name + QStringLiteral(" FinalizarResposta: ") + m_Req.Header());
    if (ApagarArqResp)
        apagaRespostaPropria();
    m_Req.Clear();
    m_Resp->Clear();
}

void TRURoTEFDClass::VerificarIniciouRequisicao()
{
    if (m_Req.Header().isEmpty())
        throw ERURoTEFDErro(QStringLiteral("Nenhuma Requisição Iniciada"));
}

bool TRURoTEFDClass::TransacaoEPagamento(const QString &Header)
{
    // A header passes when it occurs within "CRT|CHQ". The empty check is needed because the empty
    // string is contained in every string.
    return !Header.isEmpty() && QStringLiteral("CRT|CHQ").contains(Header);
}

void TRURoTEFDClass::Inicializar()
{
    // A second call does nothing.
    if (m_Inicializado)
        return;
    // A desk never starts on a folder where another desk has a request or
    // a pending card: it would undo that card as a left-over of its own.
    UsoPasta uso(*this);
    TravarPastaTroca();
    // Nor where the folder holds another desk's card: it is left for that
    // desk to settle.
    recusaRespostaAlheia();
    // The temporary, request and status files of an earlier run are deleted; the reply is kept for
    // the check below.
    kv::ApagaArquivoTEF(m_ArqTemp);
    kv::ApagaArquivoTEF(m_ArqReq);
    kv::ApagaArquivoTEF(m_ArqSTS);
    // The flag is set before the pending work, because the ATV that VerificaAtivo sends goes
    // through VerificaInicializado.
    m_Inicializado = true;
    GravaLog(Name + QStringLiteral(" Inicializado"));
    if (!m_ArqResp.isEmpty() && QFileInfo::exists(m_ArqResp)) {
        m_Resp->LeArquivo(m_ArqResp);
        const QString status = kv::aparar(m_Resp->LeInformacao(9, 0)->AsString()).toUpper();
        if (status == QLatin1String("FF") || status == QLatin1String("101"))
            kv::ApagaArquivoTEF(m_ArqResp);
        m_Resp->Clear();
    }
    // With ConfirmarAntesDosComprovantes the backups may be confirmed instead of undone, depending
    // on the printer's state; see VerificarTransacoesPendentesClass.
    VerificarTransacoesPendentesClass(m_owner->ConfirmarAntesDosComprovantes);
    VerificaAtivo();
}

void TRURoTEFDClass::DesInicializar()
{
    // The flag drops before the release, and LiberarPastaTroca still keeps the lock while a card
    // or an undo of this desk is pending.
    m_Inicializado = false;
    GravaLog(Name + QStringLiteral(" DesInicializado"));
    LiberarPastaTroca();
}

void TRURoTEFDClass::AtivarGP()
{
    // Starts the manager's executable, waits two seconds on the owner's clock and gives focus back
    // to the application.
    if (m_GPExeName.isEmpty())
        throw ERURoTEFDErro(QStringLiteral("Nome do executável do Gerenciador Padrão não definido"));
    VerificaInicializado();
    kv::IniciaLinhaComando(m_GPExeName, m_GPExeName);
    m_owner->Dormir(2000);
    m_owner->RestaurarFocoAplicacao();
}

void TRURoTEFDClass::VerificaAtivo()
{
    try {
        // Only a manager that does not answer is handled. With AutoAtivarGP the operator is told,
        // the manager is started and ATV is sent once more, and a second failure propagates. Every
        // other error passes through.
        ATV();
    } catch (const ERURoTEFDGPNaoResponde &) {
        if (!AutoAtivarGP)
            throw;
        m_owner->DoExibeMsg(opmOK, QStringLiteral("O Gerenciador Padrão não está ativo e será ativado automaticamente!"));
        AtivarGP();
        ATV();
    }
}

void TRURoTEFDClass::ATV()
{
    // ATV only needs the status file, so it ends after FinalizarRequisicao without reading a
    // reply.
    UsoPasta uso(*this);
    IniciarRequisicao(QStringLiteral("ATV"));
    FinalizarRequisicao();
}

bool TRURoTEFDClass::enviaEProcessa()
{
    AdicionarIdentificacao();
    FinalizarRequisicao();
    // The response is ended also when its processing raises.
    AoSair fim([this] { FinalizarResposta(true); });
    LerRespostaRequisicao();
    // Approval is read before ProcessarResposta, which may print and show messages. The guard ends
    // the response even when that processing raises.
    const bool aprovada = m_Resp->TransacaoAprovada();
    ProcessarResposta();
    return aprovada;
}

bool TRURoTEFDClass::ADM()
{
    UsoPasta uso(*this);
    IniciarRequisicao(QStringLiteral("ADM"));
    return enviaEProcessa();
}

bool TRURoTEFDClass::PRE(const kv::Decimal &ValorInformado, const QString &DocumentoVinculado, int Moeda)
{
    // The amount is rounded to cents before it goes into the request. PRE is not checked against
    // the printer's balance as CRT is.
    const kv::Decimal Valor = kv::tef::ArredondaCentavos(ValorInformado);
    UsoPasta uso(*this);
    IniciarRequisicao(QStringLiteral("PRE"));
    m_Req.SetDocumentoVinculado(DocumentoVinculado);
    m_Req.SetValorTotal(Valor);
    m_Req.SetMoeda(Moeda);
    return enviaEProcessa();
}

bool TRURoTEFDClass::CDP(const QString &EntidadeCliente, QString &Resposta)
{
    Resposta.clear();
    UsoPasta uso(*this);
    IniciarRequisicao(QStringLiteral("CDP"));
    m_Req.Conteudo.GravaInformacao(6, 0, EntidadeCliente);
    AdicionarIdentificacao();
    FinalizarRequisicao();
    AoSair fim([this] { FinalizarResposta(true); });
    LerRespostaRequisicao();
    Resposta = m_Resp->DocumentoPessoa;
    return m_Resp->TransacaoAprovada();
}

bool TRURoTEFDClass::CRT(const kv::Decimal &ValorInformado, const QString &IndiceFPG_ECF,
                         const QString &DocumentoVinculado, int Moeda)
{
    const kv::Decimal Valor = kv::tef::ArredondaCentavos(ValorInformado);
    // Checked before the folder is taken, so a refused amount touches no file.
    VerificarTransacaoPagamento(Valor);
    UsoPasta uso(*this);
    IniciarRequisicao(QStringLiteral("CRT"));
    m_Req.SetDocumentoVinculado(DocumentoVinculado);
    m_Req.SetValorTotal(Valor);
    m_Req.SetMoeda(Moeda);
    AdicionarIdentificacao();
    FinalizarRequisicao();
    // Unlike ADM, the response is not ended here: ProcessarRespostaPagamento reads it and decides
    // whether it becomes a pending card.
    return ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
}

bool TRURoTEFDClass::CHQ(const kv::Decimal &ValorInformado, const QString &IndiceFPG_ECF,
                         const QString &DocumentoVinculado, const QString &CMC7, QChar TipoPessoa,
                         const QString &DocumentoPessoa, const QDate &DataCheque, const QString &Banco,
                         const QString &Agencia, const QString &AgenciaDC, const QString &Conta,
                         const QString &ContaDC, const QString &Cheque, const QString &ChequeDC,
                         const QString &Compensacao)
{
    (void)Compensacao;
    const kv::Decimal Valor = kv::tef::ArredondaCentavos(ValorInformado);
    VerificarTransacaoPagamento(Valor);
    UsoPasta uso(*this);
    IniciarRequisicao(QStringLiteral("CHQ"));
    m_Req.SetDocumentoVinculado(DocumentoVinculado);
    m_Req.SetValorTotal(Valor);
    m_Req.SetCMC7(CMC7);
    if (TipoPessoa != QLatin1Char(' '))
        m_Req.SetTipoPessoa(TipoPessoa);
    m_Req.SetDocumentoPessoa(DocumentoPessoa);
    m_Req.SetDataCheque(DataCheque);
    m_Req.SetBanco(Banco);
    m_Req.SetAgencia(Agencia);
    m_Req.SetAgenciaDC(AgenciaDC);
    m_Req.SetConta(Conta);
    m_Req.SetContaDC(ContaDC);
    m_Req.SetCheque(Cheque);
    m_Req.SetChequeDC(ChequeDC);
    // A cheque request always carries currency 0, whatever the caller uses for cards.
    m_Req.SetMoeda(0);
    AdicionarIdentificacao();
    FinalizarRequisicao();
    LerRespostaRequisicao();
    // With no receipt lines and status "0", the response is processed before the payment is
    // handled.
    if (m_Resp->QtdLinhasComprovante == 0 && m_Resp->StatusTransacao == QLatin1String("0"))
        ProcessarResposta();
    return ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
}

void TRURoTEFDClass::CNF(const QString &Rede, const QString &NSU, const QString &Finalizacao,
                         const QString &DocumentoVinculado)
{
    // The arguments may be the response's own fields, which the request clears.
    const QString rede = Rede, nsu = NSU, finalizacao = Finalizacao, documento = DocumentoVinculado;
    UsoPasta uso(*this);
    IniciarRequisicao(QStringLiteral("CNF"));
    m_Req.SetDocumentoVinculado(documento);
    m_Req.SetRede(rede);
    m_Req.SetNSU(nsu);
    m_Req.SetFinalizacao(finalizacao);
    // CNF ends once the status file arrives: no reply is read. Marking the card confirmed is left
    // to the caller, as confirmaPendente does.
    FinalizarRequisicao();
}

void TRURoTEFDClass::CNF()
{
    // Confirms the transaction in the current response, for example a backup just read into
    // m_Resp.
    CNF(m_Resp->Rede, m_Resp->NSU, m_Resp->Finalizacao, m_Resp->DocumentoVinculado);
}

void TRURoTEFDClass::exibeCancelamento(const QString &Rede, const QString &NSU, const kv::Decimal &Valor)
{
    // The Auttar type shows nothing here; its single notice comes at the end of
    // CancelarTransacoesPendentesClass. Others list network, NSU and a nonzero amount when
    // present.
    if (m_Tipo == gpTefAuttar)
        return;
    QString texto;
    if (!Rede.isEmpty())
        texto += QStringLiteral("Rede: ") + Rede + CRLF;
    if (!NSU.isEmpty())
        texto += QStringLiteral("NSU: ") + NSU + CRLF;
    if (!Valor.isZero())
        texto += QStringLiteral("Valor: ") + Valor.format(u"0.00");
    QString mensagem = QStringLiteral("Última Transação TEF foi cancelada");
    if (!texto.isEmpty())
        mensagem += CRLF + CRLF + texto;
    m_owner->DoExibeMsg(opmOK, mensagem);
}

void TRURoTEFDClass::NCN(const QString &Rede, const QString &NSU, const QString &Finalizacao,
                         const kv::Decimal &Valor, const QString &DocumentoVinculado)
{
    // The amount is copied too, because the message after the request still needs it and the
    // request clears the response it may come from.
    const QString rede = Rede, nsu = NSU, finalizacao = Finalizacao, documento = DocumentoVinculado;
    const kv::Decimal valor = Valor;
    UsoPasta uso(*this);
    IniciarRequisicao(QStringLiteral("NCN"));
    m_Req.SetDocumentoVinculado(documento);
    m_Req.SetRede(rede);
    m_Req.SetNSU(nsu);
    m_Req.SetFinalizacao(finalizacao);
    FinalizarRequisicao();
    exibeCancelamento(rede, nsu, valor);
}

void TRURoTEFDClass::NCN()
{
    // Undoes the transaction in the current response with its own network, NSU, finalisation,
    // amount and document.
    NCN(m_Resp->Rede, m_Resp->NSU, m_Resp->Finalizacao, m_Resp->ValorTotal, m_Resp->DocumentoVinculado);
}

bool TRURoTEFDClass::CNC(const QString &Rede, const QString &NSU, const QDateTime &DataHoraTransacao,
                         const kv::Decimal &Valor, const QString &CodigoAutorizacaoTransacao)
{
    const QString rede = Rede, nsu = NSU, autorizacao = CodigoAutorizacaoTransacao;
    const QDateTime dataHora = DataHoraTransacao;
    const kv::Decimal valor = Valor;
    UsoPasta uso(*this);
    IniciarRequisicao(QStringLiteral("CNC"));
    m_Req.SetValorTotal(valor);
    m_Req.SetRede(rede);
    m_Req.SetNSU(nsu);
    m_Req.SetDataHoraTransacaoComprovante(dataHora);
    // The authorisation code is sent only when given. The result is the manager's approval of the
    // cancellation.
    if (!autorizacao.isEmpty())
        m_Req.SetCodigoAutorizacaoTransacao(autorizacao);
    return enviaEProcessa();
}

bool TRURoTEFDClass::CNC()
{
    // IniciarRequisicao clears Resp: the fields come from a copy.
    std::unique_ptr<TRURoTEFDResp> copia = CriarResposta(m_Tipo);
    // The copy goes through CriarResposta so the provider's own decoding of the fields is kept.
    copia->Assign(*m_Resp);
    UsoPasta uso(*this);
    IniciarRequisicao(QStringLiteral("CNC"));
    m_Req.SetDocumentoVinculado(copia->DocumentoVinculado);
    m_Req.SetValorTotal(copia->ValorTotal);
    m_Req.SetCMC7(copia->CMC7);
    if (copia->TipoPessoa != QLatin1Char(' '))
        m_Req.SetTipoPessoa(copia->TipoPessoa);
    m_Req.SetDocumentoPessoa(copia->DocumentoPessoa);
    m_Req.SetDataCheque(copia->DataCheque);
    m_Req.SetRede(copia->Rede);
    m_Req.SetNSU(copia->NSU);
    m_Req.SetDataHoraTransacaoComprovante(copia->DataHoraTransacaoComprovante);
    m_Req.SetCodigoAutorizacaoTransacao(copia->CodigoAutorizacaoTransacao);
    m_Req.SetBanco(copia->Banco);
    m_Req.SetAgencia(copia->Agencia);
    m_Req.SetAgenciaDC(copia->AgenciaDC);
    m_Req.SetConta(copia->Conta);
    m_Req.SetContaDC(copia->ContaDC);
    m_Req.SetCheque(copia->Cheque);
    m_Req.SetChequeDC(copia->ChequeDC);
    m_Req.SetMoeda(copia->Moeda);
    return enviaEProcessa();
}

void TRURoTEFDClass::ExibirMensagemPinPad(const QString &Mensagem)
{
    (void)Mensagem;
    // Back-ends without a pin-pad message raise, naming their class.
    throw ERURoTEFDErro(QStringLiteral("ExibirMensagemPinPad não disponível para: ") + kv::nomeClasse(typeid(*this)));
}

// --- The exchange folder held by one desk ---------------------------------------

TRURoTEFDClass::UsoPasta::UsoPasta(TRURoTEFDClass &gp)
    : m_gp(gp)
{
    // Counts nested uses of the folder. While the count is above zero LiberarPastaTroca keeps the
    // lock, so an inner operation ending, such as a CNF inside a CRT, does not free the folder
    // under the outer one.
    ++m_gp.m_usoPasta;
}

TRURoTEFDClass::UsoPasta::~UsoPasta()
{
    // Each use ending tries to release, but only the last one, with nothing pending and no undo
    // owed, actually frees the folder.
    --m_gp.m_usoPasta;
    m_gp.LiberarPastaTroca();
}

QString TRURoTEFDClass::PastaTroca() const
{
    // The folder is the one of the reply file; a back-end with no reply file has no folder and
    // locks nothing.
    return m_ArqResp.isEmpty() ? QString() : QFileInfo(m_ArqResp).absolutePath();
}

void TRURoTEFDClass::TravarPastaTroca()
{
    const QString pasta = PastaTroca();
    if (pasta.isEmpty())
        return;
    // A lock on another folder that is not held is dropped and rebuilt for the current folder; a
    // held lock is kept as it is.
    if (m_trava && m_trava->Pasta() != pasta && !m_trava->Travada())
        m_trava.reset();
    if (!m_trava)
        m_trava = std::make_unique<kv::TravaPastaTEF>(pasta);
    // Held already, it is still checked: a lock file or a folder replaced
    // meanwhile is locked again.
    QString ocupante;
    // Travar fails when another desk holds the folder; that desk's name, when known, is shown in
    // brackets.
    if (!m_trava->Travar(ocupante))
        throw ERURoTEFDErro(QStringLiteral("A pasta de troca de arquivos do TEF está em uso por outro caixa:\r\n") +
                            m_trava->Pasta() +
                            (ocupante.isEmpty() ? QString() : QStringLiteral("\r\n(") + ocupante + QLatin1Char(')')));
    // Identifications go on from the last one drawn on the folder by any
    // desk and from this desk's own, so a reply to another desk's request
    // is never taken for ours.
    if (m_pastaRequisicoes != pasta)
        carregaRequisicoes(pasta);
    // For example, with this desk at 36931, the folder's last identification at 40000 and the
    // highest in our record at 40002, IDSeq becomes 40002 and the next request takes 40003.
    IDSeq = std::max(IDSeq, m_trava->UltimaIdentificacao());
    for (int id : m_requisicoes)
        IDSeq = std::max(IDSeq, id);
}

// --- Whose a reply in the folder is -------------------------------------------

namespace {

// The identification a response carries in its exchange file (001-000),
// whichever class decodes the rest of it.
int identificacaoDe(const TRURoTEFDResp &r)
{
    TRURoTEFDRespTXT t;
    t.Assign(r);
    return t.ID;
}

} // namespace

bool TRURoTEFDClass::leRespostaDaPasta(TRURoTEFDResp &r) const
{
    // False when there is no reply file or it vanished before the read; other read errors
    // propagate.
    if (m_ArqResp.isEmpty() || !QFileInfo::exists(m_ArqResp))
        return false;
    try {
        r.LeArquivo(m_ArqResp);
    } catch (const ERURoTEFArquivo &) {
        // Gone meanwhile.
        return false;
    }
    return true;
}

bool TRURoTEFDClass::identificacaoPropria(int id)
{
    // An ID is ours when it is in this desk's record for the folder, when a pending card of this
    // type carries it, or when one of this back-end's backups does; unreadable backups are
    // skipped.
    const QString pasta = PastaTroca();
    if (m_pastaRequisicoes != pasta)
        carregaRequisicoes(pasta);
    if (m_requisicoes.contains(id))
        return true;
    const TRURoTEFDRespostasPendentes *pendentes = m_owner->RespostasPendentes();
    for (int i = 0; i < pendentes->Count(); ++i) {
        const TRURoTEFDResp *p = pendentes->Resposta(i);
        if (p && p->TipoGP == m_Tipo && identificacaoDe(*p) == id)
            return true;
    }
    for (const QString &arquivo : ArquivosBackup()) {
        TRURoTEFDRespTXT copia;
        try {
            copia.LeArquivo(arquivo);
        } catch (const ERURoTEFArquivo &) {
            continue;
        }
        if (copia.ID == id)
            return true;
    }
    return false;
}

bool TRURoTEFDClass::respostaPropria(const TRURoTEFDResp &r)
{
    // A back-end that does not identify its replies treats every reply as its own.
    if (!RespostaIdentificada())
        return true;
    // With identification, a reply without trailer or with no positive ID cannot be shown to be
    // ours and counts as another desk's.
    if (r.Trailer.isEmpty() || r.ID <= 0)
        return false;
    if (identificacaoPropria(r.ID))
        return true;
    // The desk's back-ends that share this folder answer for one another.
    for (const auto &g : m_owner->TEFList())
        if (g.get() != this && g->RespostaIdentificada() && g->PastaTroca() == PastaTroca() &&
            g->identificacaoPropria(r.ID))
            return true;
    // Only when neither this back-end nor any sibling on the same folder drew the ID is the reply
    // another desk's.
    return false;
}

QString TRURoTEFDClass::textoRespostaAlheia(const QString &arquivo, const TRURoTEFDResp &r)
{
    // For example, header CRT, ID 40003, NSU 123 and amount 10 give "CRT nº 40003, NSU: 123,
    // Valor: 10.00".
    QString quais = kv::aparar(r.Header);
    if (r.ID > 0)
        quais += QStringLiteral(" nº %1").arg(r.ID);
    if (!kv::aparar(r.Rede).isEmpty())
        quais += QStringLiteral(", Rede: ") + kv::aparar(r.Rede);
    if (!kv::aparar(r.NSU).isEmpty())
        quais += QStringLiteral(", NSU: ") + kv::aparar(r.NSU);
    if (!r.ValorTotal.isZero())
        quais += QStringLiteral(", Valor: ") + r.ValorTotal.format(u"0.00");
    if (r.Trailer.isEmpty())
        quais += QStringLiteral(" (incompleta)");
    return QStringLiteral("A pasta de troca de arquivos do TEF guarda uma resposta que não é deste caixa:\r\n") +
           arquivo + CRLF + kv::aparar(quais) + CRLF +
           QStringLiteral("Ela não foi desfeita, confirmada nem apagada: é do caixa que fez a transação.");
}

void TRURoTEFDClass::recusaRespostaAlheia()
{
    TRURoTEFDRespTXT r;
    // Raises, after logging, when the folder holds a reply that is not this desk's; nothing is
    // deleted.
    if (!leRespostaDaPasta(r) || respostaPropria(r))
        return;
    const QString texto = textoRespostaAlheia(m_ArqResp, r);
    GravaLog(Name + QStringLiteral(" ") + texto);
    throw ERURoTEFDErro(texto);
}

void TRURoTEFDClass::apagaRespostaPropria()
{
    TRURoTEFDRespTXT r;
    if (!leRespostaDaPasta(r))
        return;
    // Another desk's reply is only logged and left in place; ours is deleted.
    if (!respostaPropria(r)) {
        GravaLog(Name + QStringLiteral(" ") + textoRespostaAlheia(m_ArqResp, r));
        return;
    }
    kv::ApagaArquivoTEF(m_ArqResp);
}

void TRURoTEFDClass::ApagaRespostaPendente(const TRURoTEFDResp &r)
{
    // The card's reply file is deleted only if it still holds that card. With identification, a
    // file now carrying another ID, such as a later request's reply, stays.
    if (r.ArqRespPendente.isEmpty() || !QFileInfo::exists(r.ArqRespPendente))
        return;
    if (RespostaIdentificada()) {
        TRURoTEFDRespTXT lida;
        try {
            lida.LeArquivo(r.ArqRespPendente);
        } catch (const ERURoTEFArquivo &) {
            return;
        }
        if (lida.ID != identificacaoDe(r))
            return;
    }
    kv::ApagaArquivoTEF(r.ArqRespPendente);
}

QString TRURoTEFDClass::arquivoRequisicoes() const
{
    // One record file per back-end name, kept in the owner's backup folder.
    return QDir(m_owner->PathBackup()).filePath(QStringLiteral("RURo_") + Name + QStringLiteral("_requisicoes.txt"));
}

void TRURoTEFDClass::carregaRequisicoes(const QString &pasta)
{
    // The folder is remembered even when the record cannot be opened, so the list stays empty
    // until the next write.
    m_pastaRequisicoes = pasta;
    m_requisicoes.clear();
    QFile arquivo(arquivoRequisicoes());
    if (!arquivo.open(QIODevice::ReadOnly))
        return;
    // This program's own record, read within bounds all the same.
    const QStringList linhas = QString::fromUtf8(arquivo.read(64 * 1024)).split(u'\n');
    // The record's first line names the folder. A record for another folder is ignored, so a
    // changed folder starts with an empty list.
    if (linhas.value(0).trimmed() != pasta)
        return;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        bool ok = false;
        const int id = linhas[i].trimmed().toInt(&ok);
        // Non-numeric, non-positive and repeated IDs are skipped.
        if (ok && id > 0 && !m_requisicoes.contains(id))
            m_requisicoes.append(id);
    }
}

void TRURoTEFDClass::registraRequisicao(int id)
{
    const QString pasta = PastaTroca();
    if (!RespostaIdentificada() || pasta.isEmpty())
        return;
    if (m_pastaRequisicoes != pasta)
        carregaRequisicoes(pasta);
    // The one whose reply is still in the folder (an approval to undo) is
    // kept however many requests follow.
    int retida = 0;
    {
        TRURoTEFDRespTXT r;
        if (leRespostaDaPasta(r) && m_requisicoes.contains(r.ID))
            retida = r.ID;
    }
    // The record keeps the last 64 identifications. On overflow the oldest goes, unless its reply
    // is held, in which case the second oldest goes.
    constexpr qsizetype guardadas = 64;
    // Removing first moves a reused ID to the end as the newest, so it is not dropped early.
    m_requisicoes.removeAll(id);
    m_requisicoes.append(id);
    while (m_requisicoes.size() > guardadas)
        m_requisicoes.removeAt(m_requisicoes.first() == retida ? 1 : 0);
    QStringList linhas{pasta};
    for (int i : m_requisicoes)
        linhas << QString::number(i);
    QDir().mkpath(m_owner->PathBackup());
    // QSaveFile replaces the record only on commit, so it is never left half-written. A failure
    // raises before the request is sent.
    QSaveFile arquivo(arquivoRequisicoes());
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write((linhas.join(u'\n') + u'\n').toUtf8()) < 0 ||
        !arquivo.commit())
        throw ERURoTEFArquivo(QStringLiteral("Não foi possível registrar a requisição do TEF em:\r\n") +
                              arquivoRequisicoes() + CRLF + arquivo.errorString());
}

bool TRURoTEFDClass::respostaRetida()
{
    // A vanished reply also clears any undo owed for it.
    if (m_ArqResp.isEmpty() || !QFileInfo::exists(m_ArqResp)) {
        m_desfazerResposta = false;
        return false;
    }
    if (m_desfazerResposta)
        return true;
    // Without an owed undo, the reply is held while an unconfirmed pending card still points at
    // that very file.
    const TRURoTEFDRespostasPendentes *pendentes = m_owner->RespostasPendentes();
    for (int i = 0; i < pendentes->Count(); ++i) {
        const TRURoTEFDResp *r = pendentes->Resposta(i);
        if (r && !r->CNFEnviado() && r->ArqRespPendente == m_ArqResp)
            return true;
    }
    return false;
}

void TRURoTEFDClass::desfazRespostaRetida()
{
    // The held reply is read with the provider's decoder and undone. The flag and the file go only
    // after NCN returns; if it raises, both stay for the next attempt.
    std::unique_ptr<TRURoTEFDResp> retida = CriarResposta(m_Tipo);
    retida->LeArquivo(m_ArqResp);
    NCN(retida->Rede, retida->NSU, retida->Finalizacao, retida->ValorTotal, retida->DocumentoVinculado);
    m_desfazerResposta = false;
    kv::ApagaArquivoTEF(m_ArqResp);
}

bool TRURoTEFDClass::temPendente() const
{
    // True while any pending card of this back-end's type exists, confirmed or not.
    const TRURoTEFDRespostasPendentes *pendentes = m_owner->RespostasPendentes();
    for (int i = 0; i < pendentes->Count(); ++i) {
        const TRURoTEFDResp *r = pendentes->Resposta(i);
        if (r && r->TipoGP == m_Tipo)
            return true;
    }
    return false;
}

void TRURoTEFDClass::LiberarPastaTroca()
{
    // The lock is kept while any operation uses the folder, a wait is running, a card of this type
    // is pending or an undo is owed.
    if (m_trava && m_trava->Travada() && m_usoPasta == 0 && !m_AguardandoResposta && !temPendente() &&
        !m_desfazerResposta)
        m_trava->Liberar();
}

// --- Payments and pending transactions --------------------------------------

void TRURoTEFDClass::VerificarTransacaoPagamento(const kv::Decimal &ValorInformado)
{
    // The amount is checked at two decimals; zero or negative is refused.
    const kv::Decimal Valor = ValorInformado.round(2);
    if (Valor <= kv::Decimal())
        throw ERURoTEFDErro(QStringLiteral("Valor inválido"));
    const QChar estado = m_owner->EstadoECF();
    // The printer must be in state N, P or V.
    if (estado != u'N' && estado != u'P' && estado != u'V')
        throw ERURoTEFDErro(QStringLiteral("ECF deve estar em Estado de \"Venda\", \"Pagamento\" ou \"Não Fiscal\""));
    TRURoTEFDRespostasPendentes *pendentes = m_owner->RespostasPendentes();
    // SaldoAPagar is refreshed from the printer on every payment check, as the subtotal less
    // ineTotalAPagar.
    pendentes->SaldoAPagar = m_owner->DoInfoECFAsDouble(ineSubTotal, kv::Decimal(-98787158)) -
                             m_owner->DoInfoECFAsDouble(ineTotalAPagar, kv::Decimal());
    const kv::Decimal saldoRestante = pendentes->SaldoRestante();
    const kv::Decimal troco = m_owner->TrocoMaximo;
    if (troco > kv::Decimal()) {
        // With a maximum change, the amount may exceed the remaining balance by that change plus
        // one cent. A balance of 50.00 with change 10.00 accepts 60.01 and refuses 60.02.
        if (Valor - (saldoRestante + troco) > kv::Decimal::fromString(u"0.01"))
            throw ERURoTEFDErro(QStringLiteral("Operação TEF permite Troco Máximo de R$ ") + troco.format(u"0.00"));
    } else if (Valor > saldoRestante) {
        // Without a maximum change, the amount may not exceed the balance.
        throw ERURoTEFDErro(QStringLiteral("Operação TEF deve ser limitada ao Saldo restante a Pagar"));
    }
    const int maximo = m_owner->NumeroMaximoCartoes();
    if (m_owner->MultiplosCartoes() && maximo > 0) {
        const QString limite = QStringLiteral("Multiplos Cartões Limitado a %1 operações.").arg(maximo);
        if (pendentes->Count() >= maximo)
            throw ERURoTEFDErro(limite);
        // On exchange-file providers the last card allowed must pay the exact balance. With a
        // maximum of 3 and 2 cards pending, the third card must equal the balance.
        if (EhTrocaDeArquivos() && Valor != saldoRestante && maximo - pendentes->Count() <= 1)
            throw ERURoTEFDErro(limite + CRLF + QStringLiteral("Esta Operação TEF deve ser igual ao Saldo a Pagar"));
    }
}

bool TRURoTEFDClass::ProcessarRespostaPagamento(const QString &IndiceFPG_ECF, const kv::Decimal &Valor)
{
    LerRespostaRequisicao();
    GravaLog(Name + QStringLiteral(" ProcessarRespostaPagamento: ") + m_Req.Header() + QStringLiteral(" - ") +
             QString::number(m_Req.ID()) + QStringLiteral(" Indice: ") + IndiceFPG_ECF + QStringLiteral(" Valor:") +
             valorLog(Valor));
    const bool aprovada = m_Resp->TransacaoAprovada();
    TRURoTEFDRespostasPendentes *pendentes = m_owner->RespostasPendentes();
    // The balance is read before anything is registered, to tell whether a refused card was meant
    // to pay all that remained.
    const kv::Decimal saldoAntes = pendentes->SaldoRestante();

    if (!aprovada) {
        ProcessarResposta();
        FinalizarResposta(true);
        // A refused card that would have paid the whole balance, with other cards pending, makes
        // the operator choose; No cancels the coupon and undoes the cards.
        if (Valor >= saldoAntes && pendentes->Count() > 0) {
            if (m_owner->DoExibeMsg(opmYesNo, QStringLiteral("Gostaria de continuar a transação com outra(s) forma(s) "
                                                             "de pagamento ?")) != mrYes) {
                m_owner->ComandarECF(opeCancelaCupom);
                m_owner->CancelarTransacoesPendentes();
            }
        }
        return aprovada;
    }

    OpcoesPagamento opcoes;
    opcoes.BloqueiaTeclado = true;
    opcoes.ChequeEmGerencial = true;
    // The reply is the manager's own file, which stays in the folder as the pending card's until
    // it is confirmed.
    opcoes.RespostaDoGerenciador = true;
    return RegistrarPagamento(CriarResposta(m_Resp->TipoGP), IndiceFPG_ECF, Valor, opcoes);
}

QString TRURoTEFDClass::conferePagamento(const TRURoTEFDResp &r, const kv::Decimal &Valor) const
{
    // Returns why an approved response must be refused, or an empty string. For example, 10.00
    // asked and 9.50 approved is refused.
    const QString invalida = QStringLiteral("Resposta TEF inválida: ");
    // A missing or unreadable amount reads 0: approved so, the card would
    // leave the whole balance open to a second charge.
    if (r.ValorTotal <= kv::Decimal())
        return invalida + QStringLiteral("a transação aprovada não traz um valor válido.");
    // An amount left for the provider to ask has nothing to compare with.
    if (!Valor.isZero() && r.ValorPagamento() != Valor)
        return invalida +
               QStringLiteral("o valor aprovado (R$ %1) difere do valor solicitado (R$ %2).")
                   .arg(r.ValorPagamento().format(u"#,##0.00"), Valor.format(u"#,##0.00"));
    return {};
}

bool TRURoTEFDClass::desfazAprovacao(const TRURoTEFDResp &r, bool respostaDoGerenciador)
{
    // Until its NCN is delivered the manager's reply is the only record of
    // the card: no request of ours deletes it, and the desk keeps the
    // folder, so the next start finds it and undoes it.
    if (respostaDoGerenciador)
        m_desfazerResposta = true;
    // False when the NCN raises. The owed undo then stays set, so the folder stays locked and the
    // next start undoes the card.
    try {
        NCN(r.Rede, r.NSU, r.Finalizacao, r.ValorTotal, r.DocumentoVinculado);
    } catch (const std::exception &e) {
        GravaLog(Name + QStringLiteral(" RegistrarPagamento: não foi possível desfazer: ") + mensagemDe(e));
        return false;
    }
    m_desfazerResposta = false;
    if (respostaDoGerenciador)
        FinalizarResposta(true);
    return true;
}

QString TRURoTEFDClass::textoDesfazimento(bool desfeita, bool respostaDoGerenciador)
{
    // The wording depends on whether the manager's reply is still at hand for a later undo.
    if (desfeita)
        return QStringLiteral("A transação foi desfeita.");
    return respostaDoGerenciador
               ? QStringLiteral("Não foi possível desfazer a transação agora: ela será desfeita no próximo início "
                                "do TEF.")
               : QStringLiteral("Não foi possível desfazer a transação.");
}

bool TRURoTEFDClass::RegistrarPagamento(std::unique_ptr<TRURoTEFDResp> copia, const QString &IndiceFPG_ECF,
                                        const kv::Decimal &Valor, const OpcoesPagamento &opcoes)
{
    // Some back-ends leave their response undecoded: the copy decodes it.
    copia->Assign(*m_Resp);
    // The check runs on the decoded copy, since m_Resp may still hold undecoded lines.
    const QString motivo = conferePagamento(*copia, Valor);
    if (!motivo.isEmpty()) {
        GravaLog(Name + QStringLiteral(" RegistrarPagamento: ") + motivo);
        const bool desfeita = desfazAprovacao(*copia, opcoes.RespostaDoGerenciador);
        m_owner->DoExibeMsg(opmOK, motivo + CRLF + textoDesfazimento(desfeita, opcoes.RespostaDoGerenciador));
        return false;
    }

    // The index is set before the backup is written, so it is in the backup; ViaClienteReduzida is
    // set afterwards and reaches only the pending copy.
    m_Resp->SetIndiceFPG_ECF(IndiceFPG_ECF);
    QString arqBackup;
    try {
        CopiarResposta(arqBackup);
    } catch (...) {
        // Without its backup a card left unconfirmed would be lost to the
        // next start: it is undone while its response is still at hand.
        // Undone, the NCN itself tells the cashier so.
        if (!desfazAprovacao(*copia, opcoes.RespostaDoGerenciador))
            m_owner->DoExibeMsg(opmOK, textoDesfazimento(false, opcoes.RespostaDoGerenciador));
        throw;
    }
    // The pending card remembers the manager's reply file, for ApagaRespostaPendente and
    // respostaRetida.
    if (opcoes.RespostaDoGerenciador)
        m_Resp->ArqRespPendente = m_ArqResp;
    m_Resp->ViaClienteReduzida = m_owner->ImprimirViaClienteReduzida;
    // Copied again so the pending entry carries the index, the backup name and the fields set
    // since the first copy.
    copia->Assign(*m_Resp);
    TRURoTEFDResp *pendente = copia.get();
    TRURoTEFDRespostasPendentes *pendentes = m_owner->RespostasPendentes();
    // The list takes the copy; pendente keeps pointing at that same entry for the printer step.
    pendentes->Add(std::move(copia));

    // The card was undone when the payment did not happen.
    if (m_owner->AutoEfetuarPagamento() &&
        !RegistrarPagamentoECF(IndiceFPG_ECF, Valor, pendente, opcoes.BloqueiaTeclado,
                               opcoes.ChequeEmGerencial && m_owner->CHQEmGerencial, opcoes.PerguntaFalha))
        return false;
    // Clears request and response but leaves the reply file, which now belongs to the pending
    // card.
    if (opcoes.RespostaDoGerenciador)
        FinalizarResposta(false);
    // When nothing remains to pay, the coupon is closed and the receipts printed. Both are always
    // attempted, and the result is true only if both succeed.
    if (m_owner->AutoFinalizarCupom() && pendentes->SaldoRestante() <= kv::Decimal()) {
        // Closing or printing may still fail and undo the cards.
        const bool fechado = m_owner->FinalizarCupom(false);
        const bool impresso = m_owner->ImprimirTransacoesPendentes();
        return fechado && impresso;
    }
    return true;
}

void TRURoTEFDClass::ImprimirComprovanteOperador(const QStringList &linhas, const QString &PerguntaFalha)
{
    // Input stays blocked for the whole print and is released on any exit.
    m_owner->BloquearMouseTeclado(true);
    AoSair libera([this] { m_owner->BloquearMouseTeclado(false); });
    bool repeticao = false;
    for (;;) {
        try {
            // A retry first takes the printer back to its free state.
            if (repeticao)
                LevaECFParaLivre(false);
            const QDateTime inicio = m_owner->Agora();
            m_owner->DoExibeMsg(opmExibirMsgOperador, kv::tef::Imprimindo);
            AoSair remove([this] { m_owner->DoExibeMsg(opmRemoverMsgOperador, QString()); });
            // An empty receipt has nothing to print: it counts as printed.
            if (!linhas.isEmpty()) {
                m_owner->ComandarECF(opeAbreGerencial);
                m_owner->ECFImprimeVia(trGerencial, 1, linhas);
                m_owner->ComandarECF(opeFechaGerencial);
            }
            // The operator's message stays up at least five seconds from the start of this
            // attempt.
            while (m_owner->Agora() < inicio.addSecs(5))
                m_owner->Dormir(m_owner->EsperaSleep());
            return;
        } catch (const ERURoTEFDECF &) {
            // On a printer error PerguntaFalha is asked. No ends without printing and without
            // raising.
            if (m_owner->DoExibeMsg(opmYesNo, PerguntaFalha) != mrYes)
                return;
            repeticao = true;
        }
    }
}

void TRURoTEFDClass::ResolverRotinas(std::unique_ptr<kv::BibliotecaDinamica> &biblioteca, const QString &pasta,
                                     const QString &arquivo, const char *const *nomes, void **rotinas, int quantas)
{
    for (int i = 0; i < quantas; ++i) {
        // Entry points already resolved are kept, so a later call only loads those still missing.
        if (rotinas[i])
            continue;
        // The platform's loader never searches the system path for a bare
        // name: without a folder the library is not found.
        rotinas[i] = kv::tef::RotinaSobDemanda(biblioteca, pasta, arquivo, nomes[i]);
        if (!rotinas[i])
            throw ERURoTEFDErro(QStringLiteral("Erro ao carregar a função:") + QLatin1String(nomes[i]) +
                                QStringLiteral(" de: ") + arquivo);
    }
}

void TRURoTEFDClass::ExigeEvento(bool programado, const char *nome)
{
    // Raises when a back-end needs an application event that was never set.
    if (!programado)
        throw ERURoTEFDErro(QStringLiteral("Evento \"%1\" não programado").arg(QLatin1String(nome)));
}

bool TRURoTEFDClass::RegistrarPagamentoECF(const QString &IndiceFPG_ECF, const kv::Decimal &Valor,
                                           TRURoTEFDResp *pendente, bool BloqueiaTeclado, bool ChequeEmGerencial,
                                           const QString &PerguntaFalha)
{
    TRURoTEFDRespostasPendentes *pendentes = m_owner->RespostasPendentes();
    for (;;) {
        // livres is true only when this call did the blocking, so it unblocks only what it
        // blocked.
        const bool livres = BloqueiaTeclado && !m_owner->MouseTecladoBloqueado();
        if (BloqueiaTeclado)
            m_owner->BloquearMouseTeclado(true);
        try {
            m_owner->ECFPagamento(IndiceFPG_ECF, Valor);
            // SaldoAPagar drops only after the printer accepted the payment, rounded to two
            // decimals.
            pendentes->SaldoAPagar = (pendentes->SaldoAPagar - Valor).round(2);
            const bool chqGerencial = ChequeEmGerencial && pendente->Header == QLatin1String("CHQ");
            // A cheque in a management report takes order 999. Any other card takes Count()+1,
            // where the count already includes this card, so a first card gets 2.
            pendente->SetOrdemPagamento(chqGerencial ? 999 : pendentes->Count() + 1);
            if (livres)
                m_owner->BloquearMouseTeclado(false);
            return true;
        } catch (const ERURoTEFDECF &) {
            if (livres)
                m_owner->BloquearMouseTeclado(false);
            // Yes retries the printer. No cancels the coupon, ignoring a failure there, and undoes
            // all pending cards.
            if (m_owner->DoExibeMsg(opmYesNo, PerguntaFalha) == mrYes)
                continue;
            try {
                m_owner->ComandarECF(opeCancelaCupom);
            } catch (const std::exception &) {
                // The coupon may already be gone; the cards are undone below.
            }
            break;
        } catch (...) {
            // Any other error also undoes the pending cards, then propagates.
            if (livres)
                m_owner->BloquearMouseTeclado(false);
            m_owner->CancelarTransacoesPendentes();
            throw;
        }
    }
    m_owner->CancelarTransacoesPendentes();
    return false;
}

void TRURoTEFDClass::ProcessarResposta()
{
    VerificarIniciouRequisicao();
    GravaLog(Name + QStringLiteral(" ProcessarResposta: ") + m_Req.Header());
    m_owner->SetEstadoResp(respProcessando);
    if (m_Resp->QtdLinhasComprovante > 0) {
        // The list of cards still pending on the coupon is left alone: the
        // receipt's response is handed to the application in a list of its
        // own.
        std::unique_ptr<TRURoTEFDResp> copia = CriarResposta(m_Resp->TipoGP);
        copia->Assign(*m_Resp);
        TRURoTEFDRespostasPendentes soEsta;
        soEsta.SaldoAPagar = m_owner->RespostasPendentes()->SaldoAPagar;
        soEsta.Add(std::move(copia));
        ImprimirRelatorio();
        if (m_owner->OnDepoisConfirmarTransacoes)
            m_owner->OnDepoisConfirmarTransacoes(&soEsta);
    } else if (!m_Resp->TextoEspecialOperador.isEmpty()) {
        // A response without receipt lines only shows its operator text, if any.
        m_owner->DoExibeMsg(opmOK, m_Resp->TextoEspecialOperador);
    }
}

void TRURoTEFDClass::LevaECFParaLivre(bool CancelaNaoFiscal)
{
    // C closes the linked receipt, G or R closes the management report, and P, V (or N when asked)
    // cancel the coupon.
    const QChar estado = m_owner->EstadoECF();
    if (estado == u'C')
        m_owner->ComandarECF(opeFechaVinculado);
    else if (estado == u'G' || estado == u'R')
        m_owner->ComandarECF(opeFechaGerencial);
    else if (estado == u'P' || estado == u'V' || (CancelaNaoFiscal && estado == u'N'))
        m_owner->ComandarECF(opeCancelaCupom);
    // A printer already in L is not asked again. Any other result raises ERURoTEFDECF, which
    // callers treat as a print failure.
    if (estado != u'L' && m_owner->EstadoECF() != u'L')
        throw ERURoTEFDECF(QStringLiteral("ECF não está LIVRE"));
}

bool TRURoTEFDClass::imprimeRelatorioUmaVez(bool &exibiuMensagens)
{
    // The printer is freed first, and an open non-fiscal coupon is cancelled too.
    LevaECFParaLivre(true);

    const QDateTime inicio = m_owner->Agora();
    if (!m_Resp->TextoEspecialOperador.isEmpty()) {
        m_owner->DoExibeMsg(opmExibirMsgOperador, m_Resp->TextoEspecialOperador);
        exibiuMensagens = true;
    }
    if (!m_Resp->TextoEspecialCliente.isEmpty()) {
        m_owner->DoExibeMsg(opmExibirMsgCliente, m_Resp->TextoEspecialCliente);
        exibiuMensagens = true;
    }
    bool aberto = false;
    // Via 1 prints the first image and every later via the second. An empty image is skipped, and
    // each via after the first one printed is preceded by line feeds and a prompt to tear.
    for (int i = 1; i <= m_NumVias; ++i) {
        const QStringList &imagem = i == 1 ? m_Resp->ImagemComprovante1aVia : m_Resp->ImagemComprovante2aVia;
        if (imagem.isEmpty())
            continue;
        if (!aberto) {
            m_owner->ComandarECF(opeAbreGerencial);
            aberto = true;
        } else {
            m_owner->ComandarECF(opePulaLinhas);
            m_owner->DoExibeMsg(opmDestaqueVia, QStringLiteral("Destaque a %1ª Via").arg(i));
        }
        m_owner->ECFImprimeVia(trGerencial, i, imagem);
    }
    if (aberto)
        m_owner->ComandarECF(opeFechaGerencial);
    // Shown messages stay at least five seconds before both are removed. The flag is reset so a
    // later catch does not remove them again.
    if (exibiuMensagens) {
        const int minimo = 5;
        while (inicio.secsTo(m_owner->Agora()) < minimo)
            m_owner->Dormir(m_owner->EsperaSleep());
        m_owner->DoExibeMsg(opmRemoverMsgOperador, QString());
        m_owner->DoExibeMsg(opmRemoverMsgCliente, QString());
        exibiuMensagens = false;
    }
    return true;
}

void TRURoTEFDClass::ImprimirRelatorio()
{
    // Nothing is printed for a response without receipt lines.
    if (m_Resp->QtdLinhasComprovante <= 0)
        return;
    GravaLog(Name + QStringLiteral(" ImprimirRelatorio: ") + m_Req.Header());
    QString arqBackup;
    // With SalvarArquivoBackup the response is backed up before printing, so if printing is cut
    // short the next start can settle it.
    if (SalvarArquivoBackup)
        CopiarResposta(arqBackup);
    m_owner->BloquearMouseTeclado(true);
    bool impresso = false;
    for (;;) {
        bool exibiuMensagens = false;
        try {
            impresso = imprimeRelatorioUmaVez(exibiuMensagens);
            break;
        } catch (const ERURoTEFDECF &) {
            if (exibiuMensagens) {
                m_owner->DoExibeMsg(opmRemoverMsgOperador, QString());
                m_owner->DoExibeMsg(opmRemoverMsgCliente, QString());
            }
            // Each retry starts again with the printer freed; No stops with impresso false.
            if (m_owner->DoExibeMsg(opmYesNo, MsgErroImpressao) != mrYes)
                break;
        }
    }
    if (!arqBackup.isEmpty() && QFileInfo::exists(arqBackup)) {
        bool resolvida = true;
        // A response that asks for confirmation is confirmed when printed and undone when not.
        if (m_Resp->ExigeConfirmacao) {
            try {
                if (impresso)
                    CNF();
                else
                    NCN();
            } catch (const std::exception &e) {
                // The backup copy is the only record left of the transaction:
                // it stays, and the next start settles it.
                resolvida = false;
                GravaLog(Name + QStringLiteral(" ImprimirRelatorio: ") + mensagemDe(e));
                const QString acao = impresso ? QStringLiteral("confirmar") : QStringLiteral("desfazer");
                m_owner->DoExibeMsg(opmOK, QStringLiteral("Não foi possível %1 a transação TEF:\r\n%2\r\nEla fica "
                                                          "pendente e será tratada no próximo início do TEF.")
                                               .arg(acao, mensagemDe(e)));
            }
        }
        // A copy that cannot be deleted stays for the next start rather than
        // confirming again here.
        if (resolvida)
            QFile::remove(arqBackup);
    }
    m_owner->BloquearMouseTeclado(false);
    // Input is released before the print failure is raised.
    if (!impresso)
        throw ERURoTEFDECF(QStringLiteral("Impressão de Relatório Falhou"));
}

QStringList TRURoTEFDClass::ArquivosBackup() const
{
    const QDir pasta(m_owner->PathBackup());
    // Sorted by name; with three-digit numbers this is numeric order.
    QStringList nomes = pasta.entryList({QStringLiteral("RURo_") + Name + QStringLiteral("_*.tef")}, QDir::Files,
                                        QDir::Name);
    for (QString &n : nomes)
        n = pasta.filePath(n);
    return nomes;
}

void TRURoTEFDClass::CopiarResposta(QString &ArqBackup)
{
    const QDir pasta(m_owner->PathBackup());
    QString arquivo;
    // Takes the lowest free number from 001 to 999. With 001 and 003 present the copy is _002;
    // with all 999 taken it raises.
    for (int n = 1; n <= 999; ++n) {
        const QString candidato =
            pasta.filePath(QStringLiteral("RURo_%1_%2.tef").arg(Name).arg(n, 3, 10, QLatin1Char('0')));
        if (!QFileInfo::exists(candidato)) {
            arquivo = candidato;
            break;
        }
    }
    if (arquivo.isEmpty())
        throw ERURoTEFArquivo(QStringLiteral("Não há número livre para a cópia de segurança em:\r\n") +
                              pasta.path());
    GravaLog(m_owner->Name + QStringLiteral(" CopiarResposta: ") + m_Resp->Header + QStringLiteral(" - ") +
             QString::number(m_Resp->ID) + QStringLiteral(" Arq: ") + arquivo);
    // The recovery at the next start never finds it half-written.
    m_Resp->Conteudo.GravarArquivoPorRenomeacao(arquivo);
    // The response remembers its backup, which confirmaPendente rewrites after the CNF.
    m_Resp->SetArqBackup(arquivo);
    ArqBackup = arquivo;
}

void TRURoTEFDClass::ConfirmarTransacoesAnteriores()
{
    GravaLog(QStringLiteral("ConfirmarTransacoesAnteriores"));
    TRURoTEFDRespostasPendentes *pendentes = m_owner->RespostasPendentes();
    for (int i = 0; i < pendentes->Count(); ++i) {
        TRURoTEFDResp *r = pendentes->Resposta(i);
        // Only unconfirmed CRT and CHQ cards of the owner's current provider are confirmed; the
        // rest are left.
        if (!r || r->CNFEnviado() || r->TipoGP != m_owner->GP())
            continue;
        if (r->Header != QLatin1String("CRT") && r->Header != QLatin1String("CHQ"))
            continue;
        confirmaPendente(r);
    }
}

void TRURoTEFDClass::confirmaPendente(TRURoTEFDResp *r)
{
    CNF(r->Rede, r->NSU, r->Finalizacao, r->DocumentoVinculado);
    // The backup is rewritten with the confirmed flag, so a restart cancels the card with CNC
    // instead of undoing it; then the card's reply file goes.
    r->SetCNFEnviado(true);
    if (!r->ArqBackup().isEmpty())
        r->Conteudo.GravarArquivoPorRenomeacao(r->ArqBackup());
    ApagaRespostaPendente(*r);
}

void TRURoTEFDClass::ConfirmarPagamentosRegistrados()
{
    TRURoTEFDRespostasPendentes *pendentes = m_owner->RespostasPendentes();
    for (int i = 0; i < pendentes->Count(); ++i) {
        TRURoTEFDResp *r = pendentes->Resposta(i);
        // OrdemPagamento is positive once RegistrarPagamentoECF has had the payment accepted by
        // the printer.
        if (r && !r->CNFEnviado() && r->TipoGP == m_Tipo && r->OrdemPagamento() > 0)
            confirmaPendente(r);
    }
}

void TRURoTEFDClass::VerificarTransacoesPendentesClass(bool ConfirmarAntesDosComprovantes)
{
    if (ConfirmarAntesDosComprovantes) {
        QChar estado = u'O';
        try {
            estado = m_owner->EstadoECF();
        } catch (const std::exception &) {
            // An unanswered printer counts as a coupon still open.
        }
        // The owner is switched to this back-end so the confirmations and events run with it
        // current.
        m_owner->SetGP(m_Tipo);
        // States N, O, P and V undo the cards; any other state confirms them from their backups.
        if (estado != u'N' && estado != u'O' && estado != u'P' && estado != u'V') {
            ConfirmarEReimprimirTransacoesPendentes();
            return;
        }
    }
    // Reached without ConfirmarAntesDosComprovantes or while a coupon may be open.
    CancelarTransacoesPendentesClass();
}

void TRURoTEFDClass::ConfirmarEReimprimirTransacoesPendentes()
{
    TRURoTEFDRespostasPendentes *pendentes = m_owner->RespostasPendentes();
    // The owner's pending list is used as scratch here and emptied at the end.
    pendentes->Clear();
    const QStringList arquivos = ArquivosBackup();
    QString nsus;
    // Only what was confirmed is told as done: a card whose confirmation
    // failed keeps its backup for the next start.
    int confirmadas = 0;
    for (const QString &arquivo : arquivos) {
        // A failed confirmation is tried again while the operator answers yes.
        for (;;) {
            if (!QFileInfo::exists(arquivo))
                break;
            try {
                m_Resp->LeArquivo(arquivo);
                // CNF clears Resp: the copy is taken first.
                std::unique_ptr<TRURoTEFDResp> copia = CriarResposta(m_Resp->TipoGP);
                copia->Assign(*m_Resp);
                CNF();
                if (!kv::aparar(copia->NSU).isEmpty())
                    nsus += QStringLiteral("NSU: ") + copia->NSU + CRLF;
                pendentes->Add(std::move(copia));
                ++confirmadas;
                kv::ApagaArquivoTEF(arquivo);
                break;
            } catch (const std::exception &e) {
                // No: the backup stays for the next start.
                if (!m_owner->TentarNovamentePendente(mensagemDe(e)))
                    break;
            }
        }
    }
    {
        // Cleared even when the event raises.
        AoSair limpa([pendentes] { pendentes->Clear(); });
        if (m_owner->OnDepoisConfirmarTransacoes && pendentes->Count() > 0)
            m_owner->OnDepoisConfirmarTransacoes(pendentes);
    }
    // The operator is told only when at least one card was confirmed, with the NSUs of those that
    // carry one.
    if (confirmadas > 0)
        m_owner->DoExibeMsg(opmOK,
                            QStringLiteral("Transação T.E.F. realizada com sucesso.\r\nPara reimpressão, favor "
                                           "solicitar o último cupom.\r\n%1\r\nNo caso da Cielo, utilize apenas os 6 "
                                           "últimos dígitos")
                                .arg(nsus));
}

void TRURoTEFDClass::CancelarTransacoesPendentesClass()
{
    GravaLog(Name + QStringLiteral(" CancelarTransacoesPendentesClass "));
    QStringList lista = ArquivosBackup();

    // Files to be not confirmed come before confirmed payments to be
    // cancelled.
    if (lista.size() >= 2) {
        // One pass from the back: each unconfirmed or unreadable file moves to the front, past
        // those already moved, and confirmed ones stay behind. For example, [A confirmed, B not, C
        // confirmed] becomes [B, A, C].
        qsizetype frente = 0;
        qsizetype i = lista.size() - 1;
        while (i >= frente) {
            bool confirmadoPagamento = false;
            try {
                m_Resp->LeArquivo(lista.at(i));
                confirmadoPagamento = m_Resp->CNFEnviado() && m_Resp->Header != QLatin1String("CNC") &&
                                      m_Resp->Header != QLatin1String("ADM");
            } catch (const ERURoTEFArquivo &) {
                // Gone meanwhile: dropped below.
            }
            if (confirmadoPagamento) {
                --i;
            } else {
                lista.move(i, frente);
                ++frente;
            }
        }
    }
    // The manager's reply, when it is this desk's: another desk's card is
    // that desk's to settle.
    if (!m_ArqResp.isEmpty() && QFileInfo::exists(m_ArqResp)) {
        TRURoTEFDRespTXT r;
        if (leRespostaDaPasta(r) && respostaPropria(r))
            lista.append(m_ArqResp);
    }

    // Collects what was settled, for the duplicate checks below and for the final event.
    TRURoTEFDRespostasPendentes cancelados;
    while (!lista.isEmpty()) {
        const QString arquivo = lista.first();
        // A file gone meanwhile is simply dropped.
        if (!QFileInfo::exists(arquivo)) {
            lista.removeFirst();
            continue;
        }
        try {
            m_Resp->LeArquivo(arquivo);
            // A second file of one transaction (its backup and the manager's
            // reply) is settled with the first. Where the provider undoes a
            // document's open transactions at once, so is another open one of
            // that document; a confirmed card is always cancelled on its own.
            const auto desfeitaSemCancelar = [](const TRURoTEFResp &r) {
                return !r.CNFEnviado() || r.Header == QLatin1String("CHQ");
            };
            const bool porDocumento = FinalizaPorDocumento() && desfeitaSemCancelar(*m_Resp);
            bool duplicada = false;
            // By document, any earlier undone-without-cancel entry of the same document matches;
            // otherwise network, NSU, finalisation and amount must all match.
            for (int i = 0; i < cancelados.Count() && !duplicada; ++i) {
                const TRURoTEFResp *c = cancelados.GetObject(i);
                duplicada = porDocumento ? desfeitaSemCancelar(*c) &&
                                               c->DocumentoVinculado == m_Resp->DocumentoVinculado
                                         : c->Rede == m_Resp->Rede && c->NSU == m_Resp->NSU &&
                                               c->Finalizacao == m_Resp->Finalizacao &&
                                               c->ValorTotal == m_Resp->ValorTotal;
            }
            std::unique_ptr<TRURoTEFDResp> copia = CriarResposta(m_Resp->TipoGP);
            copia->Assign(*m_Resp);
            // A duplicate file is deleted without another request. In the by-document case it is
            // still added to the list for the final event.
            if (duplicada) {
                kv::ApagaArquivoTEF(arquivo);
                lista.removeFirst();
                if (porDocumento)
                    cancelados.Add(std::move(copia));
                continue;
            }
            // The event gets its own copy, so anything it changes does not reach the request sent
            // below.
            if (m_owner->OnAntesCancelarTransacao) {
                std::unique_ptr<TRURoTEFDResp> paraEvento = CriarResposta(m_Resp->TipoGP);
                paraEvento->Assign(*m_Resp);
                try {
                    m_owner->OnAntesCancelarTransacao(paraEvento.get());
                } catch (...) {
                    // Only a notice to the application; the undoing goes on.
                }
            }
            // The manager's reply stays until its undoing is delivered.
            if (arquivo == m_ArqResp)
                m_desfazerResposta = true;
            bool feito = true;
            // Confirmed cards other than cheques need a CNC; all the rest are undone with NCN.
            if (m_Resp->CNFEnviado() && m_Resp->Header != QLatin1String("CHQ")) {
                if (!CNC()) {
                    // Yes tries the same file again. No leaves the card charged: the cashier is
                    // told, the file is deleted and the card is not counted as cancelled.
                    if (m_owner->DoExibeMsg(opmYesNo, QStringLiteral("Não foi possível Cancelar a Transação TEF.\r\n"
                                                                     "Deseja tentar novamente ?")) == mrYes)
                        continue;
                    feito = false;
                    AvisaVendaMantida(*copia, QStringLiteral("não foi cancelada"));
                }
            } else {
                NCN();
            }
            // The file goes only after its request was delivered; a raise leaves it in place.
            kv::ApagaArquivoTEF(arquivo);
            if (arquivo == m_ArqResp)
                m_desfazerResposta = false;
            lista.removeFirst();
            if (feito)
                cancelados.Add(std::move(copia));
        } catch (const std::exception &e) {
            // No: the file stays for the next start and the others go on.
            if (!m_owner->TentarNovamentePendente(mensagemDe(e)))
                lista.removeFirst();
        }
    }
    // The event sees only the cards actually settled in this call.
    if (m_owner->OnDepoisCancelarTransacoes)
        m_owner->OnDepoisCancelarTransacoes(&cancelados);
    // Auttar shows one notice for all its cancellations here, in place of the per-transaction one.
    if (m_Tipo == gpTefAuttar && cancelados.Count() > 0)
        m_owner->DoExibeMsg(opmOK, QStringLiteral("Transação TEF não Efetuada Reter o Cupom Fiscal!"));
}

void TRURoTEFDClass::AvisaVendaMantida(const TRURoTEFDResp &r, const QString &motivo)
{
    // For example, "A transação TEF Banese já foi confirmada: o cartão continua cobrado.", then
    // the amount when nonzero and where to reverse it.
    QString mensagem =
        QStringLiteral("A transação TEF %1 %2: o cartão continua cobrado.").arg(Name, motivo);
    if (!r.ValorTotal.isZero())
        mensagem += QStringLiteral("\r\nValor: ") + r.ValorTotal.format(u"0.00");
    mensagem += QStringLiteral("\r\nÉ preciso estorná-la no gerenciador %1.").arg(Name);
    m_owner->DoExibeMsg(opmOK, mensagem);
}

void TRURoTEFDClassSemTroca::CancelarComVendasMantidas(TRURoTEFDResp &leitura,
                                                       const std::function<bool(const TRURoTEFDResp &)> &mantida,
                                                       const QString &motivo)
{
    // Each CRT backup the predicate marks as kept is reported and deleted before the base runs, so
    // the base never tries to undo or cancel it.
    for (const QString &arquivo : ArquivosBackup()) {
        try {
            // Unreadable files are left to the base, which asks about them.
            leitura.LeArquivo(arquivo);
        } catch (const ERURoTEFArquivo &) {
            // Unreadable or gone: left to the base, which asks about it.
            continue;
        }
        if (leitura.Header != QLatin1String("CRT") || !mantida(leitura))
            continue;
        AvisaVendaMantida(leitura, motivo);
        kv::ApagaArquivoTEF(arquivo);
    }
    TRURoTEFDClass::CancelarTransacoesPendentesClass();
}

// --- Exchange-file base --------------------------------------------------------

TRURoTEFDClassTXT::TRURoTEFDClassTXT(TRURoTEFD *AOwner)
    : TRURoTEFDClass(AOwner)
{
    // Exchange-file back-ends always decode with the generic exchange-file response.
    SetResp(std::make_unique<TRURoTEFDRespTXT>());
}

void TRURoTEFDClassTXT::DefinePadroes(const TRURoTEFDPadroesTXT &padroes)
{
    // Type, name and every exchange path come from the table entry. A null executable leaves the
    // manager's name empty, so AtivarGP raises.
    SetTipo(padroes.Tipo);
    Name = QString::fromLatin1(padroes.Nome);
    SetArqReq(kv::CaminhoTEF(padroes.Req));
    SetArqResp(kv::CaminhoTEF(padroes.Resp));
    SetArqSTS(kv::CaminhoTEF(padroes.Sts));
    SetArqTemp(kv::CaminhoTEF(padroes.Temp));
    SetGPExeName(padroes.Exe ? kv::CaminhoTEF(padroes.Exe) : QString());
}
