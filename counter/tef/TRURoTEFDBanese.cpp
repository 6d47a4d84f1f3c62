#include "counter/tef/TRURoTEFDBanese.h"

#include "counter/tef/PastasTEF.h"
#include "counter/tef/RotinasTEF.h"
#include "counter/tef/TRURoTEFD.h"
#include "platform/ui/Forms.h"
#include "platform/util/Texto.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

using kv::tef::AoSair;
using kv::tef::CRLF;

namespace {

const QString RegistroConfirmacao = QStringLiteral("CF0000TTTT00");

} // namespace

const QString TRURoTEFDBanese::PerguntaImpressora =
    QStringLiteral("Impressora não responde\r\nDeseja imprimir novamente ?");

// --- Response ------------------------------------------------------------------

void TRURoTEFDRespBanese::ProcessarLinhaAdicional(TRURoTEFLinha *Linha)
{
    const int id = Linha->Identificacao();
    TRURoInformacao *info = Linha->Informacao();
    if (id == 505)
        QtdParcelas = info->AsInteger();
    else if (id == 506)
        DataPreDatado = info->AsData();
    else if (id == 899 && Linha->Sequencia() == 130)
        TextoEspecialOperador = info->AsRaw();
    else
        TRURoTEFDResp::ProcessarLinhaAdicional(Linha);
}

void TRURoTEFDRespBanese::ConteudoToProperty()
{
    // The manager's fields are those of the TicketCar layout plus the
    // instalment count and the post-dated date.
    DecodificaCamposSimples();
}

// --- Back-end ------------------------------------------------------------------

TRURoTEFDBanese::TRURoTEFDBanese(TRURoTEFD *AOwner)
    : TRURoTEFDClassSemTroca(AOwner)
{
    SetTipo(gpBanese);
    Name = QStringLiteral("Banese");
    SetArqTemp(kv::CaminhoTEF(R"(C:\bcard\req\pergunta.tmp)"));
    SetArqReq(kv::CaminhoTEF(R"(C:\bcard\req\pergunta.txt)"));
    SetArqSTS(kv::CaminhoTEF(R"(C:\bcard\resp\status.txt)"));
    SetArqResp(kv::CaminhoTEF(R"(C:\bcard\resp\resposta.txt)"));
    SetArqRespBkp(kv::CaminhoTEF(R"(C:\bcard\resposta.txt)"));
    SetArqRespMovBkp(kv::CaminhoTEF(R"(C:\bcard\copiamovimento.txt)"));
}

void TRURoTEFDBanese::AtivarGP()
{
    throw ERURoTEFDErro(QStringLiteral("CliBanese não pode ser ativado localmente"));
}

QStringList TRURoTEFDBanese::LinhasComprovante(const QString &primeiraLinha)
{
    QStringList linhas;
    // A piece that would start at the very last character is left out.
    for (qsizetype pos = 24; pos < primeiraLinha.size() - 1; pos += 40)
        linhas.append(primeiraLinha.mid(pos, 40));
    return linhas;
}

QStringList TRURoTEFDBanese::leArquivo(const QString &arquivo) const
{
    // The manager's file is not trusted: an oversized one is never read whole.
    return kv::LeLinhasTEF<ERURoTEFDErro>(arquivo, TamanhoMaximoResposta);
}

void TRURoTEFDBanese::gravaRegistro(const QString &registro)
{
    GravaLog(Name + QStringLiteral(" Enviando: ") + registro + QStringLiteral(", Arquivo: ") + ArqTemp());
    kv::GravaLinhasTEF(ArqTemp(), QStringList{registro});
}

bool TRURoTEFDBanese::ADM()
{
    ExigeEvento(static_cast<bool>(OnObtemInformacao), "OnObtemInformacao");
    return executarTransacao(QStringLiteral("ADM"), kv::Decimal());
}

bool TRURoTEFDBanese::CRT(const kv::Decimal &ValorInformado, const QString &IndiceFPG_ECF, const QString &, int)
{
    const kv::Decimal Valor = kv::tef::ArredondaCentavos(ValorInformado);
    VerificarTransacaoPagamento(Valor);
    // The folder stays held from the request until the card is confirmed:
    // once its payment is registered the pending card holds it.
    UsoPasta uso(*this);
    if (!executarTransacao(QStringLiteral("CRT"), Valor))
        return false;
    return ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
}

bool TRURoTEFDBanese::executarTransacao(const QString &header, const kv::Decimal &valor)
{
    UsoPasta uso(*this);
    TravarPastaTroca();
    kv::ApagaArquivoTEF(ArqTemp());
    kv::ApagaArquivoTEF(ArqReq());
    kv::ApagaArquivoTEF(ArqSTS());
    kv::ApagaArquivoTEF(ArqResp());
    if (AguardandoResposta())
        throw ERURoTEFDErro(QStringLiteral("Requisição anterior não concluida"));
    // The manager gives no NSU: the time the request was prepared stands for it.
    const QString hora = m_owner->Agora().toString(QStringLiteral("hhmmss"));

    const bool adm = header == QLatin1String("ADM");
    int item = 0;
    bool resultado = false;
    if (adm) {
        item = -1;
        OnObtemInformacao(item);
        resultado = true;
    } else {
        resultado = enviarRequisicao(Registro::Venda, valor);
    }
    if (adm && item == 1 && !QFileInfo::exists(m_ArqRespBkp)) {
        m_owner->DoExibeMsg(opmOK, QStringLiteral("Não existe arquivo de resposta para imprimir"));
        return false;
    }
    if (adm && item == 2)
        resultado = enviarRequisicao(Registro::RelatorioL, kv::Decimal());
    else if (adm && item == 3)
        resultado = enviarRequisicao(Registro::Movimento, kv::Decimal());
    if (!resultado)
        return false;

    Resp()->Clear();
    if (adm && item >= 1 && item <= 3) {
        const QStringList guardadas = leArquivo(item == 3 ? m_ArqRespMovBkp : m_ArqRespBkp);
        imprimirComprovante(LinhasComprovante(guardadas.value(0)));
        return true;
    }
    const QStringList guardadas = leArquivo(m_ArqRespBkp);
    QByteArray comprovante;
    for (const QString &l : LinhasComprovante(guardadas.value(0)))
        comprovante += kv::textoParaCp1252(l) + "\r\n";
    TRURoTEFDResp *resp = Resp();
    resp->Conteudo.GravaInformacao(134, 0, hora);
    resp->Conteudo.GravaInformacao(102, 0, QStringLiteral("T.E.F."));
    TRURoInformacao texto;
    texto.SetAsBinario(comprovante);
    resp->Conteudo.GravaInformacao(121, 0, texto);
    resp->Conteudo.GravaInformacao(899, 100, header);
    resp->Conteudo.GravaInformacao(899, 101, QString::number(IDSeq));
    resp->Conteudo.GravaInformacao(899, 103, QString::number(kv::tef::EmCentavos(valor)));
    resp->Conteudo.GravaInformacao(899, 104, header);
    resp->Conteudo.GravaInformacao(899, 130, kv::tef::Imprimindo);
    resp->TipoGP = gpBanese;
    return true;
}

bool TRURoTEFDBanese::enviarRequisicao(Registro tipo, const kv::Decimal &valor)
{
    QString registro;
    switch (tipo) {
    case Registro::Venda: {
        // Cents without any separator, whatever the locale.
        const qint64 centavos = kv::tef::EmCentavos(valor);
        registro = QStringLiteral("SP0001TTTTC") + QString::number(centavos).rightJustified(12, u'0', true);
        break;
    }
    case Registro::RelatorioL: registro = QStringLiteral("SP0001TTTTL"); break;
    case Registro::Movimento: registro = QStringLiteral("SP0001TTTTM"); break;
    }
    gravaRegistro(registro);
    if (!QFile::rename(ArqTemp(), ArqReq()))
        throw ERURoTEFArquivo(QStringLiteral("Erro ao Renomear:\r\n") + ArqTemp() + QStringLiteral("para:") + CRLF +
                              ArqReq());
    return aguardarResposta(tipo);
}

bool TRURoTEFDBanese::aguarda(const QString &arquivo, bool &interromper)
{
    const QDateTime inicio = m_owner->Agora();
    SetAguardandoResposta(true);
    AoSair fim([&] {
        SetAguardandoResposta(false);
        if (m_owner->OnAguardaResp)
            m_owner->OnAguardaResp(QString(), -1, interromper);
    });
    return aguardaArquivo(arquivo, QString(), inicio, 0, interromper);
}

bool TRURoTEFDBanese::aguardarResposta(Registro tipo)
{
    AoSair apagaRequisicao([this] { QFile::remove(ArqReq()); });
    bool interromper = false;
    // An interrupted wait ends the operation; the manager's files, if they
    // come later, are swept away by the next request.
    if (!aguarda(ArqSTS(), interromper))
        return false;
    kv::ApagaArquivoTEF(ArqSTS());
    if (!aguarda(ArqResp(), interromper))
        return false;

    const QStringList linhas = leArquivo(ArqResp());
    const QString primeira = linhas.value(0);
    GravaLog(Name + QStringLiteral(" Resposta: ") + primeira);
    if (primeira.mid(18, 2) != QLatin1String("00")) {
        kv::ApagaArquivoTEF(ArqResp());
        m_owner->DoExibeMsg(opmOK, primeira.mid(24));
        return false;
    }
    kv::GravaLinhasTEF(tipo == Registro::Movimento ? m_ArqRespMovBkp : m_ArqRespBkp, linhas);
    kv::ApagaArquivoTEF(ArqSTS());
    kv::ApagaArquivoTEF(ArqResp());
    // A sale is confirmed only once the printer has its payment (see
    // ProcessarRespostaPagamento); a report has nothing to wait for.
    if (tipo == Registro::RelatorioL)
        CNF(QString(), QString(), QString());
    return true;
}

void TRURoTEFDBanese::CNF(const QString &, const QString &, const QString &, const QString &)
{
    UsoPasta uso(*this);
    TravarPastaTroca();
    gravaRegistro(RegistroConfirmacao);
    m_owner->Dormir(1000);
    // The manager may be gone: the confirmation is best effort.
    std::rename(QFile::encodeName(ArqTemp()).constData(), QFile::encodeName(ArqReq()).constData());
    m_owner->Dormir(2000);
    QFile::remove(ArqResp());
    m_owner->Dormir(2000);
    QFile::remove(ArqSTS());
}

void TRURoTEFDBanese::imprimirComprovante(const QStringList &linhas)
{
    QString backup;
    CopiarResposta(backup);
    ImprimirComprovanteOperador(linhas, PerguntaImpressora);
}

bool TRURoTEFDBanese::ProcessarRespostaPagamento(const QString &IndiceFPG_ECF, const kv::Decimal &Valor)
{
    OpcoesPagamento opcoes;
    opcoes.PerguntaFalha = PerguntaImpressora;
    if (!RegistrarPagamento(std::make_unique<TRURoTEFDRespBanese>(), IndiceFPG_ECF, Valor, opcoes))
        return false;
    // The manager does not hold a sale for long: once the printer has the
    // payment it is confirmed at once. Without the automatic payment the
    // sale is confirmed with the coupon, as any other card.
    if (m_owner->AutoEfetuarPagamento())
        ConfirmarPagamentosRegistrados();
    return true;
}

void TRURoTEFDBanese::CancelarTransacoesPendentesClass()
{
    // The manager knows no cancellation: a sale it already confirmed stays
    // charged.
    TRURoTEFDRespBanese leitura;
    CancelarComVendasMantidas(leitura, [](const TRURoTEFDResp &r) { return r.CNFEnviado(); },
                              QStringLiteral("já foi confirmada"));
}
