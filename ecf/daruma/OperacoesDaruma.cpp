// The Daruma driver's document operations: coupon, non-fiscal receipts,
// readings X and Z, reports and linked coupons, cheque, drawer, cut,
// configuration switches, identification, text coding and print tags.
#include "ecf/base/ExcecoesECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/daruma/ApoioDaruma.h"
#include "ecf/daruma/TRURoECFDaruma.h"

using namespace kv::daruma;

namespace {

template <class F>
void ignorando(F f)
{
    try {
        f();
    } catch (...) {
        // This step's failure does not stop the operation.
    }
}

// Builds the FS 'F' prefix followed by one command character. Most MFD branches below use it;
// CancelaItemNaoFiscal sends it on every family. escCmd on the next line builds the ESC form used
// by the other families.
QString fsF(char16_t cmd) { return c(FS) + QStringLiteral("F") + QChar(cmd); }
QString escCmd(char16_t cmd) { return c(ESC) + QChar(cmd); }

// The quantity as its shortest decimal text, rounded to fit `largura`
// characters, with the decimal separator replaced (or removed when
// `separador` is null), zero-filled on the left.
QString campoQuantidade(const kv::Decimal &qtd, int largura, QChar separador)
{
    // Worked example: qtd 1.2345, largura 5. The text "1.2345" has 6 characters, so inteiros is 1
    // and decimais is 5-1-1=3. Rounding gives "1.235"; a null separator makes it "1235" and the
    // zero fill gives "01235". The dot counts toward the width before it is removed. An integer
    // part wider than largura makes decimais 0, and rightJustified leaves the longer text as it is
    // without cutting it.
    QString texto = qtd.toString();
    if (texto.size() > largura) {
        const qsizetype inteiros = qtd.truncate(0).toString().size();
        const int decimais = std::max(0, int(largura - inteiros - 1));
        texto = qtd.round(decimais, kv::Rounding::HalfAwayFromZero).toString();
    }
    if (separador.isNull())
        texto.remove(u'.');
    else
        texto.replace(u'.', separador);
    return texto.rightJustified(largura, u'0');
}

// Takes at most n characters from the left; a shorter text comes back whole and is not padded.
QString esquerda(const QString &texto, int n) { return texto.left(n); }

// The logo printed in front of a text: ESC B and the index, none for 0.
QString logo(int indiceBMP)
{
    // Any index of zero or below gives an empty prefix, so callers can always prepend the result.
    return indiceBMP > 0 ? c(ESC) + QStringLiteral("B") + QString::number(indiceBMP) : QString();
}

} // namespace

// Only indexes above 5 are rejected; zero and negative values pass unchanged. A text that
// EhTagBarras reports as holding a barcode tag has its index forced to 0 through the reference, so
// no logo is printed ahead of the barcode.
void TRURoECFDaruma::ValidaIndiceBMP(int &indiceBMP, const QString &texto)
{
    if (indiceBMP > 5)
        throw ERURoECFErro(QStringLiteral("Indice do bitmap deve ser um valor entre 1 e 5, ou 0 para nenhum."));
    if (EhTagBarras(texto) && indiceBMP > 0)
        indiceBMP = 0;
}

// Document, name and address are each cut to 20, 30 and 79 characters and closed by FF, with no
// padding. AbreCupom, FechaCupom and AbreCupomVinculado all send this same block.
QString TRURoECFDaruma::consumidorMFD() const
{
    return esquerda(Consumidor.Documento(), 20) + c(FF) + esquerda(Consumidor.Nome(), 30) + c(FF)
           + esquerda(Consumidor.Endereco(), 79) + c(FF);
}

// ---- Coupon ----
void TRURoECFDaruma::AbreCupom()
{
    // The values read from the previous coupon are cleared before opening, so later reads cannot
    // report the old COO, CCF, total or last item.
    TotalCupomLido = kv::Decimal();
    NumCupomLido.clear();
    NumCCFLido.clear();
    NumUltimoItemLido = 0;
    UltimoAvisoPoucoPapel = QDateTime();
    AguardaImpressao = true;
    if (MFD) {
        // On MFD the consumer goes with the opening command. The reply carries the COO at
        // positions 10–15 and the CCF at 16–21. Marking the consumer as sent stops FechaCupom from
        // sending it a second time.
        const QString r = EnviaComando(fsF(0xC8) + consumidorMFD());
        Consumidor.SetEnviado(true);
        Informacoes.Clear();
        NumCupomLido = pos(r, 10, 15).trimmed();
        NumCCFLido = pos(r, 16, 21).trimmed();
        Informacoes.AddField(QStringLiteral("COO"), NumCupomLido);
        Informacoes.AddField(QStringLiteral("CCF"), NumCCFLido);
        // When PreVendaMACH holds, one more FS 'C' switch is sent right after the coupon opens.
        if (PreVendaMACH())
            EnviaComando(c(FS) + QStringLiteral("C") + QChar(0xE2) + QStringLiteral("1"));
    } else {
        EnviaComando(escCmd(0xC8), 8);
    }
    // Payment state is reset after the coupon opens, after each item, and after closing or
    // cancelling.
    ZeraPagamento();
}

void TRURoECFDaruma::LegendaInmetroProximoItem()
{
    if (MFD)
        EnviaComando(c(FS) + QStringLiteral("C") + QChar(0xD7) + QStringLiteral("1"));
}

void TRURoECFDaruma::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                               const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                               const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                               const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int)
{
    // Quantities above 99999 are rejected before anything is sent, on every family.
    if (qtd > kv::Decimal(99999))
        throw ERURoECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 99999."));
    // Only "D" (trimmed, any case) counts as a discount; any other text, empty included, is
    // treated as a surcharge. The type is percentual only for "%".
    const bool desconto = descontoAcrescimo.trimmed().toUpper() == QStringLiteral("D");
    const bool percentual = tipoDescontoAcrescimo.trimmed() == QStringLiteral("%");
    // Returns 10 to the power casas, the scale handed to val. For example, 3 decimals gives 1000.
    const auto escala = [](int casas) {
        qint64 f = 1;
        for (int i = 0; i < casas; ++i)
            f *= 10;
        return int(f);
    };

    if (MFD) {
        // MFD item: the code is fitted to 14 columns and the unit to 3. The description is cut to
        // 233 characters, trailing spaces are dropped, and FF ends it.
        const QString cod = ColunasECF(codigo, 14);
        const QString und = ColunasECF(unidade, 3);
        QString desc = descricao.left(233);
        while (desc.endsWith(u' '))
            desc.chop(1);
        desc += c(FF);
        const QString tamanho = DescricaoGrande ? QStringLiteral("00") : QStringLiteral("18");
        const QString q = val(qtd, escala(DecimaisQtd()), 7);
        const QString p = val(valorUnitario, escala(DecimaisPreco()), 8);
        const QString ajuste(12, u'0');
        // SubModeloIndice 6 with a numeric Versao above 10000 takes the 0xCF form, which carries
        // the rounding choice as an "A" or "T" inside the item. Other indexes up to 6 send 0xC9
        // and may first send the separate rounding switch.
        const bool fs700LNova = SubModeloIndice == 6 && numero(Versao) > 10000;
        QString r;
        if (SubModeloIndice <= 6 && !fs700LNova) {
            // If the rounding switch fails, ArredondaItemMFD is cleared, so later items no longer
            // try it.
            if (ArredondaItemMFD) {
                try {
                    EnviaComando(c(FS) + QStringLiteral("C") + QChar(0xDB) + QStringLiteral("A"));
                } catch (...) {
                    ArredondaItemMFD = false;
                }
            }
            r = EnviaComando(fsF(0xC9) + aliquotaICMS + q + p + ajuste + tamanho + cod + und + desc);
        } else {
            r = EnviaComando(fsF(0xCF) + aliquotaICMS + q + p + ajuste + tamanho + cod + und
                             + (ArredondaItemMFD ? QStringLiteral("A") : QStringLiteral("T")) + desc);
        }
        // The reply holds the item number at positions 10–12 and the net value at 14–24. A
        // positive adjustment is then sent as a separate command on that item number.
        Informacoes.Clear();
        Informacoes.AddField(QStringLiteral("NumeroItem"), pos(r, 10, 12));
        Informacoes.AddField(QStringLiteral("ValorLiquido"), pos(r, 14, 24));
        NumUltimoItemLido = int(numero(pos(r, 10, 12)));
        if (valorDescontoAcrescimo > kv::Decimal())
            DescontoAcrescimoItemAnterior(valorDescontoAcrescimo, descontoAcrescimo, tipoDescontoAcrescimo,
                                          int(numero(pos(r, 10, 12))));
    } else if (EhClassica()) {
        // Classic family. ArredondaItemMFD is cleared here and in the last branch because only MFD
        // models use it.
        ArredondaItemMFD = false;
        QString cod = ColunasECF(codigo, 13);
        const QString und = ColunasECF(unidade, 2);
        QString ajuste;
        // An adjustment given as a value is sent as a fraction of the gross amount. For example,
        // unit 2.50 × qty 4 gives a gross of 10. A discount of 1.00 gives the ratio 0.1, which is
        // passed to val with scale 10000 and 4 digits. A zero gross with a zero adjustment sends
        // four zeros; a zero gross with a non-zero adjustment throws.
        if (!percentual) {
            const kv::Decimal bruto = valorUnitario.multiply(qtd, 10);
            if (bruto.isZero() && !valorDescontoAcrescimo.isZero())
                throw ERURoECFErro(QStringLiteral("Desconto ou acréscimo em valor não pode ser aplicado a um item de "
                                                  "valor zero na Impressora ")
                                   + ModeloStr());
            ajuste = bruto.isZero() ? dig(0, 4)
                                    : val(valorDescontoAcrescimo.divide(bruto, 10), 10000, 4);
        } else {
            ajuste = val(valorDescontoAcrescimo, 100, 4);
        }
        // The leading flag is "0" for a discount and "1" for a surcharge, making a 5-character
        // adjustment field.
        ajuste = (desconto ? QStringLiteral("0") : QStringLiteral("1")) + ajuste;
        QString desc;
        QString preco;
        QString campoQtd;
        char16_t comando = 0;
        // Firmware below 345 uses command 0xD7. It sends a 30-column description, a 9-digit price
        // at scale 100, and the code followed by "000". The quantity is 5 characters with no
        // separator.
        if (numero(Versao) < 345) {
            desc = ColunasECF(descricao, 30);
            preco = val(valorUnitario, 100, 9);
            cod += QStringLiteral("000");
            comando = 0xD7;
            campoQtd = campoQuantidade(qtd, 5, QChar());
        } else {
            desc = descricao.left(174);
            while (desc.endsWith(u' '))
                desc.chop(1);
            desc += c(FF);
            // Quantities with more than two decimals use 0xDF. The quantity is rounded to 3 places
            // and sent as thousandths in 8 characters. For example, 1.2345 rounds to 1.235,
            // becomes 1235, and is sent as "00001235". Other quantities use 0xE1 with a comma, so
            // 2.5 is sent as "0002,5".
            if (qtd != qtd.round(2)) {
                preco = val(valorUnitario, 1000, 10);
                comando = 0xDF;
                campoQtd = campoQuantidade(qtd.round(3, kv::Rounding::HalfAwayFromZero).multiply(kv::Decimal(1000), 0), 8, QChar());
            } else {
                preco = val(valorUnitario, 1000, 9);
                cod += QStringLiteral("000");
                comando = 0xE1;
                campoQtd = campoQuantidade(qtd, 6, QChar(u','));
            }
        }
        // The fields follow in this order: aliquota, code, adjustment, price, quantity, unit,
        // description.
        EnviaComando(escCmd(comando) + aliquotaICMS + cod + ajuste + preco + campoQtd + und + desc);
    } else {
        // Remaining families use an 18-column code and up to 200 description characters. The
        // adjustment is 10 zeros when no positive value is given.
        ArredondaItemMFD = false;
        const QString cod = ColunasECF(codigo, 18);
        QString desc = descricao.left(200);
        while (desc.endsWith(u' '))
            desc.chop(1);
        desc += c(FF);
        QString ajuste(10, u'0');
        if (valorDescontoAcrescimo > kv::Decimal()) {
            // A value adjustment is "1" (discount) or "3" (surcharge) followed by 9 digits. A
            // percentage is "0" or "2" followed by five zeros and 4 digits. Both forms are 10
            // characters.
            if (!percentual)
                ajuste = (desconto ? QStringLiteral("1") : QStringLiteral("3")) + val(valorDescontoAcrescimo, 100, 9);
            else
                ajuste = (desconto ? QStringLiteral("0") : QStringLiteral("2")) + QStringLiteral("00000")
                         + val(valorDescontoAcrescimo, 100, 4);
        }
        // Price and quantity are both sent at scale 1000, and the unit is fitted to 2 columns
        // here.
        EnviaComando(escCmd(0xCA) + aliquotaICMS + cod + ajuste + val(valorUnitario, 1000, 10) + val(qtd, 1000, 8)
                     + ColunasECF(unidade, 2) + desc);
    }
    ZeraPagamento();
}

void TRURoECFDaruma::DescontoAcrescimoItemAnterior(const kv::Decimal &valor, const QString &descontoAcrescimo,
                                                   const QString &tipoDescontoAcrescimo, int numItem)
{
    // Only MFD models have this command; other families are reported through ErroNaoImplementado.
    if (!MFD)
        ErroNaoImplementado(QStringLiteral("DescontoAcrescimoItemAnterior"));
    const bool desconto = descontoAcrescimo.trimmed().toUpper() == QStringLiteral("D");
    QString ajuste;
    // Both forms give a 12-character field. A value is "1" or "3" followed by 11 digits. A
    // percentage is "0" or "2" followed by 4 digits and seven zeros.
    if (tipoDescontoAcrescimo.trimmed() != QStringLiteral("%"))
        ajuste = (desconto ? QStringLiteral("1") : QStringLiteral("3")) + val(valor, 100, 11);
    else
        ajuste = (desconto ? QStringLiteral("0") : QStringLiteral("2")) + val(valor, 100, 4) + QString(7, u'0');
    EnviaComando(fsF(0xCA) + dig(numItem, 3) + ajuste);
}

void TRURoECFDaruma::SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &)
{
    // A positive value is sent as a surcharge ("3"). Zero and negative values are sent as "1" with
    // the absolute value, so a negative argument means a discount.
    const QString ajuste = (descontoAcrescimo > kv::Decimal() ? QStringLiteral("3") : QStringLiteral("1"))
                           + val(descontoAcrescimo.abs(), 100, 12);
    // porFamilia picks one of the three family commands. Only the MFD reply is parsed: the
    // subtotal is at positions 10–21 and is stored as TotalCupomLido.
    const QString r = EnviaComando(porFamilia(fsF(0xCE), escCmd(0xF1), escCmd(0xCE)) + ajuste, 5);
    if (MFD) {
        Informacoes.Clear();
        Informacoes.AddField(QStringLiteral("SubTotal"), pos(r, 10, 21));
        TotalCupomLido = centesimos(pos(r, 10, 21));
    }
    // Entering payment seeds SaldoAPagar from Subtotal(). Clearing RegistradoresLidos drops cached
    // register readings, which are now out of date.
    EmPagamento = true;
    SaldoAPagar = Subtotal();
    RegistradoresLidos.clear();
}

void TRURoECFDaruma::CancelaDescontoAcrescimoSubTotal(QChar tipo)
{
    if (!MFD)
        ErroNaoImplementado(QStringLiteral("CancelaDescontoAcrescimoSubTotal"));
    // 'D' maps to '0' and 'A' to '1'; any other character is passed to the printer unchanged.
    const QChar t = tipo == u'D' ? QChar(u'0') : tipo == u'A' ? QChar(u'1') : tipo;
    EnviaComando(fsF(0xD0) + t);
}

void TRURoECFDaruma::EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor,
                                     const QString &observacao, bool, int)
{
    // The payment note is limited to 84 characters on MFD and 48 on other families.
    const QString nota = MFD ? observacao.left(84) : observacao.left(48);
    const QString r = EnviaComando(porFamilia(fsF(0xD1), escCmd(0xF2), escCmd(0xCF)) + codFormaPagto
                                       + val(valor, 100, 12) + nota + c(FF),
                                   2);
    if (MFD) {
        // MFD takes the balance from the printer's reply, with the sign at position 10. A '+' is
        // stored as the digits at 11–22, and any other sign as the negated decimal. Other families
        // compute the balance locally by subtracting the payment.
        const kv::Decimal saldo = centesimos(pos(r, 10, 22));
        SaldoAPagar = saldo.round(2);
        Informacoes.Clear();
        Informacoes.AddField(QStringLiteral("Saldo"), pos(r, 10, 10) == QStringLiteral("+")
                                                          ? pos(r, 11, 22)
                                                          : (-decimal(pos(r, 10, 22))).toString());
    } else {
        SaldoAPagar = (SaldoAPagar - valor).round(2);
    }
    EmPagamento = true;
    RegistradoresLidos.clear();
}

void TRURoECFDaruma::EstornaPagamento(const QString &estornar, const QString &efetivar, const kv::Decimal &valor,
                                      const QString &observacao)
{
    if (!MFD)
        ErroNaoImplementado(QStringLiteral("EstornaPagamento"));
    // The reversal note is cut to 619 characters and closed by FF; only MFD models have this
    // command.
    EnviaComando(fsF(0xE4) + estornar + efetivar + val(valor, 100, 12) + observacao.left(619) + c(FF));
}

void TRURoECFDaruma::FechaCupom(const QString &observacao, int indiceBMP)
{
    if (MFD)
        ValidaIndiceBMP(indiceBMP, observacao);
    // The consumer is sent at close only when it was assigned and not already sent with the
    // opening. A failure here is swallowed and leaves Enviado false.
    if (Consumidor.Atribuido() && !Consumidor.Enviado()) {
        AguardaImpressao = true;
        try {
            // MFD models other than Versao "010400" resend the MFD block. FS2000 takes a single
            // 153-column block of 27+42+42 columns. The rest take three 84-column fields in the
            // order name, address, document.
            if (MFD && Versao != QStringLiteral("010400"))
                EnviaComando(fsF(0xF0) + consumidorMFD());
            else if (EhFS2000())
                EnviaComando(escCmd(0xD0)
                             + ColunasECF(ColunasECF(Consumidor.Documento(), 27) + ColunasECF(Consumidor.Nome(), 42)
                                              + ColunasECF(Consumidor.Endereco(), 42),
                                          153));
            else
                EnviaComando(escCmd(0xC9) + ColunasECF(Consumidor.Nome(), 84) + ColunasECF(Consumidor.Endereco(), 84)
                             + ColunasECF(Consumidor.Documento(), 84));
            Consumidor.SetEnviado(true);
        } catch (...) {
            // The coupon closes without the consumer.
        }
    }
    QString texto = observacao;
    // Bare LF becomes CRLF and FF ends the text.
    texto.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    texto += c(FF);
    AguardaImpressao = true;
    if (MFD) {
        texto = logo(indiceBMP) + texto;
        // The MFD close is sent with a "0" after the command. The reply holds the COO at positions
        // 10–15 and the net total at 16–27.
        const QString r = EnviaComando(fsF(0xD2) + QStringLiteral("0") + texto, 5);
        Informacoes.Clear();
        Informacoes.AddField(QStringLiteral("COO"), pos(r, 10, 15));
        Informacoes.AddField(QStringLiteral("TotalLiquido"), pos(r, 16, 27));
        TotalCupomLido = centesimos(pos(r, 16, 27));
    } else {
        EnviaComando((EhFS2000() ? escCmd(0xD1) : escCmd(0xF3)) + texto, 10);
    }
    ZeraPagamento();
}

void TRURoECFDaruma::CancelaCupom(int)
{
    NumCupomLido.clear();
    if (MFD) {
        // Register 046 shows whether there is anything to cancel: a "0" at position 6 means no
        // document, and the method throws.
        const QString r46 = EnviaComando(c(FS) + QStringLiteral("R") + QChar(0xC8) + QStringLiteral("046"));
        if (pos(r46, 6, 6) == QStringLiteral("0"))
            throw ERURoECFCMDInvalido(QStringLiteral("Não existe documento para cancelar."));
        ignorando([this] {
            // Register 050 gives the coupon's COO. For each number above it up to the current
            // NumCupom, 0xDA is sent with that number between two 0xD6 commands. For example,
            // current 120 and coupon 118 give two rounds, for 120 and 119. Any failure in this
            // loop is ignored, so the cancel itself still runs.
            const QString r50 = EnviaComando(c(FS) + QStringLiteral("R") + QChar(0xC8) + QStringLiteral("050"));
            const qint64 cooCupom = numero(pos(r50, 6, 11));
            for (qint64 n = numero(NumCupom()); n > cooCupom; --n) {
                EnviaComando(fsF(0xD6), 15);
                EnviaComando(fsF(0xDA) + dig(n, 6) + c(FF) + c(FF) + c(FF), 15);
                EnviaComando(fsF(0xD6), 15);
            }
        });
        AguardaImpressao = true;
        // The cancel reply holds COO at 10–15, CCF at 16–21 and the cancelled value at 22–33.
        const QString r = EnviaComando(fsF(0xD3), 15);
        Informacoes.Clear();
        Informacoes.AddField(QStringLiteral("COO"), pos(r, 10, 15));
        Informacoes.AddField(QStringLiteral("CCF"), pos(r, 16, 21));
        Informacoes.AddField(QStringLiteral("ValorCancelado"), pos(r, 22, 33));
        NumCupomLido.clear();
        NumCCFLido.clear();
    } else {
        AguardaImpressao = true;
        EnviaComando(EhFS2000() ? escCmd(0xD3) : escCmd(0xCE), 15);
    }
    ZeraPagamento();
    // After the cancel, any report or linked coupon still open is closed as well.
    FechaRelatorio();
}

void TRURoECFDaruma::CancelaItemVendido(int numItem)
{
    // Only MFD replies are parsed, with the cancelled value at positions 13–23.
    const QString r = EnviaComando(porFamilia(fsF(0xCB), escCmd(0xCD), escCmd(0xCC)) + dig(numItem, 3));
    if (MFD) {
        Informacoes.Clear();
        Informacoes.AddField(QStringLiteral("ValorCancelado"), pos(r, 13, 23));
    }
}

void TRURoECFDaruma::CancelaItemVendidoParcial(int numItem, const kv::Decimal &quantidade)
{
    if (!MFD)
        ErroNaoImplementado(QStringLiteral("CancelaItemVendidoParcial"));
    // The scale is 10 to the power DecimaisQtd(), the same rule as the scale used in VendeItem.
    qint64 fator = 1;
    for (int i = 0; i < DecimaisQtd(); ++i)
        fator *= 10;
    const QString r = EnviaComando(fsF(0xCC) + dig(numItem, 3) + val(quantidade, int(fator), 7));
    Informacoes.Clear();
    Informacoes.AddField(QStringLiteral("ValorCancelado"), pos(r, 10, 20));
}

void TRURoECFDaruma::CancelaDescontoAcrescimoItem(int numItem, const QString &)
{
    if (!MFD)
        ErroNaoImplementado(QStringLiteral("CancelaDescontoAcrescimoItem"));
    EnviaComando(fsF(0xCD) + dig(numItem, 3));
}

// ---- Non-fiscal receipts ----
void TRURoECFDaruma::NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                                       const QString &obs, int indiceBMP)
{
    // Each step goes through the owning component instead of direct calls. Failures of subtotal
    // and payment are ignored. A failure in open, item or close cancels the receipt, ignores any
    // failure of that cancel, and rethrows the original error.
    ValidaIndiceBMP(indiceBMP, obs);
    TRURoECFComponente *comp = GetECFComponente();
    try {
        comp->AbreNaoFiscal(QString(), QString(), QString());
        comp->RegistraItemNaoFiscal(codCNF, valor, QString());
        ignorando([&] { comp->SubtotalizaNaoFiscal(kv::Decimal(), QString()); });
        ignorando([&] { comp->EfetuaPagamentoNaoFiscal(codFormaPagto, valor, QString(), false); });
        comp->FechaNaoFiscal(obs, indiceBMP);
    } catch (...) {
        ignorando([comp] { comp->CancelaNaoFiscal(); });
        throw;
    }
}

// Only MFD sends an opening command; on other families the first item opens the receipt.
void TRURoECFDaruma::AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco)
{
    NumCupomLido.clear();
    TotalCupomLido = kv::Decimal();
    RegistradoresLidos.clear();
    if (MFD)
        EnviaComando(fsF(0xDB) + cpfCnpj.trimmed() + c(FF) + nome.trimmed() + c(FF) + endereco.trimmed() + c(FF));
}

void TRURoECFDaruma::RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs)
{
    // MFD sends the code, 11 value digits and 12 zeros. Other families send the code, 13 zeros, 12
    // value digits, and a note of up to 40 characters ended by FF.
    if (MFD)
        EnviaComando(fsF(0xDC) + codCNF + val(valor, 100, 11) + QString(12, u'0'));
    else
        EnviaComando(escCmd(0xD9) + codCNF + QString(13, u'0') + val(valor, 100, 12) + obs.left(40) + c(FF));
    RegistradoresLidos.clear();
}

// Non-MFD families have no subtotal step; only the register cache is cleared.
void TRURoECFDaruma::SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &)
{
    if (MFD)
        EnviaComando(fsF(0xDF) + (descontoAcrescimo > kv::Decimal() ? QStringLiteral("3") : QStringLiteral("1"))
                     + val(descontoAcrescimo.abs(), 100, 12));
    RegistradoresLidos.clear();
}

void TRURoECFDaruma::EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor,
                                              const QString &observacao, bool imprimeVinculado)
{
    // Non-MFD families reuse the coupon payment, which updates SaldoAPagar locally.
    if (MFD)
        EnviaComando(fsF(0xE1) + codFormaPagto + val(valor, 100, 12) + observacao.left(84) + c(FF));
    else
        EfetuaPagamento(codFormaPagto, valor, observacao, imprimeVinculado, 0);
    RegistradoresLidos.clear();
}

void TRURoECFDaruma::FechaNaoFiscal(const QString &observacao, int indiceBMP)
{
    if (MFD) {
        // The logo prefix counts toward the 619-character limit, because the cut happens after it
        // is added.
        ValidaIndiceBMP(indiceBMP, observacao);
        QString texto = observacao;
        texto.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        texto = logo(indiceBMP) + texto;
        EnviaComando(fsF(0xE2) + texto.left(619) + c(FF));
    }
    RegistradoresLidos.clear();
    EmPagamento = false;
}

void TRURoECFDaruma::CancelaNaoFiscal()
{
    NumCupomLido.clear();
    // Non-MFD families cancel through CancelaCupom(0), which also closes any open report.
    if (MFD)
        EnviaComando(fsF(0xE5));
    else
        CancelaCupom(0);
    RegistradoresLidos.clear();
}

void TRURoECFDaruma::CancelaItemNaoFiscal(int numItem) { EnviaComando(fsF(0xDD) + dig(numItem, 3)); }

// Shared by Sangria (0xE3) and Suprimento (0xEC). The value is sent in 11 digits, and the logo
// plus note are cut together to 619 characters.
void TRURoECFDaruma::movimentoCaixa(char16_t cmd, const kv::Decimal &valor, const QString &obs, int indiceBMP)
{
    NumCupomLido.clear();
    ValidaIndiceBMP(indiceBMP, obs);
    EnviaComando(fsF(cmd) + val(valor, 100, 11) + (logo(indiceBMP) + obs).left(619) + c(FF));
}

void TRURoECFDaruma::Sangria(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                             const QString &descricaoFPG, int indiceBMP)
{
    // Families without MFD use the base class implementation.
    if (!MFD)
        return TRURoECFClass::Sangria(valor, obs, descricaoCNF, descricaoFPG, indiceBMP);
    movimentoCaixa(0xE3, valor, obs, indiceBMP);
}

void TRURoECFDaruma::Suprimento(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                                const QString &descricaoFPG, int indiceBMP)
{
    if (!MFD)
        return TRURoECFClass::Suprimento(valor, obs, descricaoCNF, descricaoFPG, indiceBMP);
    movimentoCaixa(0xEC, valor, obs, indiceBMP);
}

// ---- Drawer, readings X and Z ----
void TRURoECFDaruma::AbreGaveta()
{
    // Retrying is switched off for both drawer commands. Each command's failure is swallowed on
    // its own, so the saved ReTentar value is always restored.
    const bool retentar = ReTentar;
    ReTentar = false;
    ignorando([this] { EnviaComando(c(ESC) + QStringLiteral("p000")); });
    ignorando([this] { EnviaComando(escCmd(0xE6), 5); });
    ReTentar = retentar;
}

void TRURoECFDaruma::LeituraX()
{
    NumCupomLido.clear();
    AguardaImpressao = true;
    if (MFD)
        EnviaComando(fsF(0xEB) + QStringLiteral("0"));
    else
        EnviaComando(EhFS2000() ? escCmd(0xFA) : escCmd(0xCF), 40);
    RegistradoresLidos.clear();
}

void TRURoECFDaruma::ReducaoZ(const QDateTime &dataHora)
{
    QDateTime quando = dataHora;
    // An invalid time, epoch zero or the date 1899-12-30 counts as no time given. The component's
    // clock is used when the owner is a TRURoECF, and the driver's own DataHora otherwise.
    if (!quando.isValid() || quando.toMSecsSinceEpoch() == 0 || quando.date() == QDate(1899, 12, 30)) {
        auto *comp = dynamic_cast<TRURoECF *>(GetECFComponente());
        quando = comp ? comp->DataHora() : DataHora();
    }
    reducaoZ(quando, 0);
}

void TRURoECFDaruma::reducaoZ(const QDateTime &quando, int repeticao)
{
    NumCupomLido.clear();
    AguardaImpressao = true;
    // The date and time are sent as twelve digits in the order day, month, year, hour, minute,
    // second.
    const QString data = quando.toString(QStringLiteral("ddMMyyhhmmss"));
    try {
        if (MFD)
            EnviaComando(fsF(0xEA) + data, 15);
        else
            EnviaComando((EhFS2000() ? escCmd(0xFC) : escCmd(0xD0)) + data, 180);
    } catch (const ERURoECFErro &e) {
        // Only MFD errors whose message contains "078" are retried. Attempts are counted as
        // repeticao+1, and the method gives up at kMaxRepeticoesZ078.
        if (!MFD || !e.message().contains(QStringLiteral("078")))
            throw;
        // "078": a coupon is still open. Cancel it and try again, a few times.
        if (repeticao >= kMaxRepeticoesZ078)
            throw ERURoECFErro(QStringLiteral("Redução Z não realizada: a Impressora %1 respondeu o erro estendido "
                                              "078 (CF aberto) em %2 tentativas seguidas, mesmo após cancelar o "
                                              "cupom aberto.")
                                   .arg(ModeloStr())
                                   .arg(repeticao + 1));
        CancelaCupom(0);
        reducaoZ(quando, repeticao + 1);
        return;
    }
    RegistradoresLidos.clear();
}

// ---- Reports and linked coupons ----
void TRURoECFDaruma::AbreRelatorioGerencial(int indice)
{
    NumCupomLido.clear();
    if (MFD) {
        // An index of zero or below opens report "01" without a lookup. A positive index becomes
        // two digits and must exist in the report table.
        QString codigo = QStringLiteral("01");
        if (indice > 0) {
            codigo = dig(indice, 2);
            if (!AchaRGIndice(codigo))
                throw ERURoECFErro(QStringLiteral("Relatório Gerencial: ") + codigo
                                   + QStringLiteral(" não foi cadastrado."));
        }
        // Set after the lookup: the table's reading is no printing command.
        AguardaImpressao = true;
        EnviaComando(fsF(0xE6) + codigo, 5);
        TipoRelatorioAberto = u'G';
    } else {
        AguardaImpressao = true;
        EnviaComando(EhFS2000() ? escCmd(0xD6) : escCmd(0xD3), 30);
    }
}

void TRURoECFDaruma::LinhaRelatorioGerencial(const QString &linha, int indiceBMP)
{
    // Lines are first wrapped to Colunas, using at least 1 column.
    const QString texto = AjustaLinhasECF(linha, std::max(Colunas, 1));
    if (!MFD) {
        const QString cmd = EhFS2000() ? escCmd(0xD7) : escCmd(0xD5);
        // Non-MFD families send one command per line. Dropping the empty piece after a final LF
        // keeps a blank line from being printed.
        QStringList linhas = texto.split(QChar(LF));
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
        for (const QString &l : linhas)
            EnviaComando(cmd + l + QChar(LF));
        return;
    }
    ValidaIndiceBMP(indiceBMP, linha);
    // When no report type is known, register 56 decides: "4" gives G, "3" gives V, anything else a
    // blank. A V report takes 0xD5 and any other type takes 0xE7.
    if (TipoRelatorioAberto != u'G' && TipoRelatorioAberto != u'V') {
        const QString doc = registrador(56).trimmed();
        TipoRelatorioAberto = doc == QStringLiteral("4") ? QChar(u'G') : doc == QStringLiteral("3") ? QChar(u'V') : QChar(u' ');
    }
    const int colunas = std::max(Colunas, 1);
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        const QString resto = texto.mid(inicio);
        QString bloco;
        bool porColunas = false;
        // Texts of 620 or more characters are cut at the last LF within the first 619. For
        // example, 700 characters with an LF at index 600 are sent as 601 and then 99 characters.
        // With no LF, Colunas characters are cut instead.
        if (resto.size() >= 620) {
            const qsizetype lf = resto.left(619).lastIndexOf(QChar(LF));
            if (lf >= 0) {
                bloco = resto.left(lf + 1);
            } else {
                bloco = resto.left(colunas);
                porColunas = true;
            }
        } else {
            bloco = resto;
        }
        const int linhas = int(bloco.count(QChar(LF)));
        // Printing wait is requested only for blocks of 16 lines or more: 40 lines give espera 10
        // and set the flag, while 15 lines give 3 and clear it.
        const int espera = linhas / 4;
        AguardaImpressao = espera > 3;
        EnviaComando((TipoRelatorioAberto == u'V' ? fsF(0xD5) : fsF(0xE7)) + logo(indiceBMP) + bloco + c(FF), espera);
        inicio += bloco.size();
        // After a cut by columns, an LF that directly follows is skipped so it does not print as
        // an empty line.
        if (porColunas && !bloco.endsWith(QChar(LF)) && inicio < texto.size() && texto.at(inicio) == QChar(LF))
            ++inicio;
    }
}

void TRURoECFDaruma::AbreCupomVinculado(const QString &coo, const QString &codFormaPagto,
                                        const QString &codComprovanteNaoFiscal, const kv::Decimal &valor)
{
    NumCupomLido.clear();
    // The COO is zero-filled to 6 characters, so "123" becomes "000123"; longer values are kept.
    const QString numCoo = coo.trimmed().rightJustified(6, u'0');
    const QString v = val(valor, 100, 12);
    if (MFD) {
        // A code made only of letters is replaced by its first letter's code minus 64, in two
        // digits. "A" gives "01" and "C" gives "03", but a lowercase "a" gives "33".
        QString forma = codFormaPagto.trimmed();
        bool letras = !forma.isEmpty();
        for (QChar ch : forma)
            letras = letras && ch.isLetter();
        if (letras)
            forma = dig(forma.at(0).unicode() - 64, 2);
        AguardaImpressao = true;
        // The consumer block goes with this command, so it is marked as sent and FechaCupom does
        // not repeat it.
        EnviaComando(fsF(0xD4) + forma + QStringLiteral("01") + numCoo + v + consumidorMFD());
        Consumidor.SetEnviado(true);
        TipoRelatorioAberto = u'V';
    } else if (EhClassica()) {
        // Classic family: the payment must exist. The linked receipt is found by its code or, when
        // none is given, by the payment's description. Either lookup failing throws.
        TRURoECFFormaPagamento *fpg = AchaFPGIndice(codFormaPagto);
        if (!fpg)
            throw ERURoECFErro(QStringLiteral("Forma de Pagamento: ") + codFormaPagto
                               + QStringLiteral(" não foi cadastrada."));
        TRURoECFComprovanteNaoFiscal *cnf = nullptr;
        if (!codComprovanteNaoFiscal.trimmed().isEmpty()) {
            cnf = AchaCNFVinculadoIndice(codComprovanteNaoFiscal);
            if (!cnf)
                throw ERURoECFErro(QStringLiteral("Comprovante NÃO Fiscal Vinculado: ") + codComprovanteNaoFiscal
                                   + QStringLiteral(" não cadastrado."));
        } else {
            cnf = AchaCNFVinculadoDescricao(fpg->Descricao);
            if (!cnf)
                throw ERURoECFErro(
                    QStringLiteral("Não existe nenhum Comprovante NÃO Fiscal Vinculado com a Descrição: ")
                    + fpg->Descricao);
        }
        AguardaImpressao = true;
        EnviaComando(escCmd(0xDB) + cnf->Indice + fpg->Indice + numCoo + v, 8);
    } else {
        AguardaImpressao = true;
        // Other families send the payment code exactly as given.
        EnviaComando(escCmd(0xD5) + codFormaPagto + numCoo + v, 8);
    }
}

// Linked-coupon lines use the report path with no logo.
void TRURoECFDaruma::LinhaCupomVinculado(const QString &linha) { LinhaRelatorioGerencial(linha, 0); }

void TRURoECFDaruma::SegundaViaVinculado()
{
    NumCupomLido.clear();
    EnviaComando(fsF(0xD8));
}

void TRURoECFDaruma::ReimpressaoVinculado()
{
    NumCupomLido.clear();
    EnviaComando(fsF(0xD9));
}

void TRURoECFDaruma::FechaRelatorio()
{
    if (MFD) {
        // Register 56 selects the close command: "2" sends 0xE2 (the same as FechaNaoFiscal), "3"
        // sends 0xD6, "4" sends 0xE8. Any other value sends nothing.
        const QString doc = registrador(56).trimmed();
        if (doc == QStringLiteral("2"))
            EnviaComando(fsF(0xE2), 8);
        else if (doc == QStringLiteral("3"))
            EnviaComando(fsF(0xD6), 8);
        else if (doc == QStringLiteral("4"))
            EnviaComando(fsF(0xE8), 8);
        TipoRelatorioAberto = u' ';
    } else if (EhClassica()) {
        // The classic status reply is checked at position 8; "0" or "3" sends the close.
        const QString ef = EnviaComando(escCmd(0xEF));
        const QString doc = pos(ef, 8, 8);
        if (doc == QStringLiteral("0") || doc == QStringLiteral("3")) {
            AguardaImpressao = true;
            EnviaComando(escCmd(0xD4), 8);
        }
    } else {
        const QString eb = EnviaComando(escCmd(0xEB));
        const QString doc = pos(eb, 7, 7);
        // The empty check is needed because QString::contains with an empty string returns true.
        if (!doc.isEmpty() && QStringLiteral("2345").contains(doc)) {
            AguardaImpressao = true;
            EnviaComando(escCmd(0xD8), 8);
        }
    }
}

void TRURoECFDaruma::CortaPapel(bool corteParcial)
{
    if (!MFD)
        return TRURoECFClass::CortaPapel(corteParcial);
    // Register 113 is compared as text, so an empty reply or one below "1" falls back to the base
    // cut. SubModeloIndice 6 falls back too. Indexes above 6 add 0x00 for a partial cut or 0x01
    // for a full one.
    const QString r113 = registrador(113);
    if (r113 < QStringLiteral("1") || SubModeloIndice == 6)
        return TRURoECFClass::CortaPapel(corteParcial);
    QString cmd = c(FS) + QStringLiteral("N") + QChar(0xCA);
    if (SubModeloIndice > 6)
        cmd += corteParcial ? QChar(u'\0') : QChar(0x01);
    EnviaComando(cmd);
    // A short pause follows the cut command.
    dormir(100);
}

// ---- Cheque ----
void TRURoECFDaruma::ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido,
                                   const QString &cidade, const QDateTime &data, const QString &observacao)
{
    // The handler of DoOnChequeEstado can clear continuar. Bank, city, date and payee are sent
    // before the chqPosicione step. Only the answers at chqPosicione and chqAutenticacao are
    // checked, and either refusal cancels the cheque.
    bool continuar = true;
    DoOnChequeEstado(chqIdle, continuar);
    const QString numBanco = dig(numero(banco), 3);
    const QString fav = favorecido.trimmed().left(65);
    const QString cid = cidade.trimmed().left(25);
    const QString obs = observacao.trimmed().left(80);
    const QString dia = data.toString(QStringLiteral("ddMMyyyy"));
    // The value is always printed as positive, in 12 digits at scale 100.
    const QString v = val(valor.abs(), 100, 12);
    EnviaComando(escCmd(0xBE) + QStringLiteral("20"));
    EnviaComando(c(ESC) + QStringLiteral("b") + numBanco);
    EnviaComando(c(ESC) + QStringLiteral("c") + cid + c(FF));
    EnviaComando(c(ESC) + QStringLiteral("d") + dia);
    EnviaComando(c(ESC) + QStringLiteral("f") + fav + c(FF));
    AguardaImpressao = true;
    DoOnChequeEstado(chqPosicione, continuar);
    if (!continuar) {
        CancelaImpressaoCheque();
        return;
    }
    DoOnChequeEstado(chqImprimindo, continuar);
    EnviaComando(c(ESC) + QStringLiteral("v") + v);
    DoOnChequeEstado(chqRetire, continuar);
    if (!obs.isEmpty()) {
        AguardaImpressao = true;
        DoOnChequeEstado(chqAutenticacao, continuar);
        if (continuar)
            EnviaComando(c(ESC) + QStringLiteral("t") + obs + c(FF));
        else
            CancelaImpressaoCheque();
    }
}

void TRURoECFDaruma::CancelaImpressaoCheque() { EnviaComando(c(ESC) + QStringLiteral("mE")); }

// ---- Configuration switches ----
void TRURoECFDaruma::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }

// Indexes up to 2 use a 40-character mask in which only position 6 holds the flag (5 X, flag, 34
// X). Other indexes use the FS 'C' form. The overload without arguments toggles the current
// HorarioVerao().
void TRURoECFDaruma::MudaHorarioVerao(bool eHorarioVerao)
{
    const QString flag = eHorarioVerao ? QStringLiteral("1") : QStringLiteral("0");
    if (SubModeloIndice <= 2)
        EnviaComando(escCmd(0xE4) + QString(5, u'X') + flag + QString(34, u'X'));
    else
        EnviaComando(c(FS) + QStringLiteral("C") + QChar(0xC8) + flag);
}

// The rounding flag is position 5 of the same 40-character mask. ArredondaLido is blanked after
// the change so the previous reading no longer stands.
void TRURoECFDaruma::MudaArredondamento(bool arredondar)
{
    EnviaComando(escCmd(0xE4) + QString(4, u'X') + (arredondar ? QStringLiteral("1") : QStringLiteral("0"))
                 + QString(35, u'X'));
    ArredondaLido = u' ';
}

void TRURoECFDaruma::ImpactoAgulhas(int nivelForca)
{
    // MFD models ignore this. Others set position 14 of the mask: levels below 3 send "0", and all
    // higher levels send "2".
    if (MFD)
        return;
    EnviaComando(escCmd(0xE4) + QString(13, u'X') + (nivelForca < 3 ? QStringLiteral("0") : QStringLiteral("2"))
                 + QString(26, u'X'));
}

// ---- Identification and coding ----
void TRURoECFDaruma::IdentificaOperador(const QString &nomeOperador)
{
    // The operator name is fitted to 20 columns on both families.
    const QString nome = ColunasECF(nomeOperador, 20);
    if (MFD)
        EnviaComando(c(FS) + QStringLiteral("C") + QChar(0xD1) + nome);
    else
        EnviaComando(escCmd(0xDA) + QStringLiteral("O") + nome);
}

void TRURoECFDaruma::IdentificaPAF(const QString &nomeVersao, const QString &md5)
{
    // The MD5 and name are each fitted to 42 columns. DescarregaDLL runs in its own guarded call,
    // so it is attempted even when loading or configuring fails.
    EnviaComando(c(FS) + QStringLiteral("C") + QChar(0xD6) + ColunasECF(md5, 42) + ColunasECF(nomeVersao, 42));
    // The library keeps the same identification for its own reports; the
    // printer already has it, so a library that fails costs nothing here.
    ignorando([&] {
        CarregaFuncoesDLL();
        ConfiguraDLL(QString());
        chamaDLL("regAlterarValor_Daruma", {QStringLiteral("ECF\\MensagemApl1"), md5});
        chamaDLL("regAlterarValor_Daruma", {QStringLiteral("ECF\\MensagemApl2"), nomeVersao});
    });
    ignorando([this] { DescarregaDLL(); });
}

bool TRURoECFDaruma::DecodificaTexto(QChar operacao, const QString &texto, QString &resposta)
{
    if (!MFD)
        throw ERURoECFErro(QStringLiteral("A Impressora não suporta este comando ! "));
    // Allowed only for SubModeloIndice 3 or 5 with Versao above 10400, and for 6 to 8 with Versao
    // 10001 or more.
    const qint64 versao = numero(Versao);
    const bool permitido = ((SubModeloIndice == 3 || SubModeloIndice == 5) && versao > 10400)
                           || (SubModeloIndice >= 6 && SubModeloIndice <= 8 && versao >= 10001);
    if (!permitido)
        throw ERURoECFErro(QStringLiteral("Versão do Firmeware da Impressora não suporta este comando ! "));
    const QString r = EnviaComando(fsF(0xF4) + operacao + texto + c(FF), 10);
    // The answer runs from index 9 up to the last 3 characters. For example, a 15-character reply
    // gives mid(9, 3); shorter replies give an empty answer.
    resposta = r.mid(9, std::max<qsizetype>(0, r.size() - 3 - 9));
    // False is returned only when operation 'V' answers "0".
    return !(operacao == u'V' && resposta == QStringLiteral("0"));
}

// ---- Tags and barcodes ----
QString TRURoECFDaruma::TraduzirTag(const QString &tag) { return TagParaComando(tag); }

QString TRURoECFDaruma::TagParaComando(const QString &tag)
{
    // Each sequence carries its own length, because fromLatin1 with a length keeps embedded zero
    // bytes that a C string would end on. An unknown tag yields an empty string.
    static const struct {
        const char *tag;
        const char *cmd;
        int tamanho;
    } tags[] = {{"<e>", "\x1BW\x01", 3},  {"</e>", "\x1BW\x00", 3}, {"<n>", "\x1BG\x01", 3}, {"</n>", "\x1BG\x00", 3},
                {"<s>", "\x1B-\x01", 3},  {"</s>", "\x1B-\x00", 3}, {"<c>", "\x1B\x0F", 2},  {"</c>", "\x12", 1}};
    for (const auto &t : tags)
        if (tag == QLatin1StringView(t.tag))
            return QString::fromLatin1(t.cmd, t.tamanho);
    return QString();
}

QString TRURoECFDaruma::TraduzirTagBloco(const QString &tag, const QString &conteudo)
{
    // The owner's barcode settings are used when the owner is a TRURoECF; otherwise default
    // settings are used.
    TRURoECFConfigBarras config;
    if (auto *comp = dynamic_cast<TRURoECF *>(Owner()))
        config = comp->ConfigBarras;
    return TraduzBlocoBarras(tag, conteudo, config, false);
}

QString TRURoECFDaruma::TraduzBlocoBarras(const QString &tag, const QString &conteudo,
                                          const TRURoECFConfigBarras &config, bool escEcf)
{
    // Known barcode tags map to types 1 to 11. An unknown tag returns the content unchanged.
    static const struct {
        const char *tag;
        int tipo;
    } barras[] = {{"<ean13>", 1}, {"<ean8>", 2},    {"<std>", 3},  {"<inter>", 4},   {"<code128>", 5}, {"<code39>", 6},
                  {"<code93>", 7}, {"<upca>", 8},   {"<codabar>", 9}, {"<msi>", 10}, {"<code11>", 11}};
    for (const auto &b : barras)
        if (tag == QLatin1StringView(b.tag))
            return MontaCodigoBarras(b.tipo, conteudo, config, escEcf);
    return conteudo;
}

QString TRURoECFDaruma::MontaCodigoBarras(int tipo, const QString &conteudo, bool escEcf)
{
    TRURoECFConfigBarras config;
    if (auto *comp = dynamic_cast<TRURoECF *>(Owner()))
        config = comp->ConfigBarras;
    return MontaCodigoBarras(tipo, conteudo, config, escEcf);
}

QString TRURoECFDaruma::MontaCodigoBarras(int tipo, const QString &conteudo, const TRURoECFConfigBarras &config,
                                          bool escEcf)
{
    // Width is clamped to 2–5. A height of 0 means 50 in the escEcf form and 5 otherwise; other
    // heights are clamped to 5–99. For example, the non-escEcf form with type 1, width 3, height 0
    // and the code shown sends "01", "3", "05", "01", the content and NUL.
    const int largura = std::clamp(config.LarguraLinha, 2, 5);
    const int altura = config.Altura == 0 ? (escEcf ? 50 : 5) : std::clamp(config.Altura, 5, 99);
    const int mostra = config.MostrarCodigo ? 1 : 0;
    // The escEcf form sends type, width, height and flag as raw character values rather than
    // digits.
    if (escEcf)
        return c(ESC) + QStringLiteral("b") + QChar(tipo) + QChar(largura) + QChar(altura) + QChar(mostra) + conteudo
               + QChar(u'\0') + QChar(0x16) + QChar(0x12);
    return c(ESC) + QStringLiteral("b") + dig(tipo, 2) + QString::number(largura) + dig(altura, 2) + dig(mostra, 2)
           + conteudo + QChar(u'\0');
}
