// The Sweda document operations: the fiscal coupon, readings, managerial
// reports and linked coupons, non-fiscal receipts, drawer, clock, paper
// and cheques. Most fields depend on the printer family (NivelModelo).
#include "ecf/sweda/TRURoECFSweda.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/FormMsgECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/sweda/CamposSweda.h"
#include "platform/util/Datas.h"

#include <QMessageBox>

#include <algorithm>

using kv::sweda::em;
using kv::sweda::pos;

namespace {

// Puts a field back when the operation ends, whatever happens.
template <class T>
struct Restaura {
    T &campo;
    T valor;
    explicit Restaura(T &c) : campo(c), valor(c) {}
    ~Restaura() { campo = valor; }
};

QString dataCurta(const QDateTime &d) { return d.toString(QStringLiteral("ddMMyy")); }

} // namespace

// Sets AguardaImpressao before sending, so the command is handled as one that prints. The number
// passed on to EnviaComando depends on the family: family 5 gets minimo5 and every other family
// gets minimo. For example, LeituraX passes 120 and 20, so family 5 sends with 20 and the others
// with 120.
QString TRURoECFSweda::imprime(const QString &cmd, int minimo, int minimo5)
{
    AguardaImpressao = true;
    return EnviaComando(cmd, NivelModelo == 5 ? minimo5 : minimo);
}

// ---- Readings, drawer, clock ----

void TRURoECFSweda::LeituraX() { imprime(QStringLiteral("13N"), 120, 20); }

// The command is 14, then N on families 2 and up, then a six-digit day-month-year date when
// dataHora is valid. So family 1 with an invalid date sends just "14".
void TRURoECFSweda::ReducaoZ(const QDateTime &dataHora)
{
    // Families up to 4 get NaoConsultarAte set 30 seconds ahead of now before the command goes
    // out.
    if (NivelModelo <= 4)
        NaoConsultarAte = agora().addSecs(30);
    QString cmd = QStringLiteral("14");
    if (NivelModelo >= 2)
        cmd += u'N';
    if (dataHora.isValid())
        cmd += dataCurta(dataHora);
    imprime(cmd, 180, 180);
    // Either the free state or the X-required state ends the wait.
    AguardaEstado({estLivre, estRequerX}, 5000);
}

void TRURoECFSweda::AbreGaveta()
{
    const QChar l = LetraModelo;
    // Letters B, C, E and H open the drawer with command 21, and every other letter uses 42.
    const bool antigo = l == u'B' || l == u'C' || l == u'E' || l == u'H';
    try {
        // A failure here is swallowed and followed by a short pause, so the caller never sees a
        // drawer error.
        EnviaComando(antigo ? QStringLiteral("21") : QStringLiteral("42"));
    } catch (const std::exception &) {
        // The drawer never stops a sale.
        dormir(300);
    }
}

void TRURoECFSweda::MudaHorarioVerao(bool eHorarioVerao)
{
    // Sends 36 followed by S to switch daylight saving on, or by N to switch it off.
    EnviaComando(QStringLiteral("36") + (eHorarioVerao ? u'S' : u'N'), 3);
}

// Reads the current setting through HorarioVerao and sends its opposite.
void TRURoECFSweda::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }

void TRURoECFSweda::CorrigeEstadoErro(bool reducaoZ)
{
    // The base correction runs first. Then the printer clock is set to local time as hhmmssddMMyy,
    // and any failure of that second step is not passed on.
    TRURoECFClass::CorrigeEstadoErro(reducaoZ);
    try {
        EnviaComando(QStringLiteral("35") + agora().toString(QStringLiteral("hhmmssddMMyy")));
    } catch (const std::exception &) {
        // Setting the clock is a courtesy here.
    }
}

// ---- Fiscal coupon ----

void TRURoECFSweda::AbreCupom()
{
    // Resets the time of the last low-paper warning to kv::dataZero() at midnight.
    UltimoAvisoPoucoPapel = QDateTime(kv::dataZero(), QTime(0, 0));
    QString cmd = QStringLiteral("17");
    const QString documento = Consumidor.Documento().trimmed();
    // The buyer's document goes in the opening command only on families 2 and up and only when it
    // is not blank; ColunasECF fits it to 20.
    const bool comDocumento = NivelModelo >= 2 && !documento.isEmpty();
    if (comDocumento)
        cmd += ColunasECF(documento, 20);
    imprime(cmd, 10, 5);
    // -1 marks that no payment has been recorded yet. EfetuaPagamento treats any value at or below
    // zero as the first payment.
    TotalPagoCupom = kv::Decimal(-1);
    // The consumer counts as sent only when the document went in the opening command and both name
    // and address are blank.
    Consumidor.SetEnviado(comDocumento && Consumidor.Nome().trimmed().isEmpty()
                          && Consumidor.Endereco().trimmed().isEmpty());
    AguardaEstado({estVenda}, 2000);
}

void TRURoECFSweda::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                              const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                              const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                              const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int)
{
    // Quantities above 9999 are refused before anything is sent; 9999 itself passes.
    if (qtd > kv::Decimal(9999))
        throw ERURoECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    // A positive value of kind A is refused. Other kinds pass, and a zero value is never refused,
    // whatever its kind.
    if (valorDescontoAcrescimo > kv::Decimal() && descontoAcrescimo.trimmed().toUpper() == QStringLiteral("A"))
        throw ERURoECFCMDInvalido(QStringLiteral("ECF ") + ModeloStr()
                                  + QStringLiteral(" não permite Acréscimo por Item"));

    QString desc = descricao;
    if (!unidade.isEmpty())
        desc += u' ' + ColunasECF(unidade, 2);
    QString extra;
    // With long descriptions on, what lies past column 23 of desc is sent as extra text. Family 5
    // takes up to 209 characters with trailing spaces stripped. The stripping loop ends because
    // the trimmed text is not empty. Other families take 40, fitted by ColunasECF. A blank
    // remainder is dropped.
    if (DescricaoGrande) {
        extra = desc.mid(23, NivelModelo == 5 ? 209 : 40);
        if (extra.trimmed().isEmpty())
            extra.clear();
        else if (NivelModelo == 5)
            while (extra.back().isSpace())
                extra.chop(1);
        else
            extra = ColunasECF(extra, 40);
    }
    desc = ColunasECF(desc, 23);

    // The item total has 2 decimals, rounded half-even when Arredonda() is set and cut otherwise.
    // For example, 3 × 0.339 = 1.017 gives 1.02 rounded and 1.01 cut, while 3 × 0.335 = 1.005
    // gives 1.00 both ways.
    const kv::Decimal total = Arredonda() ? qtd.multiply(valorUnitario, 2, kv::Rounding::HalfEven)
                                          : qtd.multiply(valorUnitario, 2, kv::Rounding::TowardZero);
    // The layout is: code in 13 columns, quantity with factor 1000 in 7 digits, unit price with
    // factor 1000 in 9, total with factor 100 in 12, then '~', the 23-column description, the ICMS
    // rate and the extra text.
    const QString cmd = QStringLiteral("01") + ColunasECF(codigo, 13) + ValorDigitosECF(qtd, 1000, 7)
                        + ValorDigitosECF(valorUnitario, 1000, 9) + ValorDigitosECF(total, 100, 12) + u'~' + desc
                        + aliquotaICMS + extra;
    {
        // Printers without MFD get the pause after commands raised to at least 200 for this send
        // only. Restaura puts the old value back when the block ends, even if EnviaComando throws.
        Restaura<int> intervalo(IntervaloAposComando);
        if (!MFD)
            IntervaloAposComando = std::max(IntervaloAposComando, 200);
        EnviaComando(cmd, 5, 5);
    }
    TotalPagoCupom = kv::Decimal(-1);

    if (valorDescontoAcrescimo > kv::Decimal()) {
        // A percent value is turned into money from the computed total, so 10 % on 25.00 gives 0.1
        // × 25.00 = 2.50. Any other kind is already an amount.
        const kv::Decimal montante = tipoDescontoAcrescimo == QStringLiteral("%")
                                         ? valorDescontoAcrescimo.divide(kv::Decimal(100)).multiply(total, 2)
                                         : valorDescontoAcrescimo;
        descontoItem(valorDescontoAcrescimo, montante);
    }
}

void TRURoECFSweda::descontoItem(const kv::Decimal &valor, const kv::Decimal &montante)
{
    // Families up to 3 send the value as given, formatted 00.00 in 10 columns, followed by the
    // amount in 12 digits. Families 4 and 5 send only the amount after fixed zeros.
    if (NivelModelo <= 3)
        EnviaComando(QStringLiteral("02") + ColunasECF(valor.format(u"00.00"), 10) + ValorDigitosECF(montante, 100, 12));
    else
        EnviaComando(QStringLiteral("020000") + ValorDigitosECF(montante, 100, 12));
}

void TRURoECFSweda::DescontoAcrescimoItemAnterior(const kv::Decimal &valorDescontoAcrescimo, const QString &,
                                                  const QString &, int)
{
    // The amount stands for both the value and the amount, so families up to 3 print it as given.
    descontoItem(valorDescontoAcrescimo, valorDescontoAcrescimo);
}

// The item number goes as 3 digits.
void TRURoECFSweda::CancelaItemVendido(int numItem) { EnviaComando(QStringLiteral("04") + DigitosECF(numItem, 3)); }

void TRURoECFSweda::SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &)
{
    const kv::Decimal zero;
    // A positive value goes in 11 digits. Family 1 uses 1153 ending in "   N". The other families
    // use 1151, ending in S except on family 4.
    if (descontoAcrescimo > zero) {
        const QString v = ValorDigitosECF(descontoAcrescimo, 100, 11);
        if (NivelModelo == 1)
            EnviaComando(QStringLiteral("11530000") + v + QStringLiteral("   N"), 3);
        else
            EnviaComando(QStringLiteral("11510000") + v + (NivelModelo == 4 ? QString() : QStringLiteral("S")), 3);
    } else if (descontoAcrescimo < zero) {
        const QString d = ValorDigitosECF(descontoAcrescimo.abs(), 100, 12);
        const QString emReais = QStringLiteral("03        R$") + d;
        QString cmd;
        switch (NivelModelo) {
        case 1: cmd = emReais; break;
        // Family 2 with cached version 1.1 uses the family-4 layout, while other family-2 firmware
        // uses the R$ layout like family 3.
        case 2: cmd = CacheVersao == QStringLiteral("1.1") ? QStringLiteral("030000") + d + u'S' : emReais + u'S'; break;
        case 3: cmd = emReais + u'S'; break;
        case 4: cmd = QStringLiteral("030000") + d + u'S'; break;
        default: cmd = QStringLiteral("030000") + d; break;
        }
        EnviaComando(cmd, 10);
    }
    // Families 2 and up then send a bare 10.
    if (NivelModelo >= 2)
        EnviaComando(QStringLiteral("10"));
    // The linked-receipt count starts again here. The paid total is set to zero rather than -1,
    // and EfetuaPagamento still treats both as no payment yet.
    VinculadosNoCupom = 0;
    TotalPagoCupom = zero;
}

// The argument is ignored; command 630 is always sent.
void TRURoECFSweda::CancelaDescontoAcrescimoSubTotal(QChar) { EnviaComando(QStringLiteral("630")); }

void TRURoECFSweda::EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                                    bool imprimeVinculado, int)
{
    if (imprimeVinculado) {
        // Families up to 3 accept one linked receipt per coupon, so a second payment asking for
        // one is refused before anything is sent. On families 4 and 5 the count only grows.
        if (NivelModelo <= 3 && VinculadosNoCupom > 0)
            throw ERURoECFErro(QStringLiteral("Já existe Forma de Pagamento com \r\n"
                                              "comprovante NAO fiscal vinculado pendente. \r\n"
                                              "Impressora: ")
                               + ModeloStr() + QStringLiteral(" Modelo: ") + LetraModelo
                               + QStringLiteral("\r\n aceita apenas 1 Compr.NAO Fiscal Viculado por Cupom."));
        ++VinculadosNoCupom;
    }
    QString nota;
    // The note goes only on families 2 and up when it is not blank, as '{' plus at most 80
    // characters.
    if (NivelModelo >= 2 && !observacao.trimmed().isEmpty())
        nota = u'{' + observacao.left(80);
    // Only letters B and C wait for printing on this command.
    AguardaImpressao = LetraModelo == u'B' || LetraModelo == u'C';
    EnviaComando(QStringLiteral("10") + codFormaPagto + ValorDigitosECF(valor, 100, 12) + nota);
    // On the first payment, families up to 4 poll TotalPago at most ten times, with dormir(200)
    // between polls, until it reads non-zero. Errors while polling are swallowed.
    if (TotalPagoCupom <= kv::Decimal()) {
        if (NivelModelo <= 4) {
            try {
                for (int i = 0; i < 10 && TotalPago().isZero(); ++i)
                    dormir(200);
            } catch (const std::exception &) {
                // The payment went; the printer is only slow to show it.
            }
        }
        // From here the running total starts at zero, so later payments add to it without polling.
        TotalPagoCupom = kv::Decimal();
    }
    TotalPagoCupom += valor;
}

void TRURoECFSweda::FechaCupom(const QString &observacao, int)
{
    // The observation is shaped by AjustaLinhasECF with Colunas and 8. An empty last piece left by
    // a final newline is dropped, and an empty result still sends one blank line.
    QStringList linhas = AjustaLinhasECF(observacao, Colunas, 8).split(u'\n');
    if (!linhas.isEmpty() && linhas.back().isEmpty())
        linhas.removeLast();
    if (linhas.isEmpty())
        linhas << QString();
    QString texto;
    // Each line is prefixed with 0 and fitted to Colunas, so two lines at 48 columns add 98
    // characters.
    for (const QString &l : linhas)
        texto += u'0' + ColunasECF(l, Colunas);

    QString marcas;
    // Families 2 and up end the marks with N. Before it comes S or N for whether a linked receipt
    // is pending, except on version 1.1 and on family 4. For example, family 3 with one linked
    // receipt sends "12SN".
    if (NivelModelo >= 2) {
        if (NumVersao().trimmed() != QStringLiteral("1.1") && NivelModelo != 4)
            marcas += VinculadosNoCupom == 0 ? u'N' : u'S';
        marcas += u'N';
    }
    // Families up to 4 pause before closing.
    if (NivelModelo <= 4)
        dormir(1000);
    imprime(QStringLiteral("12") + marcas + texto, 20, 5);
    // Both counters go back to their "no coupon" values, ready for the next AbreCupom.
    VinculadosNoCupom = 0;
    TotalPagoCupom = kv::Decimal(-1);
    AguardaEstado({estLivre}, 5000);
}

void TRURoECFSweda::CancelaCupom(int)
{
    TotalPagoCupom = kv::Decimal(-1);
    QString erro;
    // A failure of the first attempt is kept as text rather than thrown, so that a fallback can be
    // tried.
    try {
        imprime(QStringLiteral("05"), 25, 10);
    } catch (const std::exception &e) {
        erro = MensagemDeECF(e);
    }
    // On families up to 4, the fallback pays the subtotal with form 01 and closes with marks (none
    // on family 1, NN on families 2 and 3, N on family 4). Then it cancels again.
    if (!erro.isEmpty() && NivelModelo <= 4) {
        // Closes the coupon in payment and cancels it then.
        try {
            EnviaComando(QStringLiteral("1001") + ValorDigitosECF(Subtotal(), 100, 12));
            QString marcas;
            if (NivelModelo >= 2)
                marcas += u'N';
            if (NivelModelo == 2 || NivelModelo == 3)
                marcas += u'N';
            imprime(QStringLiteral("12") + marcas, 10, 10);
            imprime(QStringLiteral("05"), 25, 10);
            erro.clear();
        } catch (const std::exception &e) {
            erro = MensagemDeECF(e);
        }
    } else {
        // This branch runs on family 5, or when the first try worked. While the error mentions
        // ESTORNAR CCD, it sends 53 and 12 and retries 05, so the loop repeats for as long as each
        // new error carries that text.
        while (erro.contains(QStringLiteral("ESTORNAR CCD"))) {
            erro.clear();
            try {
                EnviaComando(QStringLiteral("53"));
                EnviaComando(QStringLiteral("12"));
                imprime(QStringLiteral("05"), 25, 10);
            } catch (const std::exception &e) {
                erro = MensagemDeECF(e);
            }
        }
    }
    if (!erro.isEmpty())
        throw ERURoECFErro(erro);
    // After a cancel without error, this closes any non-fiscal document or reading the printer
    // still reports as open.
    FechaRelatorio();
}

// ---- Reports and linked coupons ----

void TRURoECFSweda::AbreRelatorioGerencial(int indice)
{
    QString cmd = QStringLiteral("13S");
    // An index above zero is looked up as two digits among the registered reports, and its
    // description fills 15 columns. Zero or a negative index opens the report with no title.
    if (indice > 0) {
        TRURoECFRelatorioGerencial *rg = AchaRGIndice(DigitosECF(indice, 2));
        if (!rg)
            throw ERURoECFErro(QStringLiteral("Relatório Gerencial: ") + QString::number(indice)
                               + QStringLiteral(" não foi cadastrado."));
        cmd += ColunasECF(rg->Descricao, 15);
    }
    if (NivelModelo <= 4)
        NaoConsultarAte = agora().addSecs(30);
    imprime(cmd, 50, 10);
}

// Each line is printed through ImprimirLinhaALinha with prefix 080.
void TRURoECFSweda::LinhaRelatorioGerencial(const QString &linha, int) { ImprimirLinhaALinha(linha, QStringLiteral("080")); }
void TRURoECFSweda::LinhaCupomVinculado(const QString &linha) { ImprimirLinhaALinha(linha, QStringLiteral("080")); }

void TRURoECFSweda::AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &,
                                       const kv::Decimal &)
{
    bool ok = false;
    // A COO that does not parse as a number goes as four spaces. For example, " 123 " gives 0123,
    // followed by the payment code.
    const int numero = coo.trimmed().toInt(&ok);
    // Kept so that CupomVinculado can reopen each further copy with the same header.
    CabecalhoVinculado = (ok ? DigitosECF(numero, 4) : QStringLiteral("    ")) + codFormaPagto;
    QString cmd = QStringLiteral("1900") + CabecalhoVinculado;
    // Families 2, 4 and 5 add 20 spaces and 01.
    if (NivelModelo == 2 || NivelModelo == 4 || NivelModelo == 5)
        cmd += QString(20, u' ') + QStringLiteral("01");
    imprime(cmd, 10, 5);
    AguardaEstado({estNaoFiscal}, 2000);
    // FechaRelatorio reads this flag on version 1.1 firmware.
    VinculadoImpresso = true;
}

void TRURoECFSweda::FechaRelatorio()
{
    // When the read returns no data, the method returns without sending anything.
    const Documento d = leDocumento();
    if (!d.dados)
        return;
    QString marca;
    // Families 2 (when not 1.1) and 3 close with NN, family 5 with N, and the rest with no marks.
    const bool versao11 = NivelModelo == 2 && NumVersao().trimmed() == QStringLiteral("1.1");
    if ((NivelModelo == 2 && !versao11) || NivelModelo == 3)
        marca = QStringLiteral("NN");
    else if (NivelModelo == 5)
        marca = QStringLiteral("N");

    bool espera = false;
    // A non-fiscal document that is not type C, or a sale with complement 08, is closed with 12
    // and the marks; family 4 follows with 12N. A non-C X reading is closed with 08.
    if ((d.tipo != u'C' && d.nome == QStringLiteral("N.FISCAL"))
        || (d.complemento == QStringLiteral("08") && d.nome == QStringLiteral("VENDAS"))) {
        imprime(QStringLiteral("12") + marca, 10, 10);
        if (NivelModelo == 4)
            imprime(QStringLiteral("12N"), 10, 10);
        espera = true;
    } else if (d.tipo != u'C' && d.nome == QStringLiteral("LEIT. X")) {
        imprime(QStringLiteral("08"), 10, 10);
        espera = true;
    }
    // The flag is cleared first, so the 13N and the clock read run once per linked receipt. Their
    // errors are swallowed.
    if (versao11 && VinculadoImpresso) {
        VinculadoImpresso = false;
        try {
            EnviaComando(QStringLiteral("13N"));
            DataHora();
        } catch (const std::exception &) {
            // Only wakes the printer up.
        }
    }
    // The wait for the free state happens only when a closing command was sent.
    if (espera)
        AguardaEstado({estLivre}, 2000);
}

void TRURoECFSweda::PulaLinhas(int numLinhas)
{
    // Zero means LinhasEntreCupons. Counts are capped at 9 and negatives send 0, so one digit is
    // sent: 12 sends "0899", -3 sends "0890", and family 1 inserts D before the digit.
    const int n = std::min(numLinhas == 0 ? LinhasEntreCupons : numLinhas, 9);
    EnviaComando((NivelModelo == 1 ? QStringLiteral("089D") : QStringLiteral("089")) + QString::number(std::max(n, 0)));
}

void TRURoECFSweda::CortaPapel(bool corteParcial)
{
    // MFD printers cut with 087; the others use the base behaviour.
    if (MFD)
        EnviaComando(QStringLiteral("087"));
    else
        TRURoECFClass::CortaPapel(corteParcial);
}

void TRURoECFSweda::RelatorioGerencial(const QStringList &relatorio, int vias, int)
{
    // Lines, feeds, cuts and the close go through the component c rather than straight to this
    // object.
    TRURoECFComponente *c = GetECFComponente();
    // Families 1 and 2 use the older message text and get no pause between copies.
    const bool antigo = NivelModelo <= 2;
    for (int via = 1; via <= vias; ++via) {
        DoOnMsgAguarde(FormataECF(antigo ? QStringLiteral("Enviando %s  %dª Via ") : MsgRelatorio,
                                  {QStringLiteral("Relatório Gerencial"), via}));
        for (const QString &linha : relatorio)
            c->LinhaRelatorioGerencial(linha.left(Colunas), 0);
        // Feeding and cutting happen between copies, never after the last one.
        if (via < vias) {
            c->PulaLinhas(0);
            c->CortaPapel(false);
            if (!antigo)
                PausarRelatorio(via);
        }
    }
    DoOnMsgAguarde(antigo ? QStringLiteral("Imprimindo Relatório Gerencial") : QStringLiteral("Fechando Relatório Gerencial"));
    c->FechaRelatorio();
}

void TRURoECFSweda::CupomVinculado(const QStringList &relatorio, int vias)
{
    // Families 3 and up use the base implementation.
    if (NivelModelo >= 3) {
        TRURoECFClass::CupomVinculado(relatorio, vias);
        return;
    }
    TRURoECFComponente *c = GetECFComponente();
    for (int via = 1; via <= vias; ++via) {
        DoOnMsgAguarde(FormataECF(QStringLiteral("Enviando %s  %dª Via "), {QStringLiteral("Cupom Vinculado"), via}));
        for (const QString &linha : relatorio)
            c->LinhaCupomVinculado(linha.left(Colunas));
        // Each further copy is reopened with 1900 and the saved header.
        if (via < vias) {
            c->PulaLinhas(0);
            EnviaComando(QStringLiteral("1900") + CabecalhoVinculado);
        }
    }
    // The receipt is then closed once per copy, last copy first, with a pause before each close
    // except the final one. With vias = 3 the order is pause 3, close, pause 2, close, close.
    for (int via = vias; via >= 1; --via) {
        if (via > 1)
            PausarRelatorio(via);
        c->FechaRelatorio();
    }
}

// ---- Cheques ----

void TRURoECFSweda::CancelaImpressaoCheque() { EnviaComando(QStringLiteral("25")); }

void TRURoECFSweda::ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido,
                                  const QString &cidade, const QDateTime &data, const QString &observacao)
{
    if (!ChequePosicionado())
        throw ERURoECFErro(QStringLiteral("Cheque não está posicionado"));
    bool ok = false;
    // A bank that does not parse as a number is sent as 001.
    int numeroBanco = banco.trimmed().toInt(&ok);
    if (!ok)
        numeroBanco = 1;
    // Payee in 80 columns, city in 30, then the currency words in 20 each.
    EnviaComando(QStringLiteral("44") + ColunasECF(favorecido, 80) + ColunasECF(cidade, 30)
                 + ColunasECF(QStringLiteral("Real"), 20) + ColunasECF(QStringLiteral("Reais"), 20));
    dormir(300);

    // Retries stay off for the rest of the method. Restaura turns them back on when it returns or
    // throws.
    Restaura<bool> reTentar(ReTentar);
    ReTentar = false;
    const QDate dia = data.date();
    // The layout is: bank in 3 digits, value in 12, a space, the observation in 120, then 4 and
    // the date as ddMMyyyy.
    const QString cmd = QStringLiteral("24") + DigitosECF(numeroBanco, 3) + ValorDigitosECF(valor, 100, 12) + u' '
                        + ColunasECF(observacao, 120) + u'4' + DigitosECF(dia.day(), 2) + DigitosECF(dia.month(), 2)
                        + DigitosECF(dia.year(), 4);
    // The deadline is set before printing, so the first prompt comes 25 seconds after the print
    // starts.
    QDateTime limite = agora().addSecs(25);
    imprime(cmd, 25, 25);
    // Family 2 sends the cheque command twice.
    if (NivelModelo == 2)
        imprime(cmd, 25, 25);

    // Until the cheque is taken out, or the user gives up waiting.
    for (;;) {
        // A failed query counts as the cheque still being present and is followed by a short
        // pause.
        bool presente = true;
        try {
            presente = ChequePosicionado();
        } catch (const std::exception &) {
            dormir(100);
        }
        if (!presente)
            break;
        // Once the deadline passes, the user is asked. Cancel stops the wait, and OK gives five
        // more seconds.
        if (agora() > limite) {
            if (kv::PerguntaECF(QStringLiteral("Favor remover o cheque e pressionar OK"),
                                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
                != QMessageBox::Ok)
                break;
            limite = agora().addSecs(5);
        }
    }
}

QString TRURoECFSweda::LeCMC7()
{
    QString codigo;
    // Only family 5 with MFD reads a code. A reply starting ".{" gives the rest minus its last
    // character, so ".{123}" gives "123". Any other reply, or any other printer, gives an empty
    // string.
    if (MFD && NivelModelo == 5) {
        const QString r = EnviaComando(QStringLiteral("492"), 13);
        if (r.startsWith(QStringLiteral(".{"))) {
            codigo = r.mid(2);
            codigo.chop(1);
        }
    }
    dormir(100);
    return codigo;
}

// ---- Non-fiscal receipts ----

void TRURoECFSweda::AbreNaoFiscal(const QString &, const QString &, const QString &)
{
    // The receipt opens with its first item.
}

void TRURoECFSweda::RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &)
{
    // When no non-fiscal receipt is open, the first item opens one, which is why AbreNaoFiscal
    // does nothing.
    if (Estado() != estNaoFiscal) {
        QString grupo = codCNF;
        bool ok = false;
        const int indice = codCNF.trimmed().toInt(&ok);
        if (ok) {
            // Walks down from the index below the given one to the nearest registered receipt with
            // '&' in the first three characters of its description, and opens under that one's
            // index. A gap or no match keeps the given code. For example, code 05 with 03 marked:
            // 04 is checked, then 03, and 1903 is sent.
            for (int i = indice - 1; i >= 1; --i) {
                TRURoECFComprovanteNaoFiscal *c = AchaCNFIndice(DigitosECF(i, 2));
                if (!c)
                    break;
                if (c->Descricao.left(3).contains(u'&')) {
                    grupo = c->Indice;
                    break;
                }
            }
        }
        imprime(QStringLiteral("19") + grupo, 15, 5);
        TotalPagoCupom = kv::Decimal(-1);
    }
    // Families 2 and up add 40 spaces.
    EnviaComando(QStringLiteral("07") + codCNF + ValorDigitosECF(valor, 100, 12)
                 + (NivelModelo >= 2 ? QString(40, u' ') : QString()));
}

void TRURoECFSweda::NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                                      const QString &obs, int)
{
    // Runs through the component with image index 0.
    NaoFiscalCompletoComponente(GetECFComponente(), codCNF, valor, codFormaPagto, obs, 0);
}

void TRURoECFSweda::NaoFiscalCompletoComponente(TRURoECFComponente *c, const QString &codCNF, const kv::Decimal &valor,
                                                const QString &codFormaPagto, const QString &obs, int indiceBMP)
{
    c->AbreNaoFiscal(QString(), QString(), QString());
    try {
        // Only the item registration and the close can make the sequence fail.
        c->RegistraItemNaoFiscal(codCNF, valor, QString());
        // The printer may have taken these on its own.
        try {
            c->SubtotalizaNaoFiscal(kv::Decimal(), QString());
        } catch (const std::exception &) {
        }
        try {
            c->EfetuaPagamentoNaoFiscal(codFormaPagto, valor, QString(), false);
        } catch (const std::exception &) {
        }
        c->FechaNaoFiscal(obs, indiceBMP);
    } catch (...) {
        try {
            c->CancelaNaoFiscal();
        } catch (const std::exception &) {
            // The first error is the one to show.
        }
        throw;
    }
}

void TRURoECFSweda::IdentificaPAF(const QString &nomeVersao, const QString &md5)
{
    // The MD5 text and the name-and-version are each fitted to 42 columns.
    EnviaComando(QStringLiteral("57") + ColunasECF(md5, 42) + ColunasECF(nomeVersao, 42));
}
