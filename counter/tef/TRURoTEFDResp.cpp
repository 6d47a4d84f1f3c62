/*
 * Turns the numbered lines of a response's content into its properties in two ways:
 * DecodificaCamposSimples reads the short field set and ConteudoToProperty the full exchange-file
 * layout. Both pass unknown lines to ProcessarLinhaAdicional, which takes the payment index and
 * order from 899-002 and 899-003. The setters for those two values write the same lines, so the
 * values survive a reparse of the content. SaldoRestante subtracts from the amount due what the
 * pending responses without a payment order have paid.
 */
#include "counter/tef/TRURoTEFDResp.h"

#include "counter/tef/RotinasTEF.h"
#include "platform/util/Texto.h"

using kv::tef::linhasDe;

void TRURoTEFDResp::Assign(const TRURoTEFResp &Source)
{
    // Only a TRURoTEFDResp source carries these three fields; from a plain TRURoTEFResp they keep
    // their current values and only the base part is copied.
    if (const auto *d = dynamic_cast<const TRURoTEFDResp *>(&Source)) {
        TipoGP = d->TipoGP;
        m_OrdemPagamento = d->m_OrdemPagamento;
        m_IndiceFPG_ECF = d->m_IndiceFPG_ECF;
    }
    TRURoTEFResp::Assign(Source);
}

void TRURoTEFDResp::ProcessarLinhaAdicional(TRURoTEFLinha *Linha)
{
    if (Linha->Identificacao() == 899 && Linha->Sequencia() == 2)
        m_IndiceFPG_ECF = Linha->Informacao()->AsString();
    else if (Linha->Identificacao() == 899 && Linha->Sequencia() == 3)
        m_OrdemPagamento = Linha->Informacao()->AsInteger();
    else
        TRURoTEFResp::ProcessarLinhaAdicional(Linha);
}

// The fields the managers without a protocol of their own answer with
// (TicketCar, Banese); every other line goes to ProcessarLinhaAdicional.
void TRURoTEFDResp::DecodificaCamposSimples()
{
    // ValorTotal starts at zero and only 130 lines add to it: with 130 lines of 10.00 and 5.00 it
    // ends at 15.00, and with none it stays zero.
    ValorTotal = {};
    ImagemComprovante1aVia.clear();
    ImagemComprovante2aVia.clear();
    for (int i = 0; i < Conteudo.Count(); ++i) {
        TRURoTEFLinha *linha = Conteudo.Linhas(i);
        TRURoInformacao *info = linha->Informacao();
        const int id = linha->Identificacao();
        const QString valor = (id == 133 || id == 134) ? info->AsRaw() : info->AsString();
        switch (id) {
        case 100: ModalidadePagto = valor; break;
        case 101: ModalidadePagtoExtenso = valor; break;
        case 102: ModalidadePagtoDescrita = valor; break;
        case 105:
            DataHoraTransacaoComprovante = info->AsTimeStampSQL();
            DataHoraTransacaoHost = DataHoraTransacaoComprovante;
            break;
        case 120: Autenticacao = valor; break;
        case 121: ImagemComprovante1aVia = linhasDe(valor); break;
        case 122: ImagemComprovante2aVia = linhasDe(valor); break;
        case 130:
            Saque = info->AsValor();
            ValorTotal = ValorTotal + Saque;
            break;
        case 131: Instituicao = valor; break;
        case 133: CodigoAutorizacaoTransacao = valor; break;
        case 134: NSU = valor; break;
        case 501: TipoPessoa = info->AsInteger() == 0 ? QLatin1Char('J') : QLatin1Char('F'); break;
        case 502: DocumentoPessoa = valor; break;
        case 527: DataVencimento = info->AsData(); break;
        case 613:
            CMC7 = valor;
            // The cheque number is the six characters from index 20 of the CMC7 text; a text of 20
            // characters or fewer yields an empty string.
            Cheque = valor.mid(20, 6);
            break;
        case 626: Banco = valor; break;
        case 627: Agencia = valor; break;
        case 628: AgenciaDC = valor; break;
        case 629: Conta = valor; break;
        case 630: ContaDC = valor; break;
        default: ProcessarLinhaAdicional(linha); break;
        }
    }
    // The second copy ends with the first copy's lines: if 122 gives A and 121 gives B, the second
    // copy is A followed by B.
    ImagemComprovante2aVia.append(ImagemComprovante1aVia);
    Parcelas.clear();
    // QtdParcelas is not set by this loop, so the count is whatever value it already holds. Each
    // instalment takes the date from 141 and the value from 142 at the same sequence, with an
    // empty third field.
    for (int i = 1; i <= QtdParcelas; ++i)
        Parcelas.push_back({Conteudo.LeInformacao(141, i)->AsData(), Conteudo.LeInformacao(142, i)->AsValor(), {}});
}

void TRURoTEFDResp::Clear()
{
    TRURoTEFResp::Clear();
    m_IndiceFPG_ECF.clear();
    // Zero is the order that SaldoRestante counts as having no payment order.
    m_OrdemPagamento = 0;
}

void TRURoTEFDResp::SetOrdemPagamento(int valor)
{
    // Writing the line as well as the field keeps the two in step, so ProcessarLinhaAdicional
    // gives back the same value when the content is read again.
    Conteudo.GravaInformacao(899, 3, QString::number(valor));
    m_OrdemPagamento = valor;
}

void TRURoTEFDResp::SetIndiceFPG_ECF(const QString &valor)
{
    Conteudo.GravaInformacao(899, 2, valor);
    m_IndiceFPG_ECF = valor;
}

bool TRURoTEFDRespTXT::TransacaoAprovada()
{
    // Trimmed numeric text approves only at zero, so "00" and " 0 " approve and "5" does not.
    // Non-numeric text approves only as P1 in any letter case, and empty text does not.
    const QString status = kv::aparar(StatusTransacao);
    bool ok = false;
    const int n = status.toInt(&ok);
    if (ok)
        return n == 0;
    return status.toUpper() == QLatin1String("P1");
}

using kv::tef::semAspas;

void TRURoTEFDRespTXT::ConteudoToProperty()
{
    DataHoraTransacaoComprovante = QDateTime();
    ImagemComprovante1aVia.clear();
    ImagemComprovante2aVia.clear();
    QDate dataComprovante;
    QTime horaComprovante;
    bool temParcelas = false;

    for (int i = 0; i < Conteudo.Count(); ++i) {
        TRURoTEFLinha *linha = Conteudo.Linhas(i);
        TRURoInformacao *info = linha->Informacao();
        const int seq = linha->Sequencia();
        switch (linha->Identificacao()) {
        case 0: Header = info->AsString(); break;
        case 1: ID = info->AsInteger(); break;
        case 2: DocumentoVinculado = info->AsString(); break;
        case 3: ValorTotal = info->AsValor(); break;
        case 4: Moeda = info->AsInteger(); break;
        case 5: CMC7 = info->AsString(); break;
        // The appended space makes an empty value give a space instead of indexing past the end.
        case 6: TipoPessoa = (info->AsString() + QLatin1Char(' ')).at(0); break;
        case 7: DocumentoPessoa = info->AsString(); break;
        case 8: DataCheque = info->AsData(); break;
        case 9: StatusTransacao = info->AsString(); break;
        case 10:
            switch (seq) {
            case 0: Rede = info->AsString(); break;
            case 1: NFCeSAT.CNPJCredenciadora = info->AsString(); break;
            case 2: NFCeSAT.Bandeira = info->AsString(); break;
            case 3: CodigoBandeiraPadrao = info->AsString(); break;
            case 4: BIN = info->AsString(); break;
            case 5: NFCeSAT.UltimosQuatroDigitos = info->AsString(); break;
            default: break;
            }
            break;
        case 11: TipoTransacao = info->AsInteger(); break;
        case 12: NSU = info->AsString(); break;
        case 13: CodigoAutorizacaoTransacao = info->AsString(); break;
        case 14: NumeroLoteTransacao = info->AsInteger(); break;
        case 15: DataHoraTransacaoHost = info->AsTimeStamp(); break;
        case 16: DataHoraTransacaoLocal = info->AsTimeStamp(); break;
        case 17: {
            TipoParcelamento = info->AsInteger();
            const QString v = kv::aparar(info->AsString());
            // Exactly "0" after trimming means the store, "1" the administrator, and anything else
            // none; TipoParcelamento keeps the same value as an integer.
            ParceladoPor = v == QLatin1String("0") ? parcLoja : v == QLatin1String("1") ? parcADM : parcNenhum;
            break;
        }
        case 18: QtdParcelas = info->AsInteger(); break;
        case 19: temParcelas = true; break;
        case 20:
        case 21:
        case 29: break;
        case 22: dataComprovante = info->AsData(); break;
        case 23: horaComprovante = info->AsHora(); break;
        case 24: DataPreDatado = info->AsData(); break;
        case 25: NSUTransacaoCancelada = info->AsString(); break;
        case 26: DataHoraTransacaoCancelada = info->AsTimeStamp(); break;
        case 27: Finalizacao = info->AsString(); break;
        case 28: QtdLinhasComprovante = info->AsInteger(); break;
        case 30: TextoEspecialOperador = info->AsString(); break;
        case 31: TextoEspecialCliente = info->AsString(); break;
        case 32: Autenticacao = info->AsString(); break;
        case 33: Banco = info->AsString(); break;
        case 34: Agencia = info->AsString(); break;
        case 35: AgenciaDC = info->AsString(); break;
        case 36: Conta = info->AsString(); break;
        case 37: ContaDC = info->AsString(); break;
        case 38: Cheque = info->AsString(); break;
        case 39: ChequeDC = info->AsString(); break;
        case 40: NomeAdministradora = info->AsString(); break;
        case 131: Instituicao = info->AsString(); break;
        case 132: CodigoBandeiraPadrao = info->AsString(); break;
        case 136: BIN = info->AsString(); break;
        case 300:
            if (seq == 1)
                NFCeSAT.DataExpiracao = info->AsString();
            else if (seq == 2)
                NFCeSAT.DonoCartao = info->AsString();
            break;
        case 565:
            if (seq == 10) {
                const QString v = info->AsString();
                bool ok = false;
                // Characters 2 and 3 give the length of the document that starts at index 4, with
                // 2 when they are not a number: for AB05123456789 the document is 12345.
                int tamanho = v.mid(2, 2).toInt(&ok);
                if (!ok)
                    tamanho = 2;
                DocumentoPessoa = v.mid(4, tamanho);
            }
            break;
        case 600: NFCeSAT.CNPJCredenciadora = info->AsString(); break;
        case 601: NFCeSAT.Bandeira = info->AsString(); break;
        case 602: NFCeSAT.Autorizacao = info->AsString(); break;
        case 603: NFCeSAT.CodCredenciadora = info->AsString(); break;
        case 715:
            if (seq == 17) {
                NFCeSAT.DonoCartao = info->AsString();
            } else if (seq == 18) {
                const QString v = kv::aparar(info->AsString());
                // Example: 123456*7890 gives BIN 123456 and last four digits 7890, taken after
                // trimming.
                NFCeSAT.UltimosQuatroDigitos = v.mid(7, 4);
                BIN = v.left(6);
            }
            break;
        case 999: Trailer = info->AsString(); break;
        default: ProcessarLinhaAdicional(linha); break;
        }
    }
    // Date 022 and time 023 are joined only here, after every line is seen; without a valid date
    // the timestamp stays the null value set at the start.
    if (dataComprovante.isValid())
        DataHoraTransacaoComprovante = QDateTime(dataComprovante, horaComprovante);

    if (QtdLinhasComprovante > 0) {
        for (int i = 1; i <= QtdLinhasComprovante; ++i)
            ImagemComprovante1aVia.append(semAspas(Conteudo.LeInformacao(29, i)->AsString()));
        for (int i = QtdLinhasComprovante + 1; Conteudo.AchaLinha(29, i) >= 0; ++i)
            ImagemComprovante2aVia.append(semAspas(kv::aparar(Conteudo.LeInformacao(29, i)->AsString())));
        if (ImagemComprovante2aVia.isEmpty())
            ImagemComprovante2aVia = ImagemComprovante1aVia;
    }
    // Confirmation is required exactly when the response carries receipt lines. Sucesso needs the
    // untrimmed text 0, while TransacaoAprovada also accepts 00 or a padded zero.
    ExigeConfirmacao = QtdLinhasComprovante > 0;
    Sucesso = StatusTransacao == QLatin1String("0");

    Parcelas.clear();
    // Instalments are built only when a 019 line was seen; QtdParcelas gives how many sequences of
    // 019, 020 and 021 to read.
    if (temParcelas) {
        for (int i = 1; i <= QtdParcelas; ++i)
            Parcelas.push_back({Conteudo.LeInformacao(19, i)->AsData(), Conteudo.LeInformacao(20, i)->AsValor(),
                                Conteudo.LeInformacao(21, i)->AsString()});
    }

    const int t = TipoTransacao;
    // Example: type 22 is debit and instalments, 24 is debit and post-dated with the date reread
    // from 024-000, and 11 is credit and instalments. Type 40 is debit and instalments by the
    // administrator, overriding the 017 choice; any other type falls to opOutras.
    Debito = (t >= 20 && t <= 25) || t == 40;
    Credito = t >= 10 && t <= 12;
    if (t == 10 || t == 20 || t == 23) {
        TipoOperacao = opAVista;
    } else if (t == 11 || t == 12 || t == 22) {
        TipoOperacao = opParcelado;
    } else if (t == 21 || t == 24 || t == 25) {
        TipoOperacao = opPreDatado;
        DataPreDatado = Conteudo.LeInformacao(24, 0)->AsData();
    } else if (t == 40) {
        TipoOperacao = opParcelado;
        ParceladoPor = parcADM;
    } else {
        TipoOperacao = opOutras;
    }
}

kv::Decimal TRURoTEFDRespostasPendentes::SaldoRestante() const
{
    kv::Decimal soma;
    for (int i = 0; i < Count(); ++i) {
        const TRURoTEFDResp *r = Resposta(i);
        // Null entries and responses that already have a payment order are left out.
        if (r && r->OrdemPagamento() == 0)
            soma += r->ValorPagamento();
    }
    // The sum is rounded to cents before subtracting, and the result is rounded again: with
    // SaldoAPagar 100.00 and counted payments of 30.004 and 20.00, the sum rounds to 50.00 and the
    // balance is 50.00.
    return (SaldoAPagar - soma.round(2)).round(2);
}
