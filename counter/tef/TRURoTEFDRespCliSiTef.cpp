/*
 * Decodes a SiTef client-library response, whose lines are keyed by SiTef field type and sequence,
 * into the response's properties. ConteudoToProperty makes a single pass over the lines that are
 * present when it starts. It resets the totals, receipt images and card-kind flags, then builds
 * the total from fields 130, 146 and 4029. It delegates bank-correspondent items to
 * itemCorrespondente. After the pass it derives the receipt size, the need for confirmation and
 * success, and then builds the instalment plan in parcelas, which reads ValorTotal and QtdParcelas
 * as the pass left them.
 */
#include "counter/tef/TRURoTEFDRespCliSiTef.h"

#include "core/RotinasNumero.h"
#include "counter/tef/RotinasTEF.h"
#include "platform/util/Texto.h"

#include <QRegularExpression>

#include <algorithm>

using kv::tef::linhasDe;

namespace {

QDateTime comoDataHora(const QDate &d)
{
    // A missing or bad date yields a null QDateTime rather than midnight of an invalid day.
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

} // namespace

void TRURoTEFDRespCliSiTef::ConteudoToProperty()
{
    // These are reset because the pass only sets them from lines that are present; ValorTotal is
    // accumulated below, so a second decode would otherwise add to the first one's total.
    ValorTotal = {};
    ImagemComprovante1aVia.clear();
    ImagemComprovante2aVia.clear();
    Debito = Credito = Voucher = Digitado = false;

    // The lines present now, each decoded once; its current value is read,
    // so a 899-103 emptied by field 146 adds nothing afterwards.
    const QStringList chaves = [this] {
        QStringList c;
        for (const QString &l : Conteudo.StringList()) {
            TRURoTEFLinha linha;
            linha.SetLinha(l);
            c.append(linha.Chave());
        }
        return c;
    }();
    for (const QString &chave : chaves) {
        // The line is looked up again by key because an earlier case can rewrite content, as field
        // 146 does with 899-103.
        const int indice = Conteudo.AchaLinha(chave);
        if (indice < 0)
            continue;
        TRURoTEFLinha atual;
        atual.SetLinha(Conteudo.StringList().at(indice));
        TRURoTEFLinha *linha = &atual;
        TRURoInformacao *info = linha->Informacao();
        switch (linha->Identificacao()) {
        case 29: Digitado = info->AsString() == QLatin1String("True"); break;
        case 100: {
            const QString texto = info->AsString();
            ModalidadePagto = texto;
            Finalizacao = texto;
            // The first two characters give the card kind and the next two give the plan. For
            // example, "0203" sets Credito, ParceladoPor = parcADM and TipoOperacao = opParcelado.
            // For n of 0 or 1, ParceladoPor keeps whatever value it had before.
            switch (TRURoInformacao(texto.left(2)).AsInteger()) {
            case 1: Debito = true; break;
            case 2: Credito = true; break;
            case 3: Voucher = true; break;
            default: break;
            }
            const int n = TRURoInformacao(texto.mid(2, 2)).AsInteger();
            if (n == 2)
                ParceladoPor = parcLoja;
            else if (n == 3)
                ParceladoPor = parcADM;
            TipoOperacao = n == 0 ? opAVista : n == 1 ? opPreDatado : (n == 2 || n == 3) ? opParcelado : opOutras;
            break;
        }
        case 101: ModalidadePagtoExtenso = info->AsString(); break;
        case 102: ModalidadePagtoDescrita = info->AsString(); break;
        case 105:
            DataHoraTransacaoComprovante = info->AsTimeStampSQL();
            DataHoraTransacaoHost = DataHoraTransacaoComprovante;
            DataHoraTransacaoLocal = DataHoraTransacaoComprovante;
            break;
        case 106: CodigoCarteiraDigital = info->AsString(); break;
        case 107: NomeCarteiraDigital = info->AsString(); break;
        case 120: Autenticacao = info->AsString(); break;
        case 121: ImagemComprovante1aVia = linhasDe(info->AsString()); break;
        case 122: ImagemComprovante2aVia = linhasDe(info->AsString()); break;
        case 123: TipoTransacao = info->AsInteger(); break;
        case 130:
            Saque = info->AsValor();
            // A withdrawal is added to the total, and a discount (4029) is subtracted, so
            // ValorTotal ends up as the approved amount for ValorPagamento to split.
            ValorTotal = ValorTotal + Saque;
            break;
        case 131: Instituicao = info->AsString(); break;
        case 132: CodigoBandeiraPadrao = info->AsString(); break;
        case 133: NSU_TEF = info->AsString(); break;
        case 134: NSU = info->AsString(); break;
        case 135: CodigoAutorizacaoTransacao = info->AsString(); break;
        case 136: BIN = info->AsString(); break;
        case 139: ValorEntradaCDC = info->AsValor(); break;
        case 140: DataEntradaCDC = info->AsData(); break;
        case 146:
            ValorOriginal = info->AsValor();
            // The original value becomes the total only while nothing has been added to or taken
            // from it yet; 899-103 is then zeroed.
            if (ValorTotal.isZero()) {
                ValorTotal = ValorOriginal;
                Conteudo.GravaInformacao(899, 103, QStringLiteral("0"));
            }
            break;
        case 156: Rede = info->AsString(); break;
        case 157: Estabelecimento = info->AsString(); break;
        case 158: CodigoRedeAutorizada = info->AsString(); break;
        case 161: IdPagamento = StrToInt(info->AsString()); break;
        case 501: TipoPessoa = info->AsInteger() == 0 ? QLatin1Char('J') : QLatin1Char('F'); break;
        case 502: DocumentoPessoa = info->AsString(); break;
        case 504: TaxaServico = info->AsValor(); break;
        case 505:
        // Fields 505 and 511 both set the count, so the later of the two lines wins.
        case 511: QtdParcelas = info->AsInteger(); break;
        case 506: DataPreDatado = info->AsData(); break;
        case 515: DataHoraTransacaoCancelada = comoDataHora(info->AsData()); break;
        case 516: NSUTransacaoCancelada = info->AsString(); break;
        case 527: DataVencimento = info->AsData(); break;
        case 584: QRCode = info->AsString(); break;
        case 589: CodigoOperadoraCelular = info->AsString(); break;
        case 590: NomeOperadoraCelular = info->AsString(); break;
        case 591: ValorRecargaCelular = info->AsValor(); break;
        case 592: NumeroRecargaCelular = info->AsString(); break;
        case 607: itemCorrespondente(info->AsInteger()); break;
        case 609: CorrespBancarios.TotalTitulos = info->AsValor(); break;
        case 610: CorrespBancarios.TotalTitulosNaoPago = info->AsValor(); break;
        case 613:
            CMC7 = info->AsString();
            // Characters 21 to 26 of the CMC7 line are taken as the cheque number; a shorter line
            // gives a shorter or empty number.
            Cheque = CMC7.mid(20, 6);
            break;
        case 626: Banco = info->AsString(); break;
        case 627: Agencia = info->AsString(); break;
        case 628: AgenciaDC = info->AsString(); break;
        case 629: Conta = info->AsString(); break;
        case 630: ContaDC = info->AsString(); break;
        case 950: NFCeSAT.CNPJCredenciadora = info->AsString(); break;
        case 951: NFCeSAT.Bandeira = info->AsString(); break;
        case 952: NFCeSAT.Autorizacao = info->AsString(); break;
        case 953: NFCeSAT.CodCredenciadora = info->AsString(); break;
        case 1002: NFCeSAT.DataExpiracao = info->AsString(); break;
        case 1003: NFCeSAT.DonoCartao = info->AsString(); break;
        case 1190: NFCeSAT.UltimosQuatroDigitos = info->AsString(); break;
        case 2021: SetNumeroCartao(info->AsString()); break;
        case 4029:
            Desconto = info->AsValor();
            ValorTotal = ValorTotal - Desconto;
            break;
        case 4153: InformacaoAdicional1 = info->AsString(); break;
        case 4249: InformacaoAdicional2 = info->AsString(); break;
        // Every field not listed here, including the internal 899 lines, goes to
        // ProcessarLinhaAdicional.
        default: ProcessarLinhaAdicional(linha); break;
        }
    }

    QtdLinhasComprovante =
        static_cast<int>(std::max(ImagemComprovante1aVia.size(), ImagemComprovante2aVia.size()));
    // Receipt lines alone make the response need confirmation. Success needs either those lines or
    // a non-empty NSU_TEF.
    ExigeConfirmacao = QtdLinhasComprovante > 0;
    Sucesso = !NSU_TEF.isEmpty() || ExigeConfirmacao;
    parcelas();
}

void TRURoTEFDRespCliSiTef::itemCorrespondente(int n)
{
    // Item 1 empties the list, so decoding again does not duplicate items. Each 607 line appends
    // one item built from fields 600 to 624 at the same sequence n.
    if (n == 1)
        CorrespBancarios.Itens.clear();
    TRURoTEFRespCB cb;
    cb.Vencimento = Conteudo.LeInformacao(600, n)->AsData();
    cb.ValorPago = Conteudo.LeInformacao(601, n)->AsValor();
    cb.ValorOriginal = Conteudo.LeInformacao(602, n)->AsValor();
    cb.Acrescimo = Conteudo.LeInformacao(603, n)->AsValor();
    cb.Desconto = Conteudo.LeInformacao(604, n)->AsValor();
    cb.DataPagamento = Conteudo.LeInformacao(605, n)->AsData();
    cb.Documento = Conteudo.LeInformacao(611, n)->AsRaw();
    cb.Indice = Conteudo.LeInformacao(612, n)->AsInteger();
    cb.NSUCancelamento = Conteudo.LeInformacao(623, n)->AsRaw();
    cb.Tipo = Conteudo.LeInformacao(624, n)->AsRaw();
    CorrespBancarios.Itens.push_back(cb);
}

void TRURoTEFDRespCliSiTef::parcelas()
{
    Parcelas.clear();
    if (QtdParcelas <= 0)
        return;
    // This is the share used for instalments that have no value of their own, rounded to cents.
    const kv::Decimal base = ValorTotal.divide(kv::Decimal(QtdParcelas)).round(2);
    kv::Decimal acumulado;
    for (int i = 1; i <= QtdParcelas; ++i) {
        TRURoTEFRespParcela p;
        if (i == 1) {
            // The first instalment reads field 524. Later instalments read 525 and shift their
            // field-140 date by the days given in 508 at the same sequence.
            p.Vencimento = Conteudo.LeInformacao(140, 1)->AsData();
            p.Valor = Conteudo.LeInformacao(524, 1)->AsValor();
        } else {
            p.Vencimento = Conteudo.LeInformacao(140, i)->AsData();
            if (p.Vencimento.isValid())
                p.Vencimento = p.Vencimento.addDays(Conteudo.LeInformacao(508, i)->AsInteger());
            p.Valor = Conteudo.LeInformacao(525, i)->AsValor();
        }
        p.NSUParcela = NSU;
        if (!p.Vencimento.isValid() && DataHoraTransacaoHost.isValid())
            p.Vencimento = DataHoraTransacaoHost.date().addDays(30 * i);
        // The last instalment absorbs the rounding of the fallback shares. For example, 100.00 in
        // 3 instalments with no 524/525 gives 33.33, 33.33, and then 100.00 − 66.66 = 33.34. With
        // a single instalment the whole total is used.
        if (p.Valor <= kv::Decimal()) {
            if (i == QtdParcelas) {
                p.Valor = ValorTotal - acumulado;
            } else {
                acumulado += base;
                p.Valor = base;
            }
        }
        Parcelas.push_back(p);
    }
}
