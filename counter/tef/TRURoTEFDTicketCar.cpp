/*
 * Drives a card manager that communicates through files in a shared folder. A request is written
 * to a temporary file and renamed into place, the manager's program is started, and the code waits
 * for a status file. Then it reads the status (517) and the response file. The receipt lines
 * (514/515) are kept for printing. A CRT exchange also rebuilds the response content with the
 * receipt and the internal 899 lines before RegistrarPagamento decodes it through
 * DecodificaCamposSimples. ADM prints its receipt in a management report and offers to retry when
 * the printer fails.
 */
#include "counter/tef/TRURoTEFDTicketCar.h"

#include "counter/tef/PastasTEF.h"
#include "counter/tef/RotinasTEF.h"
#include "counter/tef/TRURoTEFD.h"
#include "platform/ui/Forms.h"
#include "platform/util/Texto.h"
#include "shell/ExecutaPrograma.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>


using kv::tef::AoSair;
using kv::tef::CRLF;
using kv::tef::linhasDe;

namespace {

qint64 vezes(const kv::Decimal &valor, int fator)
{
    // Scales a value into an integer count with half-even rounding. For example, 12.345 × 100 =
    // 1234.5 becomes 1234.
    return (valor * kv::Decimal(fator)).toInt64(kv::Rounding::HalfEven);
}

// A text of the application never breaks its line of the request.
QString textoLinha(const QString &valor)
{
    TRURoInformacao info;
    info.SetAsString(valor);
    return info.AsRaw();
}

} // namespace

// The same question serves both the retry of an administrative print and the payment's failure
// question.
const QString TRURoTEFDTicketCar::PerguntaImpressora =
    QStringLiteral("Impressora não responde\r\nDeseja imprimir novamente ?");

// --- Response ------------------------------------------------------------------

void TRURoTEFDRespTicketCar::ConteudoToProperty()
{
    DecodificaCamposSimples();
}

// --- Back-end ------------------------------------------------------------------

TRURoTEFDTicketCar::TRURoTEFDTicketCar(TRURoTEFD *AOwner)
    : TRURoTEFDClassSemTroca(AOwner)
{
    SetTipo(gpTicketCar);
    Name = QStringLiteral("TicketCar");
    SetArqReq(kv::CaminhoTEF(R"(C:\TCS\TX\INTTCS.001)"));
    SetArqResp(kv::CaminhoTEF(R"(C:\TCS\RX\INTTCS.001)"));
    SetArqTemp(kv::CaminhoTEF(R"(C:\TCS\TX\INTTCS.tmp)"));
    SetArqSTS(kv::CaminhoTEF(R"(C:\TCS\RX\INTTCS.RET)"));
    SetGPExeName(kv::CaminhoTEF(R"(C:\TCS\tcs.exe)"));
}

QStringList TRURoTEFDTicketCar::linhasRequisicao(const QString &header, const kv::Decimal &valor, int segundos)
{
    QStringList linhas;
    const auto linha = [&linhas](const char *chave, const QString &v) {
        linhas.append(QLatin1String(chave) + QStringLiteral(" = ") + v);
    };
    // A price-update ADM request consists entirely of the product list from the event, with no
    // header or 999 line.
    if (header == QLatin1String("ADM") && AtualizaPrecos) {
        OnObtemListaProdutos(linhas);
        return linhas;
    }
    linha("500-000", header);
    // The request carries the seconds since midnight, so 10:01:05 becomes 36065.
    linha("501-000", QString::number(segundos));
    if (header == QLatin1String("CRT")) {
        TRURoTEFDTicketCarDadosVenda d;
        OnObtemDadosVenda(d);
        linha("502-000", QString::number(NumCaixa));
        linha("503-000", QString::number(d.NumGNF));
        linha("504-000", QString::number(d.NumCOO));
        linha("505-000", QString::number(NumLoja));
        linha("506-000", textoLinha(d.CodTCS));
        // Quantities, discount and value are sent in hundredths, while the unit price is sent in
        // thousandths.
        linha("507-000", QString::number(vezes(d.QuantProduto, 100)));
        linha("508-000", QString::number(vezes(d.VlrDesconto, 100)));
        linha("509-000", QString::number(d.CodProduto));
        linha("509-001", textoLinha(d.DescricaoProduto));
        linha("510-000", QString::number(vezes(valor, 100)));
        linha("518-000", QString::number(d.IndProdServ));
        linha("519-000", QString::number(vezes(d.VlrUnitario, 1000)));
        linha("520-000", QString::number(d.IndISS));
        linha("521-000", QString::number(d.NumCNF));
        linha("522-000", QString::number(d.PosTotalizador));
    }
    linha("999-999", QStringLiteral("0"));
    return linhas;
}

void TRURoTEFDTicketCar::transacao(const QString &header, const kv::Decimal &valor)
{
    // A request while another waits would take its files away.
    if (AguardandoResposta())
        throw ERURoTEFDErro(QStringLiteral("Requisição anterior não concluida"));
    UsoPasta uso(*this);
    TravarPastaTroca();
    // Old files are removed so that a status or response left from an earlier exchange is not read
    // as this one's answer.
    kv::ApagaArquivoTEF(ArqTemp());
    kv::ApagaArquivoTEF(ArqReq());
    kv::ApagaArquivoTEF(ArqSTS());
    kv::ApagaArquivoTEF(ArqResp());
    m_status.Clear();
    m_resposta.Clear();
    m_linhasComprovante.clear();
    const QDateTime agora = m_owner->Agora();
    const QString hora = agora.toString(QStringLiteral("hhmmss"));
    const int segundos = agora.time().hour() * 3600 + agora.time().minute() * 60 + agora.time().second();
    // Each request gets a new sequence number, which is written to 899-101 of a CRT response.
    ++IDSeq;

    const QStringList linhas = linhasRequisicao(header, valor, segundos);
    GravaLog(Name + QStringLiteral(" Enviando: ") + header + QStringLiteral(", Arquivo: ") + ArqReq());
    if (LogDebug)
        GravaLog(linhas.join(CRLF));
    kv::GravaLinhasTEF(ArqTemp(), linhas);
    // The manager never sees a half-written request.
    if (!QFile::rename(ArqTemp(), ArqReq()))
        throw ERURoTEFArquivo(QStringLiteral("Erro ao Renomear:\r\n") + ArqTemp() + QStringLiteral("para:") + CRLF +
                              ArqReq());
    // The request file is removed on every exit from here on, whether the exchange succeeds or
    // throws.
    AoSair apagaRequisicao([this] { QFile::remove(ArqReq()); });

    if (GPExeName().isEmpty())
        throw ERURoTEFDErro(QStringLiteral("Nome do executável do Gerenciador Padrão não definido"));
    const QString comando = AtualizaPrecos ? GPExeName() + QStringLiteral(" /A") : GPExeName();
    // Without its manager nothing would ever answer the wait below.
    if (!kv::IniciaLinhaComando(GPExeName(), comando))
        throw ERURoTEFDGPNaoResponde(QStringLiteral("Não foi possível executar o Gerenciador Padrão:\r\n") +
                                     GPExeName());

    bool interromper = false;
    const QDateTime inicio = m_owner->Agora();
    SetAguardandoResposta(true);
    {
        // The waiting flag is cleared and the end-of-wait event fires (with -1) even if the wait
        // throws.
        AoSair fim([&] {
            SetAguardandoResposta(false);
            if (m_owner->OnAguardaResp)
                m_owner->OnAguardaResp(QString(), -1, interromper);
        });
        aguardaArquivo(ArqSTS(), QString(), inicio, 0, interromper);
    }
    m_status.LeArquivo(ArqSTS());
    GravaLog(Name + QStringLiteral(" Status: ") + m_status.StringList().join(QStringLiteral(" | ")));

    bool sucesso = false;
    // A non-zero 517-000 is a refusal, and its text is shown. A missing response file is also a
    // failure. In both cases the function throws an error with an empty message.
    if (m_status.LeInformacao(517, 0)->AsInteger() != 0) {
        const QString texto = m_status.LeInformacao(517, 1)->AsString();
        kv::ApagaArquivoTEF(ArqSTS());
        m_owner->DoExibeMsg(opmOK, texto);
        m_status.Clear();
    } else if (!QFileInfo::exists(ArqResp())) {
        m_status.Clear();
    } else {
        m_resposta.LeArquivo(ArqResp());
        kv::ApagaArquivoTEF(ArqSTS());
        kv::ApagaArquivoTEF(ArqResp());
        sucesso = true;
    }
    if (!sucesso)
        throw ERURoTEFDErro(QString());

    Resp()->Clear();
    // The count comes from another program: no more lines than the file has.
    const int quantidade = std::min(m_resposta.LeInformacao(514, 0)->AsInteger(), m_resposta.Count());
    for (int i = 1; i <= quantidade; ++i) {
        const QString l = m_resposta.LeInformacao(515, i)->AsString();
        // The first and last characters of each receipt line are dropped; a line shorter than two
        // characters becomes empty.
        m_linhasComprovante.append(l.size() >= 2 ? l.mid(1, l.size() - 2) : QString());
    }
    if (header != QLatin1String("CRT"))
        return;
    // The time of day recorded when the request began is stored as field 134-000.
    m_resposta.GravaInformacao(134, 0, hora);
    m_resposta.GravaInformacao(102, 0, QStringLiteral("T.E.F."));
    TRURoInformacao comprovante;
    // The receipt is stored in field 121 as binary (Latin-1, lines joined by CRLF), so its line
    // breaks survive inside a single content line.
    comprovante.SetAsBinario(m_linhasComprovante.join(CRLF).toLatin1());
    m_resposta.GravaInformacao(121, 0, comprovante);
    TRURoTEFDResp *resp = Resp();
    resp->Conteudo = m_resposta;
    resp->Conteudo.GravaInformacao(899, 100, QStringLiteral("CRT"));
    resp->Conteudo.GravaInformacao(899, 101, QString::number(IDSeq));
    TRURoInformacao total;
    total.SetAsValor(valor);
    // The requested value, not an amount reported by the manager, becomes 899-103.
    resp->Conteudo.GravaInformacao(899, 103, total);
    resp->Conteudo.GravaInformacao(899, 104, QStringLiteral("CRT"));
    resp->TipoGP = gpTicketCar;
}

bool TRURoTEFDTicketCar::ADM()
{
    // A price update cannot build its request without the product-list event.
    if (AtualizaPrecos)
        ExigeEvento(static_cast<bool>(OnObtemListaProdutos), "OnObtemListaProdutos");
    // transacao throws on any failure, so execution only reaches the printing after a successful
    // exchange.
    transacao(QStringLiteral("ADM"), kv::Decimal());
    imprimeComprovanteAdministrativo(m_linhasComprovante);
    return true;
}

void TRURoTEFDTicketCar::imprimeComprovanteAdministrativo(const QStringList &linhas)
{
    QString backup;
    CopiarResposta(backup);
    // Nothing is confirmed with this provider: the copy has no use once the
    // printing is settled.
    AoSair apagaBackup([&backup] { QFile::remove(backup); });
    // The backup copy is still removed when there is nothing to print.
    if (linhas.isEmpty())
        return;
    bool repeticao = false;
    for (;;) {
        try {
            // On a retry the printer is first brought back to a free state before the report is
            // reopened.
            if (repeticao)
                LevaECFParaLivre(false);
            m_owner->ComandarECF(opeAbreGerencial);
            m_owner->ECFImprimeVia(trGerencial, 1, linhas);
            m_owner->ComandarECF(opeFechaGerencial);
            return;
        } catch (const ERURoTEFDECF &) {
            // Any answer other than Yes ends the printing without reporting an error.
            if (m_owner->DoExibeMsg(opmYesNo, PerguntaImpressora) != mrYes)
                return;
            repeticao = true;
        }
    }
}

bool TRURoTEFDTicketCar::CRT(const kv::Decimal &ValorInformado, const QString &IndiceFPG_ECF, const QString &, int)
{
    // The value is rounded to cents before it is checked, requested and registered.
    const kv::Decimal Valor = kv::tef::ArredondaCentavos(ValorInformado);
    ExigeEvento(static_cast<bool>(OnObtemDadosVenda), "OnObtemDadosVenda");
    VerificarTransacaoPagamento(Valor);
    // The folder stays held from the request until the card is confirmed:
    // once its payment is registered the pending card holds it.
    UsoPasta uso(*this);
    transacao(QStringLiteral("CRT"), Valor);
    return ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
}

bool TRURoTEFDTicketCar::ProcessarRespostaPagamento(const QString &IndiceFPG_ECF, const kv::Decimal &Valor)
{
    OpcoesPagamento opcoes;
    opcoes.PerguntaFalha = PerguntaImpressora;
    // A fresh response object is handed over for RegistrarPagamento to decode the content that
    // transacao wrote into Resp().
    return RegistrarPagamento(std::make_unique<TRURoTEFDRespTicketCar>(), IndiceFPG_ECF, Valor, opcoes);
}

void TRURoTEFDTicketCar::CancelarTransacoesPendentesClass()
{
    TRURoTEFDRespTicketCar leitura;
    // The filter accepts every response, so all pending responses of this back-end go through the
    // cancellation.
    CancelarComVendasMantidas(leitura, [](const TRURoTEFDResp &) { return true; },
                              QStringLiteral("não pode ser desfeita"));
}
