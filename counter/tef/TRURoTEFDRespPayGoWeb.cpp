/*
 * Decodes a PayGo Web response, one line per information identifier, into the response's
 * properties. ConteudoToProperty first resets the flags and fees it accumulates. It then switches
 * over every sequence-0 line, passing the rest to ProcessarLinhaAdicional. After the pass it
 * combines the cancellation date and time, chooses the card number and the receipt copies, and
 * builds the instalment plan. Last it settles confirmation, success and the operator message.
 * Field 53 also looks up the network in the PayGo table to fill the acquirer's fiscal data.
 */
#include "counter/tef/TRURoTEFDRespPayGoWeb.h"

#include "counter/tef/RURoTEFPayGoWebComum.h"
#include "counter/tef/RotinasTEF.h"
#include "counter/tef/TRURoTEFPayGoRedes.h"
#include "platform/util/Texto.h"

#include <algorithm>

using kv::tef::linhasDe;

namespace {

// A receipt text that holds nothing but blanks is no receipt.
QStringList imagemDe(const QString &texto)
{
    // With this rule, a blank receipt text counts as no receipt, so the fallback texts below get
    // their turn.
    return kv::aparar(texto).isEmpty() ? QStringList() : linhasDe(texto);
}

} // namespace

void TRURoTEFDRespPayGoWeb::ConteudoToProperty()
{
    ImagemComprovante1aVia.clear();
    ImagemComprovante2aVia.clear();
    Debito = Credito = Digitado = false;
    TaxaServico = {};
    DataHoraTransacaoCancelada = {};
    QDate dataCancelada;
    QTime horaCancelada;

    const QStringList linhas = Conteudo.StringList();
    for (const QString &texto : linhas) {
        TRURoTEFLinha linha;
        linha.SetLinha(texto);
        TRURoInformacao *info = linha.Informacao();
        // Any line with a sequence other than 0 is not one of the fields decoded here.
        if (linha.Sequencia() != 0) {
            ProcessarLinhaAdicional(&linha);
            continue;
        }
        switch (linha.Identificacao()) {
        case 17: SerialPOS = info->AsString(); break;
        case 37: ValorTotal = info->AsValor(); break;
        case 38: Moeda = ISO4217ToMoeda(static_cast<uint16_t>(info->AsInteger())); break;
        case 40: DocumentoVinculado = info->AsString(); break;
        case 41: {
            const int v = info->AsInteger();
            Credito = v == 1;
            Debito = v == 2;
            // Only the values 1, 2 and 4 set a card kind; any other value leaves all three false.
            Voucher = v == 4;
            break;
        }
        case 42: Instituicao = info->AsString(); break;
        case 49: DataHoraTransacaoLocal = info->AsTimeStampSQL(); break;
        case 50:
            NumeroLoteTransacao = info->AsInt64();
            NSU_TEF = info->AsString();
            break;
        case 53: {
            Rede = info->AsString();
            const QString nome = kv::aparar(Rede);
            if (nome.isEmpty())
                break;
            TRURoTEFPayGoRede *rede = nullptr;
            try {
                rede = kv::TabelaRedesPayGo().BuscarPorNome(nome);
            } catch (const ERURoTEFErro &) {
                // An unreadable table leaves the acquirer's facts out of this
                // response, as for the file-exchange PayGo; the table is
                // tried again at the next lookup.
            }
            if (rede) {
                // The brand is filled from the table only if field 75 has not filled it already.
                // Field 196 overwrites it in any case.
                if (NFCeSAT.Bandeira.isEmpty())
                    NFCeSAT.Bandeira = rede->NomePayGo_Web;
                NFCeSAT.CNPJCredenciadora = rede->CNPJ;
                // The SAT code is zero-padded to three digits, so 5 becomes "005".
                NFCeSAT.CodCredenciadora = QStringLiteral("%1").arg(rede->Cod_SATCFe, 3, 10, QLatin1Char('0'));
            }
            break;
        }
        case 54: Estabelecimento = info->AsString(); break;
        case 59:
            switch (info->AsInteger()) {
            case 2: ParceladoPor = parcADM; TipoOperacao = opParcelado; break;
            case 4: ParceladoPor = parcLoja; TipoOperacao = opParcelado; break;
            case 8: ParceladoPor = parcNenhum; TipoOperacao = opPreDatado; break;
            case 16: ParceladoPor = parcNenhum; TipoOperacao = opOutras; break;
            // Any mode other than 2, 4, 8 or 16 is treated as a cash sale with no instalments.
            default: ParceladoPor = parcNenhum; TipoOperacao = opAVista; break;
            }
            break;
        case 61: DataPreDatado = info->AsData(); break;
        case 67: ExigeConfirmacao = kv::aparar(info->AsString()) == QLatin1String("1"); break;
        case 68: Finalizacao = info->AsString(); break;
        case 69:
            NSU = info->AsString();
            InformacaoAdicional1 = NSU;
            NFCeSAT.Autorizacao = NSU;
            break;
        case 70: CodigoAutorizacaoTransacao = info->AsString(); break;
        case 72: DataHoraTransacaoHost = info->AsTimeStampSQL(); break;
        case 73: Desconto = info->AsValor(); break;
        case 74: Saque = info->AsValor(); break;
        case 75:
            CodigoBandeiraPadrao = info->AsString();
            if (NFCeSAT.Bandeira.isEmpty())
                NFCeSAT.Bandeira = CodigoBandeiraPadrao;
            break;
        case 77:
        // Both fee fields are summed, which is why TaxaServico is reset before the loop.
        case 78: TaxaServico = TaxaServico + info->AsValor(); break;
        case 87: dataCancelada = info->AsData(); break;
        case 88: NSUTransacaoCancelada = info->AsString(); break;
        case 96: ValorOriginal = info->AsValor(); break;
        case 115: horaCancelada = info->AsHora(); break;
        case 192: {
            const int modo = info->AsInteger();
            Digitado = modo == 1 || modo == 256;
            break;
        }
        case 194: NFCeSAT.DataExpiracao = info->AsString(); break;
        case 196:
            NomeAdministradora = info->AsString();
            NFCeSAT.Bandeira = NomeAdministradora;
            break;
        case 7992: NFCeSAT.DonoCartao = info->AsString(); break;
        case 8055: QRCode = info->AsString(); break;
        case 48910: DataHoraTransacaoComprovante = info->AsTimeStampSQL(); break;
        default: ProcessarLinhaAdicional(&linha); break;
        }
    }
    if (dataCancelada.isValid())
        DataHoraTransacaoCancelada = QDateTime(dataCancelada, horaCancelada.isValid() ? horaCancelada : QTime(0, 0));

    const auto texto = [this](int id) { return Conteudo.LeInformacao(id)->AsString(); };
    const auto bruto = [this](int id) { return Conteudo.LeInformacao(id)->AsRaw(); };

    // The card number is taken from the first non-empty of fields 193, 8002 and 200.
    SetNumeroCartao(bruto(193));
    if (NumeroCartao().isEmpty())
        SetNumeroCartao(bruto(8002));
    if (NumeroCartao().isEmpty())
        SetNumeroCartao(bruto(200));

    QString vias = kv::aparar(bruto(244));
    // When no copy count is given, both copies are produced. For example, "1" gives only the
    // client copy, unless a store-specific text (83) exists, which forces the store copy too.
    if (vias.isEmpty())
        vias = QStringLiteral("3");
    const QString loja = texto(83);
    const bool viaCliente = vias == QLatin1String("1") || vias == QLatin1String("3");
    const bool viaLoja = vias == QLatin1String("2") || vias == QLatin1String("3") || !kv::aparar(loja).isEmpty();
    const QString completo = texto(82);
    if (viaLoja)
        ImagemComprovante2aVia = imagemDe(kv::aparar(loja).isEmpty() ? completo : loja);
    if (viaCliente) {
        const QString reduzida = texto(85), inteira = texto(84);
        // The preferred client text (reduced or full) falls back to the other one, and then to the
        // complete receipt (82).
        QString cliente = ViaClienteReduzida ? reduzida : inteira;
        if (kv::aparar(cliente).isEmpty())
            cliente = ViaClienteReduzida ? inteira : reduzida;
        ImagemComprovante1aVia = imagemDe(kv::aparar(cliente).isEmpty() ? completo : cliente);
    }
    QtdLinhasComprovante =
        static_cast<int>(std::max(ImagemComprovante1aVia.size(), ImagemComprovante2aVia.size()));

    Parcelas.clear();
    QtdParcelas = Conteudo.LeInformacao(60)->AsInteger();
    if (QtdParcelas >= 1) {
        QDate vencimento = Conteudo.LeInformacao(61)->AsData();
        if (!vencimento.isValid())
            vencimento = DataHoraTransacaoLocal.date().addDays(30);
        kv::Decimal regular = Conteudo.LeInformacao(80)->AsValor();
        // When no regular value is given, the total is split evenly with half-even rounding to
        // cents. The first instalment (79) defaults to that regular value.
        if (regular.isZero())
            regular = ValorTotal.divide(kv::Decimal(QtdParcelas), 2, kv::Rounding::HalfEven);
        kv::Decimal primeira = Conteudo.LeInformacao(79)->AsValor();
        if (primeira.isZero())
            primeira = regular;
        kv::Decimal saldo = ValorTotal;
        for (int i = 1; i <= QtdParcelas; ++i) {
            TRURoTEFRespParcela p;
            p.Vencimento = vencimento;
            // The last instalment gets what remains. For example, 100.00 in 3 with no 79/80 gives
            // 33.33, 33.33 and 33.34, falling due every 30 days from field 61, or from the local
            // date plus 30 days.
            p.Valor = i == QtdParcelas ? saldo : i == 1 ? primeira : regular;
            p.NSUParcela = NSU;
            Parcelas.push_back(p);
            vencimento = vencimento.addDays(30);
            saldo -= p.Valor;
        }
    }

    if (TipoOperacao != opPreDatado)
        DataPreDatado = QDate();
    // A QR code also requires confirmation, even when field 67 did not ask for it.
    ExigeConfirmacao = ExigeConfirmacao || !QRCode.isEmpty();
    Sucesso = Conteudo.LeInformacao(PWINFO_RET)->AsInteger() == 0;
    if (Sucesso) {
        TextoEspecialOperador = texto(PWINFO_RESULTMSG);
    } else {
        const QString cancelamento = texto(PWINFO_CNCDSPMSG);
        // On failure the cancellation message is preferred, and the result message is used only
        // when it is blank.
        TextoEspecialOperador = kv::aparar(cancelamento).isEmpty() ? texto(PWINFO_RESULTMSG) : cancelamento;
    }
    // For this institution and network pair, the NSU serves as the authorization code when none
    // was sent.
    if (CodigoAutorizacaoTransacao.isEmpty() && Instituicao.toUpper() == QLatin1String("BANRICOMPRAS") &&
        Rede.toUpper() == QLatin1String("VERO"))
        CodigoAutorizacaoTransacao = NSU;
    if (kv::aparar(TextoEspecialOperador).isEmpty())
        TextoEspecialOperador = QStringLiteral("TRANSACAO FINALIZADA");
    else if (TextoEspecialOperador.startsWith(u'\r'))
        TextoEspecialOperador.remove(0, 1);
}

