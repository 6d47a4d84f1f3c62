// The ICash documents (coupon, consumer, non-fiscal receipts, withdrawals
// and supplies, reports and linked coupons), the readings and the tables
// read from the printer's registers.
#include "ecf/icash/TRURoECFICash.h"

#include "core/RotinasNumero.h"
#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "platform/util/Datas.h"
#include "platform/util/Texto.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A text field: control characters from the data never reach the line (an
// ETX inside a description would cut the frame); blank-filled or cut to
// `n` columns.
QString campo(const QString &texto, int n)
{
    QString t = texto;
    // The loop edits the copy in place through QChar references, so NUL, CR, LF, STX, ETX and DEL
    // in a description each become one blank and the text keeps its length before ColunasECF fits
    // it to `n`.
    for (QChar &c : t)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QChar(u' ');
    return ColunasECF(t, n);
}

// Money fields go through ValorDigitosECF with a factor of 100; VendeItem calls it directly with
// 1000 when a price needs three decimals.
QString dinheiro(const kv::Decimal &valor, int n) { return ValorDigitosECF(valor, 100, n); }

// The message in lines of at most `colunas` characters, 8 lines at most;
// blank lines at its end are no lines (the wrapping turns an empty message
// into one empty line, which would print a block of blanks).
QStringList linhasMensagem(const QString &mensagem, int colunas)
{
    QStringList linhas = AjustaLinhasECF(mensagem, colunas, 8).split(u'\n');
    // Only trailing blank lines are removed, so a blank message gives an empty list, which
    // enviaBlocos and Sangria test to send no text block.
    while (!linhas.isEmpty() && linhas.constLast().trimmed().isEmpty())
        linhas.removeLast();
    return linhas;
}

// Four entries "0" + 48 columns from line `primeira` on (blank entries where
// the message has no more lines).
QString blocoTexto(const QStringList &linhas, int primeira)
{
    QString bloco;
    // Each entry is "0" plus 48 columns, so a block is always 196 characters; with five lines and
    // `primeira` 4, the first entry holds line five and the other three are blank.
    for (int i = primeira; i < primeira + 4; ++i)
        bloco += QStringLiteral("0") + campo(i < linhas.size() ? linhas.at(i) : QString(), 48);
    return bloco;
}

// The text as the lines of a cleared list (CR LF, LF or CR end a line).
QStringList comoLinhas(QString texto)
{
    // CR LF must become LF before lone CRs are replaced; in the other order "a\r\nb" would give an
    // empty line between a and b.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(u'\r', u'\n');
    QStringList linhas = texto.split(u'\n');
    // A text ending in a line break splits into a final empty element; only that one element is
    // removed.
    if (!linhas.isEmpty() && linhas.constLast().isEmpty())
        linhas.removeLast();
    return linhas;
}

// A number field of a register (0 when it is not one).
int inteiroOuZero(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The register holds cents: "0001234" gives 12.34. Text that does not parse gives a default
// Decimal instead of an error, so one bad field does not stop a table load.
kv::Decimal centavosOuZero(const QString &texto)
{
    kv::Decimal v;
    if (!kv::Decimal::tryParse(texto.trimmed(), &v))
        return kv::Decimal();
    return v.divide(kv::Decimal(100), 2, kv::Rounding::HalfEven);
}

} // namespace

// ---- Consumer ----
void TRURoECFICash::IdentificaConsumidor()
{
    // The sent flag makes this a no-op after the first success, so AbreCupom, FechaCupom,
    // AbreNaoFiscal and FechaNaoFiscal can all call it.
    if (Consumidor.Enviado() || Consumidor.Documento().isEmpty())
        return;
    const QString d = kv::somenteDigitos(Consumidor.Documento()).trimmed();
    QString documento;
    // Both masks fill exactly 32 columns. More than 11 digits gives the 18-character CNPJ mask
    // followed by 14 blanks. Otherwise 18 blanks come first: 12345678901 becomes 18 blanks +
    // "123.456.789-01".
    if (d.size() > 11)
        documento = d.mid(0, 2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2)
                    + QString(14, u' ');
    else
        documento = QString(18, u' ') + d.mid(0, 3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
    // "2C" + name in 30 columns + address in 79 + document in 32; the second argument of
    // EnviaComando is the wait passed to the command.
    EnviaComando(QStringLiteral("2C") + campo(Consumidor.Nome(), 30) + campo(Consumidor.Endereco(), 79)
                     + campo(documento, 32),
                 5);
    // The flag is set only after EnviaComando returns, so if it throws the consumer stays unsent
    // and the next call tries again.
    Consumidor.SetEnviado(true);
}

// ---- Fiscal coupon ----
void TRURoECFICash::AbreCupom()
{
    EnviaComando(QStringLiteral("200"), 10);
    // A consumer assigned before the coupon opens is identified right after the opening.
    IdentificaConsumidor();
}

void TRURoECFICash::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                              const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                              const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                              const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int)
{
    // The quantity goes in 7 digits with three decimals, so 9999.999 is the largest that fits.
    if (qtd > kv::Decimal(9999))
        throw ERURoECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    // Two decimals when rounding to cents leaves the price unchanged, otherwise three: 1.99 is
    // sent with factor 100 and digit "2", while 1.995 is sent with factor 1000 and digit "3".
    const int decimais = valorUnitario.round(2, kv::Rounding::HalfEven) == valorUnitario ? 2 : 3;
    const QString preco = ValorDigitosECF(valorUnitario, decimais == 2 ? 100 : 1000, 8);
    // Frame: "21", code in 14 columns, description in 28, quantity in 7, unit in 3, price in 8,
    // the decimals digit, then aliquotaICMS exactly as given.
    const QString resposta = EnviaComando(QStringLiteral("21") + campo(codigo, 14) + campo(descricao, 28)
                                              + ValorDigitosECF(qtd, 1000, 7) + campo(unidade, 3) + preco
                                              + QString::number(decimais) + aliquotaICMS,
                                          7);
    // A zero or negative value sends no discount or surcharge, only the sale.
    if (valorDescontoAcrescimo.sign() <= 0)
        return;
    // The item number comes from the first three characters of the sale's answer; command 26 needs
    // it to name the item.
    const int item = StrToInt(resposta.left(3));
    const bool acrescimo = descontoAcrescimo.startsWith(u'A', Qt::CaseInsensitive);
    QString desconto;
    // A percentage uses code 1 (discount) or 3 (surcharge), 4 digits and then 12 zeros; an amount
    // uses 2 or 4, then "0000" and 12 digits. Both give 17 characters.
    if (tipoDescontoAcrescimo == u"%")
        desconto = (acrescimo ? QStringLiteral("3") : QStringLiteral("1")) + dinheiro(valorDescontoAcrescimo, 4)
                   + QString(12, u'0');
    else
        desconto = (acrescimo ? QStringLiteral("4") : QStringLiteral("2")) + QStringLiteral("0000")
                   + dinheiro(valorDescontoAcrescimo, 12);
    EnviaComando(QStringLiteral("26") + desconto + DigitosECF(item, 3), 4);
}

void TRURoECFICash::CancelaItemVendido(int numItem) { EnviaComando(QStringLiteral("25") + DigitosECF(numItem, 3), 10); }

void TRURoECFICash::subtotaliza(const QString &codigo, const kv::Decimal &valor)
{
    // Zero sends nothing. The sign picks the code: -5.00 gives codigo + "2" + "0000" + 5.00 in 12
    // digits, and a positive value gives "4".
    if (valor.isZero())
        return;
    EnviaComando(codigo + (valor.sign() < 0 ? u'2' : u'4') + QStringLiteral("0000") + dinheiro(valor.abs(), 12));
}

void TRURoECFICash::SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &)
{
    subtotaliza(QStringLiteral("27"), descontoAcrescimo);
}

void TRURoECFICash::EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &, bool, int)
{
    EnviaComando(QStringLiteral("22") + codFormaPagto + dinheiro(valor, 13));
}

void TRURoECFICash::enviaBlocos(const QString &codigo, const QString &mensagem)
{
    const QStringList linhas = linhasMensagem(mensagem, Colunas);
    if (!linhas.isEmpty())
        EnviaComando(codigo + blocoTexto(linhas, 0), 6);
    if (linhas.size() > 4)
        EnviaComando(codigo + blocoTexto(linhas, 4), 6);
}

void TRURoECFICash::FechaCupom(const QString &observacao, int)
{
    // The consumer goes after the footer and before "17" closes the coupon, so a consumer assigned
    // after the opening still reaches the document.
    enviaBlocos(QStringLiteral("23"), observacao);
    IdentificaConsumidor();
    EnviaComando(QStringLiteral("17"), 5);
}

void TRURoECFICash::CancelaCupom(int)
{
    // With no open document the printer gets "2A" and a longer wait; in any other state it gets
    // "29".
    if (Estado() == estLivre)
        EnviaComando(QStringLiteral("2A"), 20);
    else
        EnviaComando(QStringLiteral("29"), 8);
}

// ---- Non-fiscal receipts ----
void TRURoECFICash::AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco)
{
    // A blank CPF/CNPJ leaves the consumer already assigned untouched.
    if (!cpfCnpj.trimmed().isEmpty())
        Consumidor.AtribuiConsumidor(cpfCnpj, nome, endereco);
    EnviaComando(QStringLiteral("30"), 10);
    IdentificaConsumidor();
}

void TRURoECFICash::RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &)
{
    EnviaComando(QStringLiteral("31") + dinheiro(valor, 12) + codCNF);
}

void TRURoECFICash::SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &)
{
    subtotaliza(QStringLiteral("37"), descontoAcrescimo);
}

void TRURoECFICash::EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor, const QString &,
                                             bool)
{
    EnviaComando(QStringLiteral("32") + codFormaPagto + dinheiro(valor, 13));
}

void TRURoECFICash::FechaNaoFiscal(const QString &observacao, int)
{
    enviaBlocos(QStringLiteral("33"), observacao);
    IdentificaConsumidor();
    EnviaComando(QStringLiteral("18"), 5);
}

void TRURoECFICash::CancelaNaoFiscal()
{
    // "38" when the printer is in the non-fiscal state, "39" in any other state.
    EnviaComando(Estado() == estNaoFiscal ? QStringLiteral("38") : QStringLiteral("39"), 16);
}

void TRURoECFICash::Sangria(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                            const QString &descricaoFPG, int)
{
    const TRURoECFComprovanteNaoFiscal *cnf = AchaCNFDescricao(descricaoCNF, true, true);
    if (!cnf)
        throw ERURoECFErro(QStringLiteral("Não existe nenhum Comprovante Não Fiscal cadastrado como: \"") + descricaoCNF
                           + u'"');
    const TRURoECFFormaPagamento *fpg = AchaFPGDescricao(descricaoFPG, true, true, false);
    if (!fpg)
        throw ERURoECFErro(QStringLiteral("Não existe nenhuma Forma de Pagamento cadastrada como: \"") + descricaoFPG
                           + u'"');
    const QStringList linhas = linhasMensagem(obs, Colunas);
    // "41" + CNF index + payment index + value in 13 digits + at most one text block, so only the
    // first four wrapped lines of `obs` are sent.
    EnviaComando(QStringLiteral("41") + cnf->Indice + fpg->Indice + dinheiro(valor, 13)
                     + (linhas.isEmpty() ? QString() : blocoTexto(linhas, 0)),
                 15);
}

void TRURoECFICash::Suprimento(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                               const QString &descricaoFPG, int indiceBMP)
{
    // Case and surrounding blanks are ignored. "SUPRIMENTO" is looked up as "FUNDO DE CAIXA";
    // supplies and withdrawals share command 41 and differ only by the receipt found.
    const QString cnf = descricaoCNF.trimmed().toUpper() == u"SUPRIMENTO" ? QStringLiteral("FUNDO DE CAIXA")
                                                                            : descricaoCNF;
    Sangria(valor, obs, cnf, descricaoFPG, indiceBMP);
}

// ---- Reports and linked coupons ----
void TRURoECFICash::AbreRelatorioGerencial(int) { EnviaComando(QStringLiteral("5601"), 50); }

void TRURoECFICash::LinhaRelatorioGerencial(const QString &linha, int)
{
    ImprimirLinhaALinha(linha, QStringLiteral("570"));
}

void TRURoECFICash::AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &,
                                       const kv::Decimal &valor)
{
    // "47" + payment code + "01" + value in 13 digits + the COO as given.
    EnviaComando(QStringLiteral("47") + codFormaPagto + QStringLiteral("01") + dinheiro(valor, 13) + coo);
}

void TRURoECFICash::LinhaCupomVinculado(const QString &linha) { ImprimirLinhaALinha(linha, QStringLiteral("420")); }

void TRURoECFICash::FechaRelatorio()
{
    if (Estado() == estRelatorio)
        EnviaComando(StatusECF == 'B' ? QStringLiteral("58") : QStringLiteral("43"));
}

void TRURoECFICash::PulaLinhas(int numLinhas)
{
    // The line count has two digits, so larger requests are cut to 99.
    EnviaComando(QStringLiteral("44") + DigitosECF(std::min(numLinhas, 99), 2));
}

void TRURoECFICash::AbreGaveta() { EnviaComando(QStringLiteral("45")); }

// ---- Readings ----
void TRURoECFICash::leituraSerial(const QString &cmd, QStringList &linhas)
{
    // The guard clears ModoLeitura when the function leaves, even when EnviaComando throws, so a
    // failed reading cannot leave the next command waiting for reading text.
    struct FimLeitura {
        bool &modo;
        ~FimLeitura() { modo = false; }
    } fim{ModoLeitura};
    ModoLeitura = true;
    // NULs in the reading become blanks before the text is split into lines.
    const QString texto = TrocaNulos(EnviaComando(cmd, 20));
    linhas = comoLinhas(texto);
}

void TRURoECFICash::LeituraX() { EnviaComando(QStringLiteral("510"), 50); }

void TRURoECFICash::LeituraXSerial(QStringList &linhas) { leituraSerial(QStringLiteral("650"), linhas); }

void TRURoECFICash::ReducaoZ(const QDateTime &dataHora)
{
    QString ajuste = QStringLiteral("00");
    if (dataHora.isValid() && !kv::ehDataZero(dataHora)) {
        const QDateTime impressora = DataHora();
        // The correction is at most 5 seconds. With the printer at 10:00:08 and dataHora at
        // 10:00:00 the gap is 8, capped to 5, giving "15"; with the printer 3 seconds behind it
        // gives "03". Equal times keep "00".
        const qint64 segundos = std::min<qint64>(std::abs(impressora.secsTo(dataHora)), 5);
        if (segundos > 0)
            ajuste = (impressora >= dataHora ? QStringLiteral("1") : QStringLiteral("0")) + QString::number(segundos);
    }
    EnviaComando(QStringLiteral("72") + ajuste, 50);
}

void TRURoECFICash::MudaHorarioVerao() { EnviaComando(QStringLiteral("71"), 3); }

void TRURoECFICash::MudaHorarioVerao(bool eHorarioVerao)
{
    // Command 71 toggles the printer's flag, so it is sent only when the current state differs
    // from the one wanted.
    if (HorarioVerao() != eHorarioVerao)
        MudaHorarioVerao();
}

void TRURoECFICash::LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada)
{
    // The wait grows with the span: 1 to 31 March is 30 days, so the command is given 90.
    const int dias = int(std::abs(dataInicial.date().daysTo(dataFinal.date())));
    EnviaComando(QStringLiteral("55") + dataInicial.date().toString(QStringLiteral("ddMMyyyy"))
                     + dataFinal.date().toString(QStringLiteral("ddMMyyyy")) + (simplificada ? u'1' : u'0'),
                 dias + 60);
}

void TRURoECFICash::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada)
{
    // Reductions go in 4 digits each; the wait is their difference plus 60.
    EnviaComando(QStringLiteral("54") + DigitosECF(reducaoInicial, 4) + DigitosECF(reducaoFinal, 4)
                     + (simplificada ? u'1' : u'0'),
                 reducaoFinal - reducaoInicial + 60);
}

void TRURoECFICash::LeituraMemoriaFiscalSerial(const QDateTime &, const QDateTime &, QStringList &linhas, bool)
{
    // The serial readings ignore the range and the simplified flag; both overloads send the same
    // "660".
    leituraSerial(QStringLiteral("660"), linhas);
}

void TRURoECFICash::LeituraMemoriaFiscalSerial(int, int, QStringList &linhas, bool)
{
    leituraSerial(QStringLiteral("660"), linhas);
}

void TRURoECFICash::IdentificaOperador(const QString &nomeOperador)
{
    // Register 90 holds the current operator; it is compared trimmed and without case, and "70"
    // goes only when it differs.
    if (LeRegistrador(90).trimmed().toUpper() != nomeOperador.trimmed().toUpper())
        EnviaComando(QStringLiteral("70") + campo(nomeOperador, 10));
}

// ---- Tables ----
void TRURoECFICash::CarregaAliquotas()
{
    TRURoECFClass::CarregaAliquotas();
    try {
        // Registers 19 to 35 are 17 slots. Only values starting with T or S become rates: register
        // 21 holding "T…" is i=2, so it gets index "T03".
        for (int i = 0; i <= 16; ++i) {
            const QString v = LeRegistrador(i + 19);
            const QChar tipo = v.isEmpty() ? QChar() : v.at(0);
            if (tipo != u'T' && tipo != u'S')
                continue;
            auto *a = new TRURoECFAliquota;
            a->SetTipo(tipo);
            // The register's place, not the count of rates: gaps stay.
            a->Indice = QString(tipo) + DigitosECF(i + 1, 2);
            // The rate is characters 1–5 with a decimal comma; the total is characters 7–19 in
            // cents.
            QString taxa = v.mid(1, 5).trimmed();
            taxa.replace(u',', u'.');
            if (!kv::Decimal::tryParse(taxa, &a->Aliquota))
                a->Aliquota = kv::Decimal();
            a->Total = centavosOuZero(v.mid(7, 13));
            fpAliquotas->Add(a);
        }
    } catch (...) {
        // On any failure the partly filled table is dropped before the error propagates, so later
        // lookups never see half a table.
        fpAliquotas.reset();
        throw;
    }
}

// Totals live in the same registers as the rates, so reading totals is a full reload.
void TRURoECFICash::LerTotaisAliquota() { CarregaAliquotas(); }

TRURoECFAliquota *TRURoECFICash::AchaICMSAliquota(QString &aliquota)
{
    // Traced: "TT1800" becomes "T1800", then "TT18" below; "S5" becomes "TS05"; "F" becomes "F1"
    // padded to 7 and returns null.
    if (aliquota.startsWith(QStringLiteral("TT")))
        aliquota = aliquota.mid(1, 7);
    const QChar primeira = aliquota.isEmpty() ? QChar() : aliquota.at(0);
    if (primeira == u'F' || primeira == u'I' || primeira == u'N') {
        aliquota = (QString(primeira) + u'1').leftJustified(7, u' ');
        return nullptr;
    }
    if (primeira == u'T' || primeira == u'S')
        aliquota = QStringLiteral("T") + primeira + aliquota.mid(1, 2).rightJustified(2, u'0');
    TRURoECFAliquota *a = TRURoECFClass::AchaICMSAliquota(aliquota);
    // A rate that is found rewrites the caller's text as its type, the rate formatted as 00.00,
    // and a percent sign.
    if (a)
        aliquota = QString(a->Tipo()) + a->Aliquota.format(u"00.00", u',', u'.') + u'%';
    return a;
}

void TRURoECFICash::ProgramaAliquota(const kv::Decimal &, QChar, const QString &)
{
    // Programming always fails here, whatever the arguments.
    throw ERURoECFErro(QStringLiteral("ECF ") + ModeloStr() + QStringLiteral(" só permite programação de Aliquotas")
                       + QStringLiteral(" em Estado de Intervenção técnica."));
}

void TRURoECFICash::CarregaFormasPagamento()
{
    TRURoECFClass::CarregaFormasPagamento();
    try {
        // Registers 65–74: total in characters 0–13, description in 15–29, and character 30 "1"
        // allows linked coupons. Blank slots are skipped but keep their place in the index.
        for (int i = 0; i <= 9; ++i) {
            const QString v = LeRegistrador(i + 65);
            const QString descricao = v.mid(15, 15).trimmed();
            if (descricao.isEmpty())
                continue;
            auto *f = new TRURoECFFormaPagamento;
            f->Indice = DigitosECF(i + 1, 2);
            f->Descricao = descricao;
            f->Total = centavosOuZero(v.mid(0, 14));
            f->PermiteVinculado = v.mid(30, 1) == u"1";
            fpFormasPagamento->Add(f);
        }
    } catch (...) {
        fpFormasPagamento.reset();
        throw;
    }
}

void TRURoECFICash::LerTotaisFormaPagamento() { CarregaFormasPagamento(); }

void TRURoECFICash::ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao)
{
    QString p = posicao;
    if (p.isEmpty()) {
        CarregaFormasPagamento();
        // Without a position the form takes the count of loaded forms plus one, for example "04"
        // after three.
        p = DigitosECF(fpFormasPagamento->Count() + 1, 2);
    }
    EnviaComando(QStringLiteral("0A") + p + campo(descricao, 15) + (permiteVinculado ? u'1' : u'0'));
    // The reload makes the table include the new form straight away.
    CarregaFormasPagamento();
}

void TRURoECFICash::CarregaComprovantesNaoFiscais()
{
    TRURoECFClass::CarregaComprovantesNaoFiscais();
    try {
        // Registers 45–64: total in characters 0–12, counter in 14–17, description in 18–32.
        for (int i = 0; i <= 19; ++i) {
            const QString v = LeRegistrador(i + 45);
            const QString descricao = v.mid(18, 15).trimmed();
            if (descricao.isEmpty())
                continue;
            auto *c = new TRURoECFComprovanteNaoFiscal;
            c->Indice = DigitosECF(i + 1, 2);
            c->Descricao = descricao;
            c->Total = centavosOuZero(v.mid(0, 13));
            c->Contador = inteiroOuZero(v.mid(14, 4));
            fpComprovantesNaoFiscais->Add(c);
        }
    } catch (...) {
        fpComprovantesNaoFiscais.reset();
        throw;
    }
}

void TRURoECFICash::LerTotaisComprovanteNaoFiscal() { CarregaComprovantesNaoFiscais(); }

void TRURoECFICash::ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao)
{
    QString p = posicao;
    if (p.isEmpty()) {
        CarregaComprovantesNaoFiscais();
        p = DigitosECF(fpComprovantesNaoFiscais->Count() + 1, 2);
    }
    const QString t = tipo.isEmpty() ? QStringLiteral("+") : tipo;
    // An empty type counts as "+". "+" is sent as '1' and any other type as '2'.
    EnviaComando(QStringLiteral("09") + p + (t == u"+" ? u'1' : u'2') + campo(descricao, 15));
}
