// The Yanco coupon, reports, readings and tables.
#include "ecf/yanco/TRURoECFYanco.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "platform/device/TRURoDevice.h"

namespace {

// Takes columns de to ate of a status or reply, 1-based and inclusive, so pos(s, 11, 11) is the
// character at index 10.
QString pos(const QString &texto, int de, int ate) { return texto.mid(de - 1, ate - de + 1); }

// These fixed-width digit fields use a scale of 1000 or 100 and n positions, as the commands below
// require.
QString milesimos(const kv::Decimal &v, int n) { return ValorDigitosECF(v, 1000, n); }
QString centesimos(const kv::Decimal &v, int n) { return ValorDigitosECF(v, 100, n); }

} // namespace

void TRURoECFYanco::AbreCupom()
{
    EnviaComando(QStringLiteral("130"), 40);
    // Item numbers start again at 1 for each new coupon.
    NumItem = 1;
    CupomAberto = true;
}

void TRURoECFYanco::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                              const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                              const kv::Decimal &valorDescontoAcrescimo, const QString &,
                              const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int)
{
    // Too large a quantity is refused before anything is sent, and 9999 itself is still accepted.
    if (qtd > kv::Decimal(9999))
        throw ERURoECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    // A sale with no coupon marked open restarts the numbering.
    if (!CupomAberto)
        NumItem = 1;
    // A three-digit item number, a space and at most 26 characters of description make the 30
    // columns of the text field.
    const QString texto = DigitosECF(NumItem, 3) + u' ' + descricao.left(26);
    // The fields are code (13), text (30), unit price (9), quantity (7) and the total (12), all at
    // thousandths, then the rate code and '0'. The total is computed here as unit price ×
    // quantity.
    EnviaComando(QStringLiteral("14") + ColunasECF(codigo, 13) + ColunasECF(texto, 30) + milesimos(valorUnitario, 9)
                     + milesimos(qtd, 7) + milesimos(valorUnitario * qtd, 12) + aliquotaICMS + u'0',
                 12);
    ++NumItem;
    CupomAberto = true;
    // A zero or negative adjustment sends no second command.
    if (valorDescontoAcrescimo.sign() <= 0)
        return;
    // Any text other than "D" is treated as a surcharge.
    const bool desconto = descontoAcrescimo == u"D";
    // A percentage leaves the 12-digit value field as zeros and sends the rate at hundredths in 4
    // digits with flag 1 or 3. An amount fills the value field at thousandths, leaves the 4
    // percentage digits as zeros and uses flag 0 or 2.
    if (tipoDescontoAcrescimo == u"%")
        EnviaComando(QStringLiteral("18") + QString(12, u'0') + centesimos(valorDescontoAcrescimo, 4)
                     + (desconto ? u'1' : u'3'));
    else
        EnviaComando(QStringLiteral("18") + milesimos(valorDescontoAcrescimo, 12) + QStringLiteral("0000")
                     + (desconto ? u'0' : u'2'));
}

void TRURoECFYanco::SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &)
{
    // Repeated calls while the coupon is already paying do nothing, so the adjustment is sent only
    // once.
    if (EmPagamento)
        return;
    if (!descontoAcrescimo.isZero())
        EnviaComando(QStringLiteral("1B") + milesimos(descontoAcrescimo.abs(), 13) + QStringLiteral("0000")
                     + (descontoAcrescimo.sign() > 0 ? u'2' : u'0'));
    EmPagamento = true;
    // The coupon starts its payment with a recorded paid total of zero.
    GravaTotalPago(kv::Decimal());
}

void TRURoECFYanco::EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &, bool,
                                    int)
{
    // The form code goes through as given, with the value at thousandths in 13 digits.
    EnviaComando(QStringLiteral("15") + codFormaPagto + milesimos(valor, 13), 10);
    EmPagamento = true;
    // Printed already: the payment stands even when the file cannot be
    // written.
    GravaTotalPago(valor);
}

void TRURoECFYanco::FechaCupom(const QString &observacao, int)
{
    QString mensagem = observacao;
    // Line breaks are removed so the note fits the single 168-column field.
    mensagem.remove(u'\n');
    EnviaComando(QStringLiteral("1600") + ColunasECF(mensagem, 168), 40);
    CupomAberto = false;
    EmPagamento = false;
    // A driver may have no device, so Limpar is only called when one exists.
    if (Device())
        Device()->Limpar();
    GravaTotalPago(kv::Decimal());
}

void TRURoECFYanco::CancelaCupom(int)
{
    // Column 11 of the status equal to "1" selects command 1E; any other value selects 1D.
    EnviaComando(pos(status(), 11, 11) == u"1" ? QStringLiteral("1E") : QStringLiteral("1D"), 40);
    // The printer's status decides what is left open: a coupon cancelled
    // while paying is paying no more.
    EmPagamento = false;
    // After cancelling, the open-coupon flag is read back from Estado, and a positive subtotal
    // keeps the coupon in payment.
    CupomAberto = Estado() == estVenda;
    if (Subtotal().sign() > 0)
        EmPagamento = true;
    // The paid total is cleared only when no payment is still in progress.
    if (!EmPagamento)
        GravaTotalPago(kv::Decimal());
}

void TRURoECFYanco::CancelaItemVendido(int numItem)
{
    // The item number takes 3 digits, followed by 20 blank columns.
    EnviaComando(QStringLiteral("35") + DigitosECF(numItem, 3) + QString(20, u' '));
}

void TRURoECFYanco::LeituraX()
{
    // Column 3 of the status equal to "3" sends 121; otherwise 241 is sent with the operator in 13
    // columns.
    if (pos(status(), 3, 3) == u"3")
        EnviaComando(QStringLiteral("121"), 40);
    else
        EnviaComando(QStringLiteral("241") + ColunasECF(Operador, 13), 40);
}

void TRURoECFYanco::ReducaoZ(const QDateTime &)
{
    // The date passed in is not sent; the command carries only the operator.
    EnviaComando(QStringLiteral("221") + ColunasECF(Operador, 13), 40);
}

void TRURoECFYanco::AbreGaveta()
{
    EnviaComando(QStringLiteral("26"));
    dormir(100);
}

void TRURoECFYanco::MudaHorarioVerao()
{
    // Sends 080 while HorarioVerao is on and 081 otherwise, switching to the other setting.
    EnviaComando(HorarioVerao() ? QStringLiteral("080") : QStringLiteral("081"));
}

void TRURoECFYanco::MudaHorarioVerao(bool eHorarioVerao)
{
    // A switch is sent only when the wanted setting differs from the current one.
    if (eHorarioVerao != HorarioVerao())
        MudaHorarioVerao();
}

void TRURoECFYanco::AbreRelatorioGerencial(int)
{
    // The same status test as LeituraX chooses between command 120 and command 240.
    if (pos(status(), 3, 3) == u"3")
        EnviaComando(QStringLiteral("120"), 40);
    else
        EnviaComando(QStringLiteral("240") + QString(13, u' '), 40);
}

void TRURoECFYanco::LinhaRelatorioGerencial(const QString &linha, int)
{
    EnviaComando(QStringLiteral("2A0") + ColunasECF(linha, 46));
}

void TRURoECFYanco::AbreCupomVinculado(const QString &, const QString &codFormaPagto, const QString &,
                                       const kv::Decimal &)
{
    // An unregistered payment code is refused before any command is sent.
    if (!AchaFPGIndice(codFormaPagto))
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento: ") + codFormaPagto
                           + QStringLiteral(" não foi cadastrada."));
    EnviaComando(QStringLiteral("132"), 40);
}

void TRURoECFYanco::LinhaCupomVinculado(const QString &linha)
{
    EnviaComando(QStringLiteral("2B0") + ColunasECF(linha, 46));
}

void TRURoECFYanco::FechaRelatorio()
{
    // Column 11 of the status equal to "2" closes with 1600 and a blank 168-column message, as
    // FechaCupom does; otherwise 2C is sent.
    if (pos(status(), 11, 11) == u"2")
        EnviaComando(QStringLiteral("1600") + QString(168, u' '), 40);
    else
        EnviaComando(QStringLiteral("2C"), 40);
}

void TRURoECFYanco::LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool)
{
    // The timeout grows with the number of days between the dates, taken as an absolute value so a
    // reversed range also works: 1 to 31 March is 30 days, which gives 40.
    const int dias = int(std::abs(dataInicial.date().daysTo(dataFinal.date())));
    EnviaComando(QStringLiteral("28") + dataInicial.date().toString(QStringLiteral("ddMMyy"))
                     + dataFinal.date().toString(QStringLiteral("ddMMyy")) + QStringLiteral("00000000") + u'0',
                 dias + 10);
}

void TRURoECFYanco::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool)
{
    // The reductions are sent in 4 digits each, with a trailing '1' where the date form ends in
    // '0'. The timeout is the count of reductions plus 10.
    EnviaComando(QStringLiteral("28000000000000") + DigitosECF(reducaoInicial, 4) + DigitosECF(reducaoFinal, 4) + u'1',
                 reducaoFinal - reducaoInicial + 10);
}

void TRURoECFYanco::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas, bool)
{
    // The timeout gets one extra unit for every five reductions, rounded: 1 to 23 gives 22 / 5 =
    // 4.4, which is 4.
    const int extra = int(std::lround((reducaoFinal - reducaoInicial) / 5.0));
    QString dados = EnviaComando(QStringLiteral("2F"), TimeOut() + extra);
    linhas.clear();
    // CRLF is turned into LF before splitting, and the empty line left by a final line break is
    // dropped.
    dados.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    linhas = dados.split(u'\n');
    if (!linhas.isEmpty() && linhas.constLast().isEmpty())
        linhas.removeLast();
}

void TRURoECFYanco::IdentificaOperador(const QString &nomeOperador)
{
    EnviaComando(QStringLiteral("11") + ColunasECF(nomeOperador, 13));
}

void TRURoECFYanco::CarregaAliquotas()
{
    // The base class loads first; the readings below are added to the list it leaves.
    TRURoECFClass::CarregaAliquotas();
    try {
        const QString dados = EnviaComando(QStringLiteral("2E")).left(80);
        for (int i = 1; i <= 13; ++i) {
            bool ok = false;
            // The 13 rates are 4 digits each, placed 5 characters apart from index 1 (the last at
            // index 61). A field such as "1800" becomes 18.00, and a non-numeric field counts as 0
            // and is skipped.
            const int n = dados.mid(5 * i - 4, 4).toInt(&ok);
            const kv::Decimal aliquota = kv::Decimal(ok ? n : 0).divide(kv::Decimal(100), 2);
            if (aliquota.sign() <= 0)
                continue;
            auto *a = new TRURoECFAliquota;
            a->Indice = DigitosECF(i, 2);
            a->Aliquota = aliquota;
            fpAliquotas->Add(a);
        }
    } catch (...) {
        // If anything fails, the partly filled list is dropped before the error is passed on, so
        // the next call loads it again.
        fpAliquotas.reset();
        throw;
    }
}

void TRURoECFYanco::LerTotaisAliquota()
{
    // The rates are loaded on first use.
    if (!fpAliquotas)
        CarregaAliquotas();
    for (int k = 0; k < fpAliquotas->Count(); ++k)
        fpAliquotas->Objects(k)->Total = valor(QStringLiteral("34") + DigitosECF(54 + k, 3));
}

TRURoECFAliquota *TRURoECFYanco::AchaICMSAliquota(QString &aliquota)
{
    const QChar primeira = aliquota.isEmpty() ? QChar() : aliquota.at(0).toUpper();
    if (primeira == u'F' || primeira == u'I' || primeira == u'N') {
        aliquota = primeira == u'F' ? QStringLiteral("14") : primeira == u'I' ? QStringLiteral("15") : QStringLiteral("16");
        return nullptr;
    }
    if (primeira == u'T') {
        // For T, up to two characters after the letter are kept, padded to two digits: "T5"
        // becomes "05" and "T12" stays "12".
        aliquota = aliquota.mid(1, 2).rightJustified(2, u'0');
        return nullptr;
    }
    return TRURoECFClass::AchaICMSAliquota(aliquota);
}

void TRURoECFYanco::CarregaFormasPagamento()
{
    // The reply is read before the base class loads. From character 97 on, it holds 30
    // descriptions of 15 columns each; blank entries and "---" are skipped, and each kept entry's
    // index is its position, 01 to 30.
    const QString dados = EnviaComando(QStringLiteral("2E")).mid(97);
    TRURoECFClass::CarregaFormasPagamento();
    for (int i = 1; i <= 30; ++i) {
        const QString descricao = dados.mid(15 * i - 15, 15).trimmed();
        if (descricao.isEmpty() || descricao == u"---")
            continue;
        auto *f = new TRURoECFFormaPagamento;
        f->Indice = DigitosECF(i, 2);
        f->Descricao = descricao;
        fpFormasPagamento->Add(f);
    }
}
