/*
 * Carries out the printer's fiscal documents: sales receipts, non-fiscal receipts, X and Z
 * readings, fiscal memory readings, management and linked reports, cheques and daylight-saving
 * changes. Each operation builds a command string and sends it with EnviaComando, or with
 * enviaImprimindo when the command prints. A sale keeps its running state in Itens,
 * TotalAcumulado, TotalPagoAcumulado and DescontoAcrescimo. VendeItem, SubtotalizaCupom,
 * EfetuaPagamento and FechaCupom update these fields in that order and store them in an INI state
 * file through GravaEstado. LeEstado reads that file back when Ativar runs. Cheque layouts are
 * loaded on first use, from a file or from the built-in table.
 */
#include "ecf/dataregis/TRURoECFDataRegis.h"

#include "core/PastaPrograma.h"
#include "ecf/base/ArquivoEstadoECF.h"
#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/dataregis/ApoioDataRegis.h"
#include "platform/util/ArquivoIni.h"
#include "platform/util/BaseException.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Bank code and layout of each built-in cheque row, in the printer's order.
constexpr const char *kLayoutsPadrao =
    "001 02750412070010001325; 003 01650400060009001121; 004 02650500070009001122; 006 02650500070009001122; 008 01750500070010001230; 022 00760300050008001123; 027 01650401060008001026; 028 02650500070010001222; 029 01750500090011001424; 031 02650500070009001122; 033 01690500080010001237; 034 01650400060008001021; 037 01650400060009001121; 038 02750610080011001425; 039 01650410060008001021; 041 02760500080011001331; 048 01740300060009001120; 070 01650400060009001121; 104 01750410060009001537; 106 01780500080010001227; 150 02650500070009001122; 151 01750400070009001219; 152 01650400060009001121; 153 01650500070009001122; 168 01650400070009001125; 207 01730400070010001227; 215 01730400060009001136; 219 01650400070009001125; 220 01650400060009001121; 230 01700400060009001228; 231 01740400060009001229; 237 03720600090012001534; 244 01650500070009001223; 254 01650400070010001325; 275 01720500070009001232; 282 01650400060009001121; 291 02720400070009001222; 294 01650400070009001125; 302 01650400060009001121; 320 02650500070009001122; 334 01750400070009001128; 341 02800512070010001334; 344 01650400070009001125; 346 01760400070009001231; 347 00710400070010001326; 353 01750300050008001132; 366 02650502080010001223; 369 01650500070009001122; 370 01650400060009001121; 372 01750400070010001323; 376 01650400070009001125; 388 02650500070010001222; 389 01650500070009001223; 392 02760600090011001338; 394 00740300050008001223; 399 02750510080011001425; 409 02700500080011001334; 415 02730502080211021323; 420 01650400070009001125; 422 01750400060009001226; 424 01750500070009001222; 434 01650400060009001121; 453 01650400060009001128; 466 01650400060009001126; 472 02650500070010001222; 473 01650400060009001121; 477 02760600080011001325; 479 00750400070009001225; 480 02650500070009001125; 487 02650500070009001122; 493 01650500070009001122; 494 01650400070009001121; 495 01650400070009001121; 498 01650400060008001021; 602 02650500070009001125; 605 01650400060008001124; 606 01650500070009001122; 611 01650400070009001125; 642 01740500080011001338; 748 02750410070010001325; 999 02750400060009001232; 756 02700509080011001435; 356 02670512080511051445";

// The state file has three sections: the printer's identity, the running totals, and the sold
// items keyed by a three-digit index.
const QString kSecaoECF = QStringLiteral("ECF");
const QString kSecaoVariaveis = QStringLiteral("Variaveis");
const QString kSecaoItens = QStringLiteral("Itens");

// Splits text into lines and accepts CRLF or LF. A trailing newline gives no empty last line, so
// "a\nb\n" yields two lines, while "a\n\nb" keeps its empty middle line.
QStringList linhasDe(const QString &texto)
{
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList linhas = t.split(u'\n');
    if (!linhas.isEmpty() && linhas.constLast().isEmpty())
        linhas.removeLast();
    return linhas;
}

// A key that is missing or empty reads as a zero decimal, so a state file from before a field
// existed still loads.
kv::Decimal leNumero(const kv::ArquivoIni &ini, const QString &chave)
{
    const QString texto = ini.ReadString(kSecaoVariaveis, chave, QString());
    return texto.isEmpty() ? kv::Decimal() : LerNumeroEstadoECF(texto);
}

} // namespace

// Builds the built-in table in the same line format as the layout file: a three-character bank
// code, a 24-column name, then 20 layout characters. AchaLayoutCheque reads columns 28 to 47,
// which are exactly the layout, since 3 + 24 = 27.
QStringList TRURoECFDataRegis::LayoutsChequePadrao()
{
    QStringList linhas;
    // Entries are separated by "; ". Each entry is a code, a space and the layout, so mid(4, 20)
    // skips the code and the space.
    for (const QString &par : QString::fromLatin1(kLayoutsPadrao).split(QStringLiteral("; "))) {
        const QString codigo = par.left(3);
        const QString nome = codigo == u"001" ? QStringLiteral("BANCO DO BRASIL S/A") : QStringLiteral("BANCO ") + codigo;
        linhas << codigo + ColunasECF(nome, 24) + par.mid(4, 20);
    }
    return linhas;
}

// Clears only memory; callers store the result with GravaEstado. With false, TotalAcumulado
// survives, as FechaCupom wants. Cancellations, readings and LeEstado pass true.
void TRURoECFDataRegis::zeraCupom(bool totalAcumulado)
{
    Itens.clear();
    TotalPagoAcumulado = kv::Decimal();
    DescontoAcrescimo = kv::Decimal();
    if (totalAcumulado)
        TotalAcumulado = kv::Decimal();
}

// Raises AguardaImpressao before a command that prints. If sending throws, the flag is lowered
// again before the exception goes on, so it stays raised only after a command that was accepted.
QString TRURoECFDataRegis::enviaImprimindo(const QString &cmd, int timeOutMinimo)
{
    AguardaImpressao = true;
    try {
        return EnviaComando(cmd, timeOutMinimo);
    } catch (...) {
        AguardaImpressao = false;
        throw;
    }
}

// No command is sent, because the first VendeItem opens the receipt. When the printer reports it
// is free, FechaCupom is called only to clear leftover local state and store it.
void TRURoECFDataRegis::AbreCupom()
{
    if (Estado() == estLivre)
        FechaCupom(QString(), 0);
}

void TRURoECFDataRegis::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                                  const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                                  const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                                  const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int)
{
    // The quantity is sent with factor 1000 in six digits, so 999.999 is the largest that fits. A
    // negative quantity is refused before anything is sent.
    if (qtd > kv::Decimal::fromString(u"999.999") || qtd.sign() < 0)
        throw ERURoECFCMDInvalido(QStringLiteral("Quantidade inválida: a impressora DataRegis aceita até 999,999"));
    const QString unid = ColunasECF(unidade, 2);
    QString cod = codigo;
    // A code shorter than six characters after trimming is zero-padded on the left, so "42"
    // becomes "000042". Longer codes go unchanged.
    if (cod.trimmed().size() < 6)
        cod = cod.rightJustified(6, u'0');
    // The item number is the next position, Itens.size() + 1. The third item gives "000042 003
    // RICE", for example.
    QString d = cod + u' ' + DigitosECF(Itens.size() + 1, 3) + u' ' + descricao.trimmed();
    // The field is 36 columns, or 76 only when DescricaoGrande is set and the text runs past 36.
    d = ColunasECF(d, DescricaoGrande && d.size() > 36 ? 76 : 36);
    const QString q = ValorDigitosECF(qtd, 1000, 6);
    QString p;
    // With "%", the given value is already the percentage. Otherwise a money amount becomes a
    // percentage of the item total: 2.00 off a total of 10.00 is sent as 20.
    if (tipoDescontoAcrescimo == u"%") {
        p = ValorDigitosECF(valorDescontoAcrescimo, 100, 4);
    } else {
        const kv::Decimal total = valorUnitario.multiply(qtd);
        // A zero total has nothing to divide by, so it accepts no money discount. With no discount
        // it sends four zeros.
        if (total.isZero()) {
            if (!valorDescontoAcrescimo.isZero())
                throw ERURoECFCMDInvalido(
                    QStringLiteral("Desconto ou acréscimo em valor não é possível num item de total zero"));
            p = DigitosECF(0, 4);
        } else {
            p = ValorDigitosECF(valorDescontoAcrescimo.divide(total).multiply(kv::Decimal(100)), 100, 4);
        }
    }
    const bool acrescimo = descontoAcrescimo == u"A";
    // A unit price with more than two decimals, such as 1.235, is sent in thousandths with the
    // letter 'a', or 'w' for a surcharge, plus a trailing "A". Two-decimal prices use 'A', or 'v'
    // for a surcharge.
    const bool tresDecimais = valorUnitario.round(2) != valorUnitario;
    const QString u = tresDecimais ? ValorDigitosECF(valorUnitario, 1000, 9) : ValorDigitosECF(valorUnitario, 100, 9);
    const QString m = tresDecimais ? QStringLiteral("A") : QString();
    const QChar letra = tresDecimais ? (acrescimo ? u'w' : u'a') : (acrescimo ? u'v' : u'A');
    // The record is the command without its letter and without the trailing "A".
    // CancelaItemVendido sends it after "b" to cancel this item.
    QString registro = d + aliquotaICMS + q + u + p;
    QString cmd = letra + d + aliquotaICMS + q + u + p + m;
    // Families 05 and 06 also take a two-character unit index. An unknown unit falls back to "UN".
    // With neither registered, the item is refused before anything is sent.
    if (EhModelo0506()) {
        TRURoECFUnidadeMedida *um = AchaUMDDescricao(unid);
        if (!um)
            um = AchaUMDDescricao(QStringLiteral("UN"));
        if (!um)
            throw ERURoECFErro(QStringLiteral("Unidade de Medida não cadastrada"));
        const QString indice = ColunasECF(um->Indice, 2);
        cmd += indice;
        registro += indice;
    }
    // The first item opens the receipt on paper, so it goes through enviaImprimindo with a minimum
    // timeout of 10. Later items are plain commands.
    if (Itens.isEmpty())
        enviaImprimindo(cmd, 10);
    else
        EnviaComando(cmd);

    // The local state changes only after the printer accepted the item. A new item discards any
    // pending subtotal discount and payment total.
    DescontoAcrescimo = kv::Decimal();
    TotalPagoAcumulado = kv::Decimal();
    Itens << registro;
    const kv::Decimal produto = qtd.multiply(valorUnitario);
    // The local total follows the printer's rounding. A three-decimal price rounds the product, so
    // 3 x 0.335 = 1.005 gives 1.01. Other prices truncate, so 1.333 x 1.50 = 1.9995 gives 1.99.
    TotalAcumulado = TotalAcumulado + (tresDecimais ? produto.round(2) : produto.round(9).truncate(2));
    // The first item writes the full state, identity included. Each later item only rewrites the
    // total and adds its own key, Itens.size() - 1; the third item adds "002", for example.
    if (Itens.size() == 1) {
        GravaEstado();
    } else {
        kv::GravaArquivoEstadoECF(*this, ArqEstado, [&] {
            kv::ArquivoIni ini(ArqEstado);
            ini.Carregar();
            ini.WriteString(kSecaoVariaveis, QStringLiteral("TotalAcumulado"), TextoNumeroEstadoECF(TotalAcumulado));
            ini.WriteString(kSecaoItens, DigitosECF(Itens.size() - 1, 3), registro);
            ini.Gravar();
        });
    }
}

// numItem counts from 1, as printed. The printer's subtotal then replaces the local total, because
// the cancelled amount is not computed locally.
void TRURoECFDataRegis::CancelaItemVendido(int numItem)
{
    if (numItem < 1 || numItem > Itens.size())
        throw ERURoECFErro(QStringLiteral("Item (") + DigitosECF(numItem, 3) + QStringLiteral(") não encontrado"));
    EnviaComando(QStringLiteral("b") + Itens.at(numItem - 1));
    TotalAcumulado = Subtotal();
    GravaEstado();
}

// Only the footer is sent. The discount is kept, positive for a surcharge and negative for a
// discount, and goes out with the first payment. A non-zero TotalPagoAcumulado means a payment was
// already made, so a second subtotal is refused.
void TRURoECFDataRegis::SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape)
{
    if (!TotalPagoAcumulado.isZero())
        throw ERURoECFErro(QStringLiteral("SubTotalizaCupom já efetuado"));
    EnviaRodape(mensagemRodape);
    DescontoAcrescimo = descontoAcrescimo;
    TotalPagoAcumulado = kv::Decimal();
    GravaEstado();
}

// Blank text sends nothing. Otherwise the six footer slots go in one "S" command: "S" plus a line
// padded to Colunas, or "N" plus blanks. At 40 columns that is 6 x 41 = 246 parameter characters,
// within the 255 that MontaFrame allows.
void TRURoECFDataRegis::EnviaRodape(const QString &texto)
{
    if (texto.trimmed().isEmpty())
        return;
    const QStringList linhas = linhasDe(AjustaLinhasECF(texto, Colunas, 6));
    QString cmd = QStringLiteral("S");
    for (int i = 0; i < 6; ++i)
        cmd += i < linhas.size() ? QStringLiteral("S") + ColunasECF(linhas.at(i), Colunas)
                                 : QStringLiteral("N") + QString(Colunas, u' ');
    EnviaComando(cmd);
}

namespace {

// Only families 03 and 04 carry an 18-column observation in payment commands. The others send
// none.
QString observacaoPagamento(const TRURoECFDataRegis &ecf, const QString &observacao)
{
    return ecf.EhModelo03() || ecf.EhModelo04() ? ColunasECF(observacao, 18) : QString();
}

} // namespace

void TRURoECFDataRegis::EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor,
                                        const QString &observacao, bool, int)
{
    const QString obs = observacaoPagamento(*this, observacao);
    QString cmd;
    // A pending subtotal discount goes with this payment in the "c" command: the payment and the
    // absolute discount, 14 digits each, then "A" for a positive value or "D" for a negative one.
    if (!DescontoAcrescimo.isZero()) {
        const QString s = DescontoAcrescimo.sign() > 0 ? QStringLiteral("A") : QStringLiteral("D");
        const kv::Decimal absoluto = DescontoAcrescimo.abs().round(4).round(2);
        cmd = QStringLiteral("c") + codFormaPagto + obs + ValorDigitosECF(valor, 100, 14)
              + ValorDigitosECF(absoluto, 100, 14) + s;
    } else {
        cmd = QStringLiteral("D") + codFormaPagto + obs + ValorDigitosECF(valor, 100, 14);
    }
    enviaImprimindo(cmd, 15);
    // After a payment the running total is zero, and TotalPagoAcumulado holds payments net of the
    // discount. Paying 50.00 with a -5.00 discount leaves 55.00, which Subtotal combines with the
    // printer's remainder. GravaEstado then drops Itens.
    TotalAcumulado = kv::Decimal();
    TotalPagoAcumulado = TotalPagoAcumulado + valor - DescontoAcrescimo;
    DescontoAcrescimo = kv::Decimal();
    GravaEstado();
}

// Sends nothing. It clears items, payments and discount but keeps TotalAcumulado, then stores the
// state.
void TRURoECFDataRegis::FechaCupom(const QString &, int)
{
    zeraCupom(false);
    GravaEstado();
}

void TRURoECFDataRegis::CancelaCupom(int)
{
    // A receipt still in sale or payment is first paid with form "00" for its subtotal, and then
    // "F" cancels it. In sale, a zero subtotal sends no "F".
    bool enviaCancelamento = true;
    const TRURoECFEstado estado = Estado();
    if (estado == estVenda) {
        const kv::Decimal v = Subtotal();
        SubtotalizaCupom(kv::Decimal(), QString());
        EfetuaPagamento(QStringLiteral("00"), v, QString(), false, 0);
        enviaCancelamento = !v.isZero();
    } else if (estado == estPagamento) {
        EfetuaPagamento(QStringLiteral("00"), Subtotal(), QString(), false, 0);
    }
    if (enviaCancelamento)
        enviaImprimindo(QStringLiteral("F"), 20);
    // Every local total is cleared afterwards, TotalAcumulado included.
    zeraCupom(true);
    GravaEstado();
}

// Sends nothing; it only resets the payment and discount bookkeeping used by the later steps.
void TRURoECFDataRegis::AbreNaoFiscal(const QString &, const QString &, const QString &)
{
    TotalPagoAcumulado = kv::Decimal();
    DescontoAcrescimo = kv::Decimal();
}

void TRURoECFDataRegis::RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs)
{
    // Blank text is printed as 36 underscores. Text longer than 36 columns gets the 76-column
    // field, as with sale items.
    QString texto = obs.trimmed();
    if (texto.isEmpty())
        texto = QString(36, u'_');
    texto = ColunasECF(texto, texto.size() > 36 ? 76 : 36);
    bool ok = false;
    const int codigo = codCNF.trimmed().toInt(&ok);
    // The code must parse as a number from 90 to 99, so it is always sent as two digits. "abc" and
    // 100 are both refused.
    if (!ok || codigo < 90 || codigo > 99)
        throw ERURoECFErro(QStringLiteral("CodCnf fora da faixa permitida de 90 a 99"));
    enviaImprimindo(QStringLiteral("A") + texto + QString::number(codigo) + QStringLiteral("001000")
                        + ValorDigitosECF(valor, 100, 9) + QStringLiteral("000000"),
                    0);
}

void TRURoECFDataRegis::SubtotalizaNaoFiscal(const kv::Decimal &, const QString &mensagemRodape)
{
    EnviaRodape(mensagemRodape);
    if (!TotalPagoAcumulado.isZero())
        throw ERURoECFErro(QStringLiteral("SubTotalizaCupom já efetuado"));
    TotalPagoAcumulado = kv::Decimal();
}

// Uses the same "D" command as a plain sale payment, with no discount part. It never calls
// GravaEstado, so this bookkeeping lives in memory only.
void TRURoECFDataRegis::EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor,
                                                 const QString &observacao, bool)
{
    enviaImprimindo(QStringLiteral("D") + codFormaPagto + observacaoPagamento(*this, observacao)
                        + ValorDigitosECF(valor, 100, 14),
                    15);
    TotalAcumulado = kv::Decimal();
    TotalPagoAcumulado = TotalPagoAcumulado + valor - DescontoAcrescimo;
    DescontoAcrescimo = kv::Decimal();
}

void TRURoECFDataRegis::FechaNaoFiscal(const QString &observacao, int)
{
    EnviaRodape(observacao);
}

void TRURoECFDataRegis::CancelaNaoFiscal()
{
    throw ERURoECFErro(QStringLiteral("Impressora Dataregis não possui esse recurso"));
}

// Runs the steps in the order a non-fiscal document needs and pays the full value with one payment
// form.
void TRURoECFDataRegis::NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor,
                                          const QString &codFormaPagto, const QString &obs, int)
{
    AbreNaoFiscal(QString(), QString(), QString());
    RegistraItemNaoFiscal(codCNF, valor, obs);
    SubtotalizaNaoFiscal(kv::Decimal(), QString());
    EfetuaPagamentoNaoFiscal(codFormaPagto, valor, QString(), false);
    FechaNaoFiscal(QString(), 0);
}

// Families 03 and 04 use "GNS" with a minimum timeout of 75; the others use "G" with 33.
// Afterwards all local totals are cleared and stored.
void TRURoECFDataRegis::LeituraX()
{
    if (EhModelo03() || EhModelo04())
        enviaImprimindo(QStringLiteral("GNS"), 75);
    else
        enviaImprimindo(QStringLiteral("G"), 33);
    zeraCupom(true);
    GravaEstado();
}

// The same reading is returned as lines instead of printed.
void TRURoECFDataRegis::LeituraXSerial(QStringList &linhas)
{
    linhas = linhasDe(EnviaComando(QStringLiteral("GSN"), 15));
}

// Families 03 and 04 use "HN" with a minimum timeout of 145; the others use "H" with 35.
void TRURoECFDataRegis::ReducaoZ(const QDateTime &)
{
    if (EhModelo03() || EhModelo04())
        enviaImprimindo(QStringLiteral("HN"), 145);
    else
        enviaImprimindo(QStringLiteral("H"), 35);
    zeraCupom(true);
    GravaEstado();
}

void TRURoECFDataRegis::AbreGaveta()
{
    EnviaComando(QStringLiteral("N"));
}

// "TD" leaves summer time and is allowed only from 23:00 on. "TA" enters it and is refused
// strictly between 00:00 and 01:00, so 00:30 fails while 00:00 and 01:00 pass.
void TRURoECFDataRegis::MudaHorarioVerao()
{
    const bool verao = HorarioVerao();
    const QTime hora = DataHora().time();
    if (verao) {
        if (hora < QTime(23, 0))
            throw kv::BaseException(QStringLiteral("Não é possível retornar do horário de verão.\r"
                                                   "Aguarde ate as 00:00 para poder alterar."));
        enviaImprimindo(QStringLiteral("TD"), 10);
    } else {
        if (hora > QTime(0, 0) && hora < QTime(1, 0))
            throw kv::BaseException(QStringLiteral("Não é possível mudar para o horário de verão.\r"
                                                   "Aguarde ate a hora 01:00 para poder alterar"));
        enviaImprimindo(QStringLiteral("TA"), 10);
    }
}

// Sends a change only when the wanted state differs from the printer's, so repeating the call
// sends nothing.
void TRURoECFDataRegis::MudaHorarioVerao(bool eHorarioVerao)
{
    if (eHorarioVerao != HorarioVerao())
        MudaHorarioVerao();
}

// Only the digits of the name count, so "Op 12" gives 12. A name with no digits sends nothing. A
// run of digits too long for qint64 becomes -1, which EnviaOperador refuses.
void TRURoECFDataRegis::IdentificaOperador(const QString &nomeOperador)
{
    QString digitos;
    for (QChar c : nomeOperador)
        if (c >= u'0' && c <= u'9')
            digitos += c;
    if (digitos.isEmpty())
        return;
    bool ok = false;
    const qint64 numero = digitos.toLongLong(&ok);
    EnviaOperador(ok ? numero : -1);
}

// Families 03 and 04 take six digits, up to 999999. The others take ten, up to 9999999999.
void TRURoECFDataRegis::EnviaOperador(qint64 numero)
{
    const bool curto = EhModelo03() || EhModelo04();
    if (numero < 0 || (curto && numero > 999999) || (!curto && numero > 9999999999LL))
        throw ERURoECFErro(QStringLiteral("Valor Inválido para o Operador"));
    EnviaComando(QStringLiteral("O") + DigitosECF(numero, curto ? 6 : 10));
}

namespace {

void recusaLeituraPorDatas(const TRURoECFDataRegis &ecf)
{
    if (ecf.EhModelo03() || ecf.EhModelo04())
        throw ERURoECFErro(QStringLiteral("Essa Impressora Fiscal não possui este recurso"));
}

// Twelve characters: the start date and then the end date, each as ddMMyy. Times are ignored.
QString datasMemoria(const QDateTime &inicial, const QDateTime &final_)
{
    return inicial.date().toString(QStringLiteral("ddMMyy")) + final_.date().toString(QStringLiteral("ddMMyy"));
}

} // namespace

void TRURoECFDataRegis::LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool)
{
    recusaLeituraPorDatas(*this);
    // The minimum timeout grows with the span: one per day plus 20, so a 30-day range gets 50. abs
    // makes reversed dates give the same span.
    const int dias = int(std::abs(dataInicial.date().daysTo(dataFinal.date())));
    enviaImprimindo(QStringLiteral("IN") + datasMemoria(dataInicial, dataFinal), dias + 20);
}

void TRURoECFDataRegis::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool)
{
    // Sends two four-digit reduction numbers. The timeout is half the span plus 10, so reductions
    // 1 to 101 get 60.
    EnviaComando(QStringLiteral("iN") + DigitosECF(reducaoInicial, 4) + DigitosECF(reducaoFinal, 4),
                 (reducaoFinal - reducaoInicial) / 2 + 10);
}

void TRURoECFDataRegis::LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                                   QStringList &linhas, bool)
{
    recusaLeituraPorDatas(*this);
    linhas.clear();
    const int dias = int(std::abs(dataInicial.date().daysTo(dataFinal.date())));
    // The serial variant allows half the day span plus 10, since it does not print.
    linhas = linhasDe(EnviaComando(QStringLiteral("IS") + datasMemoria(dataInicial, dataFinal), dias / 2 + 10));
}

void TRURoECFDataRegis::LeituraMemoriaFiscalSerial(int, int, QStringList &, bool)
{
    throw ERURoECFErro(QStringLiteral("Impressora fiscal não possui este recurso"));
}

void TRURoECFDataRegis::AbreRelatorioGerencial(int)
{
    // Families 03 and 04 open with "j"; the others use "j00". Both append a blank line of Colunas
    // characters.
    if (EhModelo03() || EhModelo04())
        enviaImprimindo(QStringLiteral("j") + QString(Colunas, u' '), 75);
    else
        enviaImprimindo(QStringLiteral("j00") + QString(Colunas, u' '), 15);
}

void TRURoECFDataRegis::LinhaRelatorioGerencial(const QString &linha, int)
{
    // Lines use the same prefix as the opening command.
    ImprimirLinhaALinha(linha, EhModelo03() || EhModelo04() ? QStringLiteral("j") : QStringLiteral("j00"));
}

void TRURoECFDataRegis::AbreCupomVinculado(const QString &, const QString &codFormaPagto,
                                           const QString &codComprovanteNaoFiscal, const kv::Decimal &)
{
    // The payment form must be registered. Families 03 and 04 send it after "J" with 38 blanks.
    // The others send the non-fiscal code instead, "00" when empty, with 40 blanks.
    if (!AchaFPGIndice(codFormaPagto))
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento: ") + codFormaPagto
                           + QStringLiteral(" não foi cadastrada."));
    if (EhModelo03() || EhModelo04())
        enviaImprimindo(QStringLiteral("J") + codFormaPagto + QString(38, u' '), 15);
    else
        enviaImprimindo(QStringLiteral("J")
                            + (codComprovanteNaoFiscal.isEmpty() ? QStringLiteral("00") : codComprovanteNaoFiscal)
                            + QString(40, u' '),
                        15);
}

void TRURoECFDataRegis::LinhaCupomVinculado(const QString &linha)
{
    ImprimirLinhaALinha(linha, EhModelo03() || EhModelo04() ? QStringLiteral("J") : QStringLiteral("J00"));
}

void TRURoECFDataRegis::FechaRelatorio()
{
    // Does nothing unless the printer reports an open report. It tries "k" first and sends "K"
    // only if that throws.
    if (Estado() != estRelatorio)
        return;
    try {
        enviaImprimindo(QStringLiteral("k"), 15);
    } catch (const std::exception &) {
        enviaImprimindo(QStringLiteral("K"), 15);
    }
}

void TRURoECFDataRegis::CarregaLayoutsCheque()
{
    // A configured file that does not exist is forgotten before the error is thrown, so the next
    // call falls back to prgbco.txt in the program folder, or to the built-in table.
    if (!ArqLayoutsCheque.isEmpty() && !QFileInfo::exists(ArqLayoutsCheque)) {
        const QString nome = ArqLayoutsCheque;
        ArqLayoutsCheque.clear();
        throw ERURoECFErro(QStringLiteral("Arquivo ") + nome + QStringLiteral(" não encontrado. ")
                           + QStringLiteral("Valores padrões serão utilizados."));
    }
    const QString arquivo =
        !ArqLayoutsCheque.isEmpty() ? ArqLayoutsCheque : kv::PastaPrograma() + QStringLiteral("prgbco.txt");
    LayoutsCheque.clear();
    QFile f(arquivo);
    if (f.exists()) {
        // A layout table is a few kilobytes; a larger file is no such table.
        if (f.size() > 1024 * 1024 || !f.open(QIODevice::ReadOnly))
            throw ERURoECFErro(QStringLiteral("Arquivo ") + arquivo + QStringLiteral(" não pode ser lido."));
        // The file is read as Latin-1, one layout per line, in the format of LayoutsChequePadrao.
        LayoutsCheque = linhasDe(QString::fromLatin1(f.readAll()));
    } else {
        LayoutsCheque = LayoutsChequePadrao();
    }
}

QString TRURoECFDataRegis::AchaLayoutCheque(const QString &banco)
{
    // The bank is trimmed and zero-padded, or cut, to three characters: "1" becomes "001". The
    // first matching line wins. An unknown bank gives an empty string.
    const QString codigo = banco.trimmed().rightJustified(3, u'0', true);
    for (const QString &linha : std::as_const(LayoutsCheque))
        if (linha.left(3) == codigo)
            return dataregis::pos(linha, 28, 47);
    return QString();
}

void TRURoECFDataRegis::ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido,
                                      const QString &cidade, const QDateTime &data, const QString &)
{
    if (LayoutsCheque.isEmpty())
        CarregaLayoutsCheque();
    const QString layout = AchaLayoutCheque(banco);
    if (layout.isEmpty())
        throw ERURoECFErro(QStringLiteral("Modelo de cheque do Banco: ") + banco + QStringLiteral(" não encontrado"));
    // Sends "UA", the 20-character layout, the value as 14 digits with its sign dropped, the payee
    // in 50 columns, the city in 20 and the date as ddMMyy.
    enviaImprimindo(QStringLiteral("UA") + layout + ValorDigitosECF(valor.abs(), 100, 14) + ColunasECF(favorecido, 50)
                        + ColunasECF(cidade, 20) + data.date().toString(QStringLiteral("ddMMyy")),
                    30);
}

void TRURoECFDataRegis::CancelaImpressaoCheque()
{
    throw ERURoECFErro(QStringLiteral("Impressora ") + ModeloStr() + QStringLiteral(" não possui comando para ")
                       + QStringLiteral("cancelar a impressão de cheques. ") + QStringLiteral("\r\n")
                       + QStringLiteral("Por favor desligue e ligue a impressora ou insira ")
                       + QStringLiteral("um documento."));
}

void TRURoECFDataRegis::GravaEstado()
{
    // Both identify the printer when the file is read back: one left empty
    // (a configured file name never reads the number) sets the file aside.
    if (CacheNumECF.isEmpty() || CacheNumSerie.isEmpty())
        leIdentificacao();
    // Items cannot be cancelled once a payment exists.
    if (!TotalPagoAcumulado.isZero())
        Itens.clear();
    // The printer has done the command: a file that cannot be written is a
    // warning naming it; the next activation checks it against the printer.
    kv::GravaArquivoEstadoECF(*this, ArqEstado, [this] {
        // The file is loaded first so that keys this method does not write survive. Itens is
        // erased and rewritten, so a shorter list leaves no stale keys behind; the keys run "000",
        // "001" and so on.
        kv::ArquivoIni ini(ArqEstado);
        ini.Carregar();
        ini.WriteString(kSecaoECF, QStringLiteral("NumECF"), CacheNumECF);
        ini.WriteString(kSecaoECF, QStringLiteral("NumSerie"), CacheNumSerie);
        ini.WriteString(kSecaoVariaveis, QStringLiteral("TotalPago"), TextoNumeroEstadoECF(TotalPagoAcumulado));
        ini.WriteString(kSecaoVariaveis, QStringLiteral("DescontoAcrescimo"), TextoNumeroEstadoECF(DescontoAcrescimo));
        ini.WriteString(kSecaoVariaveis, QStringLiteral("TotalAcumulado"), TextoNumeroEstadoECF(TotalAcumulado));
        ini.EraseSection(kSecaoItens);
        for (int i = 0; i < Itens.size(); ++i)
            ini.WriteString(kSecaoItens, DigitosECF(i, 3), Itens.at(i));
        ini.Gravar();
    });
}

void TRURoECFDataRegis::LeEstado()
{
    // Starts from empty totals. Anything not restored from a matching file stays zero.
    zeraCupom(true);
    const TRURoECFEstado estado = Estado();
    // With no file, an open sale takes its total from the printer's subtotal.
    if (!QFileInfo::exists(ArqEstado)) {
        if (estado == estVenda)
            TotalAcumulado = Subtotal();
        return;
    }
    kv::ArquivoIni ini(ArqEstado);
    ini.Carregar();
    if (CacheNumECF.isEmpty() || CacheNumSerie.isEmpty())
        leIdentificacao();
    // A file whose ECF number or serial differs from the connected printer's is ignored, which
    // leaves the state empty.
    if (ini.ReadString(kSecaoECF, QStringLiteral("NumECF"), QString()).trimmed() != CacheNumECF.trimmed()
        || ini.ReadString(kSecaoECF, QStringLiteral("NumSerie"), QString()).trimmed() != CacheNumSerie.trimmed())
        return;
    try {
        TotalPagoAcumulado = leNumero(ini, QStringLiteral("TotalPago"));
        DescontoAcrescimo = leNumero(ini, QStringLiteral("DescontoAcrescimo"));
        TotalAcumulado = leNumero(ini, QStringLiteral("TotalAcumulado"));
    } catch (const ERURoECFErro &e) {
        // The number alone does not tell the user which file to look at.
        zeraCupom(true);
        throw ERURoECFErro(QStringLiteral("Arquivo de estado da impressora \"") + ArqEstado
                           + QStringLiteral("\" danificado: ") + e.message());
    }
    // A positive stored total is checked against the printer's subtotal, and the printer's value
    // wins when they differ.
    if (TotalAcumulado.sign() > 0) {
        const kv::Decimal subtotal = Subtotal();
        if (subtotal != TotalAcumulado)
            TotalAcumulado = subtotal;
    }
    // Items are restored only while a sale is open. They are read from consecutive keys starting
    // at "000" until the first missing key. Otherwise the items and the total are wiped from the
    // file so that a later sale cannot pick them up.
    if (estado == estVenda) {
        for (int i = 0;; ++i) {
            const QString chave = DigitosECF(i, 3);
            if (!ini.ValueExists(kSecaoItens, chave))
                break;
            Itens << ini.ReadString(kSecaoItens, chave, QString());
        }
    } else {
        kv::GravaArquivoEstadoECF(*this, ArqEstado, [&] {
            ini.EraseSection(kSecaoItens);
            ini.WriteString(kSecaoVariaveis, QStringLiteral("TotalAcumulado"), TextoNumeroEstadoECF(kv::Decimal()));
            ini.Gravar();
        });
    }
}
