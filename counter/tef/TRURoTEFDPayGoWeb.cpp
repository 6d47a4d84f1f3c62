/*
 * Drives the PayGo Web library through TRURoTEFPGWebAPI instead of exchange files. Each operation
 * passes through FazerRequisicao, which builds the parameter list, starts the transaction and
 * seeds the response with header, sequence and document. ExecutarTransacao then runs it and always
 * loads the library's data into the response before the operation decides whether to process it.
 * Confirmations and reversals reach the library with the lot number and establishment of the
 * matching current or pending response. Inicializar copies the owner's settings into the binding
 * and settles transactions left in backup files before marking itself initialized.
 */
#include "counter/tef/TRURoTEFDPayGoWeb.h"

#include "counter/tef/RURoTEFPayGoWebComum.h"
#include "counter/tef/RotinasTEF.h"
#include "counter/tef/TRURoTEFD.h"
#include "platform/util/Texto.h"

#include <QFileInfo>

#include <algorithm>

using kv::tef::AoSair;
using kv::tef::CRLF;

namespace {

// Cents as the library takes them: the amount times 100, cut to an integer.
QString centavos(const kv::Decimal &Valor)
{
    // Example: 12.345 gives 1234.5 cents, cut to 1234.
    return QString::number((Valor * kv::Decimal(100)).round(2).toInt64(kv::Rounding::TowardZero));
}

} // namespace

// --- Back-end -------------------------------------------------------------------

TRURoTEFDPayGoWeb::TRURoTEFDPayGoWeb(TRURoTEFD *AOwner)
    : TRURoTEFDClass(AOwner)
    , m_api(std::make_unique<TRURoTEFPGWebAPI>())
{
    // The library's callbacks go to the owner, so logging, QR codes, the clock and sleeping follow
    // the component's own handlers.
    m_api->OnGravarLog = [this](const QString &linha) { GravaLog(linha); };
    m_api->OnAvaliarTransacaoPendente = [this](uint32_t &Status, const QString &, const QString &,
                                               const QString &ExtRef, const QString &, const QString &AuthSyst) {
        // The default follows ConfirmarTransacoesPendentes; the owner's handler gets Status by
        // reference and may replace it.
        Status = m_api->ConfirmarTransacoesPendentes ? PWCNF_CNF_MANU_AUT : PWCNF_REV_MANU_AUT;
        if (OnAvaliarTransacaoPendente)
            OnAvaliarTransacaoPendente(
                Status, QStringLiteral("Transação Pendente.\r\n%1\r\nNSU: %2").arg(AuthSyst, ExtRef), Resp());
    };
    m_api->OnExibeQRCode = [this](const QString &Dados) { m_owner->DoExibeQRCode(Dados); };
    m_api->Agora = [this] { return m_owner->Agora(); };
    m_api->Dorme = [this](int ms) { m_owner->Dormir(ms); };
    // No exchange files and no executable: every path is emptied.
    SetArqReq({});
    SetArqResp({});
    SetArqSTS({});
    SetArqTemp({});
    SetGPExeName({});
    SetTipo(gpPayGoWeb);
    Name = QStringLiteral("PayGoWeb");
    SetResp(std::make_unique<TRURoTEFDRespPayGoWeb>());
}

TRURoTEFDPayGoWeb::~TRURoTEFDPayGoWeb()
{
    // The library's log goes to this object, which is going.
    m_api->OnGravarLog = nullptr;
    m_api.reset();
}

void TRURoTEFDPayGoWeb::Inicializar()
{
    if (Inicializado())
        return;
    // The identification and settings reach the binding before it is marked initialized and before
    // pending transactions are settled.
    m_api->SetSoftwareHouse(m_owner->Identificacao.SoftwareHouse);
    m_api->SetNomeAplicacao(m_owner->Identificacao.NomeAplicacao);
    m_api->SetVersaoAplicacao(m_owner->Identificacao.VersaoAplicacao);
    m_api->SuportaDesconto = m_owner->SuportaDesconto;
    m_api->SuportaSaque = m_owner->SuportaSaque;
    m_api->ImprimirViaClienteReduzida = m_owner->ImprimirViaClienteReduzida;
    m_api->SetInicializada(true);
    GravaLog(Name + QStringLiteral(" Inicializado ") + Name);
    // Runs before MarcaInicializado, so the back-end counts as initialized only after the pending
    // transactions are settled.
    VerificarTransacoesPendentesClass(true);
    MarcaInicializado(true);
}

void TRURoTEFDPayGoWeb::DesInicializar()
{
    m_api->SetInicializada(false);
    TRURoTEFDClass::DesInicializar();
}

void TRURoTEFDPayGoWeb::AtivarGP()
{
    throw ERURoTEFDErro(QStringLiteral("AtivarGP não se aplica a ") + Name);
}

void TRURoTEFDPayGoWeb::FazerRequisicao(uint16_t Operacao, const QString &Header, const TRURoTEFParametros *Parametros,
                                        int Moeda, const QString &DocumentoVinculado, const kv::Decimal &Valor)
{
    GravaLog(QStringLiteral("FazerRequisicao: Oper:") + PWOPERToString(static_cast<uint8_t>(Operacao)) +
             QStringLiteral(", Header:") + Header + QStringLiteral(", Valor:") + Valor.toString() +
             QStringLiteral(", Documento:") + DocumentoVinculado);
    // With several cards in one sale, earlier payments are confirmed before a new payment starts.
    if (TransacaoEPagamento(Header) && m_owner->MultiplosCartoes())
        ConfirmarTransacoesAnteriores();
    Req()->SetHeader(Header);
    Req()->SetDocumentoVinculado(DocumentoVinculado);
    Req()->SetValorTotal(Valor);

    TRURoTEFParametros lista;
    // Amount fields go only with a positive amount: exponent 2, the total in cents (25.90 becomes
    // "2590") and the ISO 4217 code of the currency.
    if (Valor > kv::Decimal()) {
        lista.SetValueInfo(PWINFO_CURREXP, QStringLiteral("2"));
        lista.SetValueInfo(PWINFO_TOTAMNT, centavos(Valor));
        lista.SetValueInfo(PWINFO_CURRENCY, QString::number(MoedaToISO4217(static_cast<uint8_t>(Moeda))));
    }
    if (!DocumentoVinculado.isEmpty())
        lista.SetValueInfo(PWINFO_FISCALREF, kv::aparar(DocumentoVinculado));
    TRURoTEFParametros completa = lista;
    if (Parametros)
        for (const QString &linha : Parametros->Linhas()) {
            // Kept in the caller's order, after the amount and the document.
            const qsizetype igual = linha.indexOf(u'=');
            bool ok = false;
            // A line without '=' past its first character, or with a non-numeric or negative id,
            // is skipped.
            const int id = igual > 0 ? linha.left(igual).toInt(&ok) : -1;
            if (ok && id >= 0)
                completa.SetValueInfo(id, linha.mid(igual + 1));
        }
    m_api->IniciarTransacao(static_cast<uint8_t>(Operacao), &completa);

    // The response is cleared only after the transaction has started, so callers passing the
    // response's own fields must copy them first, as CNC does.
    Resp()->Clear();
    ++IDSeq;
    // Without a document, 899-102 takes the freshly incremented sequence number.
    const QString documento = DocumentoVinculado.isEmpty() ? QString::number(IDSeq) : DocumentoVinculado;
    TRURoInformacao info;
    info.SetAsString(Header);
    Resp()->Conteudo.GravaInformacao(899, 100, info);
    Resp()->Conteudo.GravaInformacao(899, 101, QString::number(IDSeq));
    info.SetAsString(documento);
    Resp()->Conteudo.GravaInformacao(899, 102, info);
    Resp()->TipoGP = Tipo();
}

bool TRURoTEFDPayGoWeb::ExecutarTransacao()
{
    // The guard loads the transaction data when the method returns, whether the library reports
    // success or not, so a failed operation still leaves its details in the response.
    AoSair carrega([this] { CarregarDadosDaTransacao(); });
    return m_api->ExecutarTransacao();
}

void TRURoTEFDPayGoWeb::CarregarDadosDaTransacao()
{
    TRURoTEFParametros *dados = m_api->DadosDaTransacao();
    // Data already held by the binding is used; otherwise it is fetched from the library.
    if (dados->Linhas().isEmpty())
        m_api->ObterDadosDaTransacao();
    for (const QString &linha : dados->Linhas()) {
        const qsizetype igual = linha.indexOf(u'=');
        // Each line is "id=value"; lines without a numeric id and lines with an empty value are
        // skipped, and every field lands at sequence 0.
        if (igual <= 0)
            continue;
        bool ok = false;
        const int id = linha.left(igual).toInt(&ok);
        if (!ok || id < 0)
            continue;
        const QString valor = linha.mid(igual + 1);
        if (!valor.isEmpty())
            Resp()->Conteudo.GravaInformacao(id, 0, valor);
    }
    // Set before ConteudoToProperty so the customer copy is chosen in the configured form.
    Resp()->ViaClienteReduzida = m_owner->ImprimirViaClienteReduzida;
    Resp()->ConteudoToProperty();
}

void TRURoTEFDPayGoWeb::ATV()
{
    FazerRequisicao(OperacaoATV, QStringLiteral("ATV"));
    if (ExecutarTransacao())
        ProcessarResposta();
}

bool TRURoTEFDPayGoWeb::ADM()
{
    FazerRequisicao(OperacaoADM, QStringLiteral("ADM"));
    const bool ok = ExecutarTransacao();
    if (ok)
        ProcessarResposta();
    return ok;
}

bool TRURoTEFDPayGoWeb::PRE(const kv::Decimal &ValorInformado, const QString &DocumentoVinculado, int Moeda)
{
    // Rounded to cents first, so the amount sent and the amount reported are the same.
    const kv::Decimal Valor = kv::tef::ArredondaCentavos(ValorInformado);
    FazerRequisicao(OperacaoPRE, QStringLiteral("PRE"), nullptr, Moeda, DocumentoVinculado, Valor);
    const bool ok = ExecutarTransacao();
    if (ok)
        ProcessarResposta();
    return ok;
}

bool TRURoTEFDPayGoWeb::CRT(const kv::Decimal &ValorInformado, const QString &IndiceFPG_ECF,
                            const QString &DocumentoVinculado, int Moeda)
{
    const kv::Decimal Valor = kv::tef::ArredondaCentavos(ValorInformado);
    // A zero amount skips the payment check and sends no amount fields.
    if (!Valor.isZero())
        VerificarTransacaoPagamento(Valor);
    FazerRequisicao(OperacaoCRT, QStringLiteral("CRT"), nullptr, Moeda, DocumentoVinculado, Valor);
    if (ExecutarTransacao())
        return ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
    return false;
}

bool TRURoTEFDPayGoWeb::CHQ(const kv::Decimal &ValorInformado, const QString &IndiceFPG_ECF,
                            const QString &DocumentoVinculado, const QString &, QChar, const QString &,
                            const QDate &, const QString &, const QString &, const QString &, const QString &,
                            const QString &, const QString &, const QString &, const QString &)
{
    const kv::Decimal Valor = kv::tef::ArredondaCentavos(ValorInformado);
    if (!Valor.isZero())
        VerificarTransacaoPagamento(Valor);
    // Only amount and document are passed; the cheque arguments are ignored and the currency is 0.
    FazerRequisicao(OperacaoCHQ, QStringLiteral("CHQ"), nullptr, 0, DocumentoVinculado, Valor);
    if (ExecutarTransacao())
        return ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
    return false;
}

bool TRURoTEFDPayGoWeb::CNC()
{
    return CNC(Resp()->Rede, Resp()->NSU, Resp()->DataHoraTransacaoLocal, Resp()->ValorTotal,
               Resp()->CodigoAutorizacaoTransacao);
}

bool TRURoTEFDPayGoWeb::CNC(const QString &Rede, const QString &NSU, const QDateTime &DataHoraTransacao,
                            const kv::Decimal &Valor, const QString &CodigoAutorizacaoTransacao)
{
    // The arguments may be the response's own fields, which the request
    // clears.
    const QString rede = Rede, nsu = NSU, autorizacao = CodigoAutorizacaoTransacao;
    const QDateTime dataHora = DataHoraTransacao;
    const kv::Decimal valor = Valor;

    TRURoTEFParametros lista;
    lista.SetValueInfo(PWINFO_AUTHSYST, rede);
    lista.SetValueInfo(PWINFO_TRNORIGNSU, nsu);
    // The original date and time go as ddMMyy and hhmmss; the authorization code fills both
    // authorization fields.
    lista.SetValueInfo(PWINFO_TRNORIGDATE, dataHora.toString(QStringLiteral("ddMMyy")));
    lista.SetValueInfo(PWINFO_TRNORIGTIME, dataHora.toString(QStringLiteral("hhmmss")));
    lista.SetValueInfo(PWINFO_TRNORIGAMNT, centavos(valor));
    if (!autorizacao.isEmpty()) {
        lista.SetValueInfo(PWINFO_TRNORIGAUTH, autorizacao);
        lista.SetValueInfo(PWINFO_TRNORIGAUTHCODE, autorizacao);
    }
    TRURoTEFDResp *r = Resp();
    // Only when the arguments describe the current response are its local reference, request
    // number and stored card type, merchant and financing fields added; blank stored values are
    // left out.
    if (r->Rede == rede && r->NSU == nsu && r->ValorTotal == valor && r->DataHoraTransacaoLocal == dataHora) {
        lista.SetValueInfo(PWINFO_TRNORIGLOCREF, r->Finalizacao);
        lista.SetValueInfo(PWINFO_TRNORIGREQNUM, QString::number(r->NumeroLoteTransacao));
        for (const uint16_t id : {PWINFO_CARDTYPE, PWINFO_VIRTMERCH, PWINFO_AUTMERCHID, PWINFO_FINTYPE}) {
            const QString guardado = r->Conteudo.LeInformacao(id)->AsRaw();
            if (!kv::aparar(guardado).isEmpty())
                lista.SetValueInfo(id, guardado);
        }
    }
    // A cancellation links no document, so 899-102 gets the sequence number.
    FazerRequisicao(OperacaoCNC, QStringLiteral("CNC"), &lista, 0, {}, valor);
    const bool ok = ExecutarTransacao();
    if (ok)
        ProcessarResposta();
    return ok;
}

const TRURoTEFDResp *TRURoTEFDPayGoWeb::respostaDe(const QString &Rede, const QString &NSU,
                                                   const QString &Finalizacao)
{
    // A response matches on network, NSU and finalization together.
    const auto eh = [&](const TRURoTEFDResp *r) {
        return r->Rede == Rede && r->NSU == NSU && r->Finalizacao == Finalizacao;
    };
    if (eh(Resp()))
        return Resp();
    TRURoTEFDRespostasPendentes *pendentes = m_owner->RespostasPendentes();
    for (int i = 0; i < pendentes->Count(); ++i) {
        const TRURoTEFDResp *r = pendentes->Resposta(i);
        // Only pending responses of this back-end's type are considered.
        if (r && r->TipoGP == gpPayGoWeb && eh(r))
            return r;
    }
    // With no match, the current response supplies the lot number and establishment.
    return Resp();
}

void TRURoTEFDPayGoWeb::confirma(uint32_t Status, const QString &Rede, const QString &NSU, const QString &Finalizacao)
{
    const TRURoTEFDResp *r = respostaDe(Rede, NSU, Finalizacao);
    m_api->ConfirmarTransacao(Status, QString::number(r->NumeroLoteTransacao), Finalizacao, NSU, r->Estabelecimento,
                              Rede);
}

void TRURoTEFDPayGoWeb::CNF()
{
    // A response that needs no confirmation sends nothing.
    if (Resp()->ExigeConfirmacao)
        TRURoTEFDClass::CNF();
}

void TRURoTEFDPayGoWeb::CNF(const QString &Rede, const QString &NSU, const QString &Finalizacao, const QString &)
{
    // Confirmation by the automation; the NCN below sends a fiscal reversal instead.
    confirma(PWCNF_CNF_AUTO, Rede, NSU, Finalizacao);
}

void TRURoTEFDPayGoWeb::NCN()
{
    if (Resp()->ExigeConfirmacao)
        TRURoTEFDClass::NCN();
}

void TRURoTEFDPayGoWeb::NCN(const QString &Rede, const QString &NSU, const QString &Finalizacao, const kv::Decimal &,
                            const QString &)
{
    confirma(PWCNF_REV_FISC_AUT, Rede, NSU, Finalizacao);
}

bool TRURoTEFDPayGoWeb::CDP(const QString &EntidadeCliente, QString &Resposta)
{
    Resposta.clear();
    int prompt = 0;
    // F maps to prompt 7, X to 3, J to 13; other text is read as a number, and text that is no
    // number becomes 0, which is unsupported and throws.
    if (EntidadeCliente == QLatin1String("F"))
        prompt = 7;
    else if (EntidadeCliente == QLatin1String("X"))
        prompt = 3;
    else if (EntidadeCliente == QLatin1String("J"))
        prompt = 13;
    else
        prompt = EntidadeCliente.toInt();
    int minimo = 0, maximo = 0;
    // Each prompt has its accepted length, e.g. 7 and 8 take exactly 11 characters, 9 and 10 from
    // 5 to 11.
    switch (prompt) {
    case 1:
    case 2: minimo = maximo = 2; break;
    case 3:
    case 4: minimo = 8; maximo = 9; break;
    case 5:
    case 6: minimo = 10; maximo = 11; break;
    case 7:
    case 8: minimo = maximo = 11; break;
    case 9:
    case 10: minimo = 5; maximo = 11; break;
    case 11: minimo = maximo = 4; break;
    case 12: minimo = 3; maximo = 5; break;
    case 13:
    case 14: minimo = maximo = 14; break;
    default:
        throw ERURoTEFDErro(QStringLiteral("Captura Tipo: %1 não suportada por: %2")
                                .arg(EntidadeCliente, QStringLiteral("TRURoTEFDPayGoWeb")));
    }
    Resposta = m_api->ObterDadoPinPad(static_cast<uint16_t>(prompt), static_cast<uint8_t>(minimo),
                                      static_cast<uint8_t>(maximo), 30);
    // An empty answer counts as failure.
    return !Resposta.isEmpty();
}

void TRURoTEFDPayGoWeb::ExibirMensagemPinPad(const QString &Mensagem)
{
    m_api->ExibirMensagemPinPad(Mensagem);
}

// --- Pending transactions at start -------------------------------------------------

void TRURoTEFDPayGoWeb::VerificarTransacoesPendentesClass(bool)
{
    // The owner's pending list is emptied; the settled responses are collected here instead.
    m_owner->RespostasPendentes()->Clear();
    TRURoTEFDRespostasPendentes confirmadas, canceladas;
    QString nsusConfirmadas, nsusCanceladas;

    QStringList arquivos = ArquivosBackup();
    // Files that still need a decision come first.
    qsizetype i = 0, ultimo = arquivos.size() - 1;
    // Partitions from the end: a file whose header is CNC or ADM, whose confirmation was not sent,
    // or that could not be read moves to the front. Example: [A, B, C] with only C needing a
    // decision becomes [C, A, B] and the scan goes on with B.
    while (ultimo > i) {
        bool decidir = true;
        try {
            Resp()->LeArquivo(arquivos.at(ultimo));
            decidir = Resp()->Header == QLatin1String("CNC") || Resp()->Header == QLatin1String("ADM") ||
                      !Resp()->CNFEnviado();
        } catch (const ERURoTEFArquivo &) {
            // Gone meanwhile: skipped below.
        }
        if (decidir) {
            arquivos.move(ultimo, i);
            ++i;
        } else {
            --ultimo;
        }
    }

    while (!arquivos.isEmpty()) {
        const QString arquivo = arquivos.first();
        // A file gone since the partition is dropped.
        if (!QFileInfo::exists(arquivo)) {
            arquivos.removeFirst();
            continue;
        }
        Resp()->LeArquivo(arquivo);
        // Only responses that require confirmation are settled; the file is deleted either way.
        if (Resp()->ExigeConfirmacao) {
            // Default: confirm when ConfirmarTransacoesPendentes is set, otherwise reverse; the
            // owner's handler may change it.
            uint32_t status = m_api->ConfirmarTransacoesPendentes ? PWCNF_CNF_MANU_AUT : PWCNF_REV_PWR_AUT;
            if (OnAvaliarTransacaoPendente) {
                const TRURoTEFDResp *r = Resp();
                const QString mensagem =
                    QStringLiteral("Transação Pendente.\r\n%1\r\nR$ %2\r\n%3\r\nNSU: %4 - Autorização: %5")
                        .arg(r->DataHoraTransacaoLocal.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                             r->ValorTotal.format(u"#,##0.00"), r->Rede, r->NSU, r->CodigoAutorizacaoTransacao);
                OnAvaliarTransacaoPendente(status, mensagem, Resp());
            }
            bool confirmar = status == PWCNF_CNF_AUTO || status == PWCNF_CNF_MANU_AUT;
            // A copy is kept because Resp() is overwritten by the next file and by CNC.
            auto copia = std::make_unique<TRURoTEFDRespPayGoWeb>();
            copia->Assign(*Resp());
            // Without a sent confirmation, the chosen status goes straight to the library; when
            // one was sent and reversal is chosen, the payment is cancelled with the response's
            // fields.
            if (confirmar || !copia->CNFEnviado()) {
                if (!copia->CNFEnviado())
                    m_api->ConfirmarTransacao(status, QString::number(copia->NumeroLoteTransacao), copia->Finalizacao,
                                              copia->NSU, copia->Estabelecimento, copia->Rede);
            } else if (!CNC()) {
                // The cancellation failed: the payment stands.
                confirmar = true;
            }
            // Blank NSUs stay out of the message, but the response is still counted.
            QString &nsus = confirmar ? nsusConfirmadas : nsusCanceladas;
            if (!kv::aparar(copia->NSU).isEmpty())
                nsus += copia->NSU + CRLF;
            (confirmar ? confirmadas : canceladas).Add(std::move(copia));
        }
        kv::ApagaArquivoTEF(arquivo);
        arquivos.removeFirst();
    }

    // The owner's handler receives the list instead of the message; the message is shown only when
    // at least one NSU was collected.
    if (confirmadas.Count() > 0) {
        if (m_owner->OnDepoisConfirmarTransacoes)
            m_owner->OnDepoisConfirmarTransacoes(&confirmadas);
        else if (!nsusConfirmadas.isEmpty())
            m_owner->DoExibeMsg(opmOK, QStringLiteral("Transação TEF Confirmada.\r\nFavor reimprimir último "
                                                      "Comprovante.\r\n%1")
                                           .arg(nsusConfirmadas));
    }
    if (canceladas.Count() > 0) {
        if (m_owner->OnDepoisCancelarTransacoes)
            m_owner->OnDepoisCancelarTransacoes(&canceladas);
        else if (!nsusCanceladas.isEmpty())
            m_owner->DoExibeMsg(opmOK, QStringLiteral("Transação TEF Cancelada.\r\n%1").arg(nsusCanceladas));
    }
}
