// The SwedaSTX documents: the fiscal coupon, non-fiscal receipts,
// managerial reports and linked coupons (report text sent in chunks, with
// the formatting and barcode commands placed inside it), the cutter, the
// drawer, the operator and the application; then the readings, the
// reduction Z, daylight saving, cheques and the CMC-7 reader.

#include "ecf/swedastx/TRURoECFSwedaSTX.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/sweda/CamposSweda.h"
#include "ecf/sweda/TRURoECFSweda.h"
#include "platform/util/BaseException.h"

#include <algorithm>

using kv::sweda::inteiro;
using kv::sweda::pos;

namespace {

// STX and ETX bracket a printer command placed inside report text, as ComandoCodigoBarras builds
// it; LinhaRelatorioGerencial splits the text on them, and counts LF to set its wait.
constexpr char16_t STX = 0x02;
constexpr char16_t ETX = 0x03;
constexpr char16_t LF = 0x0A;

// Money with two decimals and a decimal comma.
QString dinheiro(const kv::Decimal &valor) { return valor.format(u"#0.00"); }
// Dates and times in dd/MM/yyyy and hh:mm:ss order, the form the reading, reduction Z, clock and
// cheque commands carry.
QString data(const QDateTime &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
QString hora(const QDateTime &d) { return d.toString(QStringLiteral("hh:mm:ss")); }

// The reading text as the whole text of a line list.
void atribuiLinhas(QStringList &linhas, const QString &texto)
{
    // CRLF pairs become single LF before splitting, so "A\r\nB\r\n" splits into "A", "B" and "",
    // and the trailing empty entry is dropped, leaving two lines; an empty text ends as an empty
    // list.
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    linhas = t.split(u'\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
}

// Whole days between the two dates in either order; the serial readings add half of it to a
// 30-second base wait, e.g. 10 days gives 5 + 30 = 35.
int dias(const QDateTime &a, const QDateTime &b) { return int(std::abs(a.date().daysTo(b.date()))); }

} // namespace

QString TRURoECFSwedaSTX::FormataValor(int decimais, const kv::Decimal &valor)
{
    // The pattern has `decimais` zeros after "0.", e.g. 3 gives "0.000" and 1.5 comes out as
    // "1,500"; zero or fewer decimals gives "0", a whole number.
    return valor.format(decimais > 0 ? QStringLiteral("0.") + QString(decimais, u'0') : QStringLiteral("0"));
}

// ---- The fiscal coupon ----

void TRURoECFSwedaSTX::AbreCupom()
{
    // The consumer's document, name and address are cut to 20, 30 and 79 characters; the flag set
    // after it keeps FechaCupom from sending them a second time.
    if (!Consumidor.Documento().trimmed().isEmpty()) {
        EnviaComando(QStringLiteral("12|") + Consumidor.Documento().left(20) + u'|' + Consumidor.Nome().left(30) + u'|'
                     + Consumidor.Endereco().left(79) + QStringLiteral("|0"));
        Consumidor.SetEnviado(true);
    }
    UltimoAvisoPoucoPapel = QDateTime();
    AguardaImpressao = true;
    EnviaComando(QStringLiteral("01"));
}

void TRURoECFSwedaSTX::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                                 const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                                 const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                                 const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int)
{
    // Quantities above 9999 are refused before anything is sent; 9999 itself passes.
    if (qtd > kv::Decimal(9999))
        throw ERURoECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    QString arredonda;
    // Only model letters sorting after "D" send the rounding field, "|A" when ArredondaItemMFD is
    // set and "|T" otherwise; on other models the flag is cleared.
    if (LetraModelo > QStringLiteral("D"))
        arredonda = ArredondaItemMFD ? QStringLiteral("|A") : QStringLiteral("|T");
    else
        ArredondaItemMFD = false;

    QString aliquota = aliquotaICMS;
    const QString inicial = aliquota.left(1);
    if (inicial != QStringLiteral("F") && inicial != QStringLiteral("I") && inicial != QStringLiteral("N")) {
        const TRURoECFAliquota *a = AchaICMSIndice(aliquota);
        if (!a)
            throw ERURoECFCMDInvalido(QStringLiteral("Aliquota não encontrada: ") + aliquotaICMS);
        aliquota = QString(a->Tipo()) + a->Aliquota.format(u"00.00") + u'%';
    }
    // Descriptions are cut to 233 characters when DescricaoGrande is set, otherwise 33, then
    // trimmed.
    const QString texto = (DescricaoGrande ? descricao.left(233) : descricao.left(33)).trimmed();
    // Quantity and price use the configured decimals; code and unit are cut to 14 and 2
    // characters.
    EnviaComando(QStringLiteral("02|") + FormataValor(DecimaisQtd(), qtd) + u'|' + codigo.left(14).trimmed() + u'|'
                 + FormataValor(DecimaisPreco(), valorUnitario) + u'|' + unidade.left(2).trimmed() + u'|' + aliquota
                 + u'|' + texto + arredonda);
    // A positive discount or surcharge is applied to this item at once, with numItem 0 so the
    // command names no item.
    if (valorDescontoAcrescimo > kv::Decimal())
        DescontoAcrescimoItemAnterior(valorDescontoAcrescimo, descontoAcrescimo, tipoDescontoAcrescimo, 0);
}

void TRURoECFSwedaSTX::DescontoAcrescimoItemAnterior(const kv::Decimal &valorDescontoAcrescimo,
                                                     const QString &descontoAcrescimo,
                                                     const QString &tipoDescontoAcrescimo, int numItem)
{
    // "A" chooses command 03, any other value 04; the amount always has two decimals and "%" is
    // appended for a percentage, e.g. 5 as percent gives "04|5,00%".
    QString cmd = (descontoAcrescimo == QStringLiteral("A") ? QStringLiteral("03|") : QStringLiteral("04|"))
                  + FormataValor(2, valorDescontoAcrescimo);
    if (tipoDescontoAcrescimo == QStringLiteral("%"))
        cmd += u'%';
    if (numItem > 0)
        cmd += u'|' + QString::number(numItem);
    EnviaComando(cmd);
}

void TRURoECFSwedaSTX::CancelaDescontoAcrescimoItem(int numItem, const QString &tipoAcrescimoDesconto)
{
    // Zero or a negative item sends the bare cancel; otherwise the item number follows with 2 for
    // "D" and 1 for any other type.
    if (numItem <= 0)
        EnviaComando(QStringLiteral("69"));
    else
        EnviaComando(QStringLiteral("69|") + QString::number(numItem) + u'|'
                     + (tipoAcrescimoDesconto == QStringLiteral("D") ? u'2' : u'1'));
}

void TRURoECFSwedaSTX::CancelaItemVendido(int numItem) { EnviaComando(QStringLiteral("05|") + QString::number(numItem)); }

void TRURoECFSwedaSTX::SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &)
{
    // A negative value goes as its positive amount with 55, a positive one with 54, zero with
    // neither, e.g. -3 gives "55|3,00"; 64 is sent in every case.
    if (descontoAcrescimo < kv::Decimal())
        EnviaComando(QStringLiteral("55|") + FormataValor(2, -descontoAcrescimo));
    else if (descontoAcrescimo > kv::Decimal())
        EnviaComando(QStringLiteral("54|") + FormataValor(2, descontoAcrescimo));
    EnviaComando(QStringLiteral("64"));
}

void TRURoECFSwedaSTX::EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor,
                                       const QString &observacao, bool, int)
{
    // The observation is cut to 84 characters; the linked-coupon flag and the means of payment are
    // not sent.
    EnviaComando(QStringLiteral("06|") + codFormaPagto + u'|' + FormataValor(2, valor) + u'|' + observacao.left(84));
}

void TRURoECFSwedaSTX::FechaCupom(const QString &observacao, int)
{
    // The consumer is sent here only when AbreCupom did not send it, ending in 1 where AbreCupom
    // ends in 0.
    if (!Consumidor.Enviado() && !Consumidor.Documento().trimmed().isEmpty()) {
        EnviaComando(QStringLiteral("12|") + Consumidor.Documento().left(20) + u'|' + Consumidor.Nome().left(30) + u'|'
                     + Consumidor.Endereco().left(79) + QStringLiteral("|1"));
        Consumidor.SetEnviado(true);
    }
    AguardaImpressao = true;
    EnviaComando(QStringLiteral("07|") + observacao.left(800));
}

void TRURoECFSwedaSTX::CancelaCupom(int)
{
    // An open report is closed first; any failure there is swallowed so the cancellation still
    // goes ahead.
    try {
        FechaRelatorio();
    } catch (const std::exception &) {
    }
    // The credit or debit receipts still pending in the coupon go first.
    const int pendentes = inteiro(pos(RetornaInfoECF(QStringLiteral("L8")), 3, 4), 0);
    // The count comes from register L8. Each round tries a close with its error swallowed, sends
    // 52 with a 30-second wait, then closes again, and an error from that second close stops the
    // cancellation.
    for (int i = 0; i < pendentes; ++i) {
        try {
            FechaCupom(QString(), 0);
        } catch (const std::exception &) {
        }
        EnviaComando(QStringLiteral("52"), 30);
        FechaCupom(QString(), 0);
    }
    // The cancel itself goes last, after pending receipts have been dealt with.
    EnviaComando(QStringLiteral("08"));
}

// ---- Non-fiscal receipts ----

void TRURoECFSwedaSTX::AbreNaoFiscal(const QString &, const QString &, const QString &)
{
    // The consumer arguments are ignored; only the bare open command is sent.
    EnviaComando(QStringLiteral("20"));
}

void TRURoECFSwedaSTX::RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &)
{
    bool ok = false;
    // The code must parse as a whole number after trimming, e.g. " 3 " is accepted; it is then
    // looked up in its two-digit form.
    const int codigo = codCNF.trimmed().toInt(&ok);
    if (!ok)
        throw kv::EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(codCNF));
    const TRURoECFComprovanteNaoFiscal *cnf = AchaCNFIndice(DigitosECF(codigo, 2));
    if (!cnf)
        throw ERURoECFErro(QStringLiteral("Indice não encontrado!"));
    // The registered description, code-page encoded, is sent in place of the code, with the value
    // in two decimals.
    EnviaComando(QStringLiteral("21|") + CodificarPaginaDeCodigo(cnf->Descricao).trimmed() + u'|' + dinheiro(valor));
}

void TRURoECFSwedaSTX::SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape)
{
    // Non-fiscal subtotal, payment, close and cancel reuse the coupon methods, so both documents
    // send the same commands.
    SubtotalizaCupom(descontoAcrescimo, mensagemRodape);
}

void TRURoECFSwedaSTX::EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor,
                                                const QString &observacao, bool imprimeVinculado)
{
    EfetuaPagamento(codFormaPagto, valor, observacao, imprimeVinculado, 0);
}

void TRURoECFSwedaSTX::FechaNaoFiscal(const QString &observacao, int indiceBMP) { FechaCupom(observacao, indiceBMP); }

void TRURoECFSwedaSTX::CancelaNaoFiscal() { CancelaCupom(0); }

void TRURoECFSwedaSTX::NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                                         const QString &obs, int indiceBMP)
{
    TRURoECFSweda::NaoFiscalCompletoComponente(GetECFComponente(), codCNF, valor, codFormaPagto, obs, indiceBMP);
}

// ---- Managerial reports and linked coupons ----

void TRURoECFSwedaSTX::AbreRelatorioGerencial(int indice)
{
    // Indices below 2 are raised to 2, so 0 or 1 opens report 02.
    const int n = std::max(indice, 2);
    const TRURoECFRelatorioGerencial *rg = AchaRGIndice(DigitosECF(n, 2));
    if (!rg)
        throw ERURoECFErro(QStringLiteral("Relatório Gerencial: ") + QString::number(n)
                           + QStringLiteral(" não foi cadastrado."));
    AguardaImpressao = true;
    // Only the first 15 characters of the description are sent, after code-page encoding.
    EnviaComando(QStringLiteral("43|") + CodificarPaginaDeCodigo(rg->Descricao.left(15)));
}

void TRURoECFSwedaSTX::AbreCupomVinculado(const QString &, const QString &codFormaPagto, const QString &,
                                          const kv::Decimal &valor)
{
    // The COO and receipt code are ignored; only the payment code and value are sent.
    EnviaComando(QStringLiteral("50|") + codFormaPagto + u'|' + dinheiro(valor));
}

void TRURoECFSwedaSTX::LinhaCupomVinculado(const QString &linha) { LinhaRelatorioGerencial(linha, 0); }

void TRURoECFSwedaSTX::FechaRelatorio()
{
    // The close goes out only when the state reads as a report, so with none open only the state
    // query is made.
    if (Estado() == estRelatorio)
        FechaCupom(QString(), 0);
}

void TRURoECFSwedaSTX::LinhaRelatorioGerencial(const QString &linha, int)
{
    QString texto = AjustaLinhasECF(linha, Colunas);
    if (!Termica) {
        // One command a line: the last line feed ends the last line and
        // starts no blank one.
        if (texto.endsWith(QChar(LF)))
            texto.chop(1);
        ImprimirLinhaALinha(texto, QStringLiteral("25|"));
        return;
    }
    // Thermal printers get chunks of at most 1190 characters. For "ABC", an embedded STX...ETX
    // command, then "DEF": p is 3 at the STX, so "25|ABC" goes first; next the text starts with
    // STX, p runs through ETX and the command goes alone; then "25|DEF".
    constexpr int maximo = 1190;
    while (!texto.isEmpty()) {
        // Positions counted from 1; 0 means none.
        qsizetype p = 0;
        if (texto.at(0) == QChar(STX))
            p = texto.indexOf(QChar(ETX)) + 1;
        if (p == 0)
            p = texto.indexOf(QChar(STX));  // the text before the next embedded command
        if (p <= 0)
            p = texto.size();
        // A chunk over the maximum ends after the last LF in its first 1190 characters; with none
        // p becomes 0 and falls back to one line of Colunas characters.
        if (p > maximo)
            p = texto.left(maximo).lastIndexOf(QChar(LF)) + 1;
        if (p == 0)
            p = Colunas;
        const QString trecho = texto.left(p);
        // One second per four line feeds, e.g. 20 gives 5 seconds, which also turns print waiting
        // on since it is above 3.
        const int segundos = int(trecho.count(QChar(LF)) / 4);
        AguardaImpressao = segundos > 3;
        // mid(1, size - 2) strips STX and ETX so the embedded command is sent as a frame of its
        // own.
        if (trecho.at(0) == QChar(STX))
            EnviaComando(trecho.mid(1, trecho.size() - 2), segundos);
        else
            EnviaComando(QStringLiteral("25|") + trecho, segundos);
        // A full-width line already ended the printed line.
        const bool pulaLF = p == Colunas && !trecho.endsWith(QChar(LF)) && p < texto.size() && texto.at(p) == QChar(LF);
        // With Colunas 48, a 48-character chunk followed by LF also drops that LF, so no blank
        // line is printed.
        texto.remove(0, p + (pulaLF ? 1 : 0));
    }
}

QString TRURoECFSwedaSTX::TraduzirTag(const QString &tag)
{
    // Each formatting tag maps to 0x16 followed by its own code; all four closing tags share one
    // code, and an unknown tag gives an empty string.
    static const struct {
        const char *tag;
        char16_t codigo;
    } tags[] = {{"<e>", 0xAB}, {"<n>", 0xA7}, {"<s>", 0xA3}, {"<c>", 0x41},
                {"</e>", 0xAF}, {"</n>", 0xAF}, {"</s>", 0xAF}, {"</c>", 0xAF}};
    for (const auto &t : tags)
        if (tag == QLatin1StringView(t.tag))
            return QString(QChar(0x16)) + QChar(t.codigo);
    return QString();
}

QString TRURoECFSwedaSTX::TraduzirTagBloco(const QString &tag, const QString &conteudo)
{
    // Lengths 7, 12 and 11 fix the data of EAN-8, EAN-13 and UPC-A; 0 leaves it as given. Code 93
    // and 128 give empty text on model letters not after "E", and tags outside the table return
    // the content unchanged.
    static const struct {
        const char *tag;
        char16_t tipo;
        int tamanho;
        bool modeloF;  // only on model letters after "E"
    } barras[] = {{"<ean8>", u'D', 7, false},    {"<ean13>", u'C', 12, false},  {"<upca>", u'A', 11, false},
                  {"<inter>", u'F', 0, false},   {"<code39>", u'E', 0, false},  {"<codabar>", u'G', 0, false},
                  {"<code93>", u'I', 0, true},   {"<code128>", u'J', 0, true}};
    for (const auto &b : barras) {
        if (tag != QLatin1StringView(b.tag))
            continue;
        if (b.modeloF && !(LetraModelo > QStringLiteral("E")))
            return QString();
        return ComandoCodigoBarras(QChar(b.tipo), conteudo, b.tamanho);
    }
    return conteudo;
}

QString TRURoECFSwedaSTX::ComandoCodigoBarras(QChar tipo, const QString &codigo, int tamanho)
{
    QString c = codigo.trimmed();
    // With truncation on, "123" at length 7 becomes "0000123", and "123456789" is cut to its left
    // seven, "1234567".
    if (tamanho > 0)
        c = c.rightJustified(tamanho, u'0', true);
    TRURoECFConfigBarras config;
    // Settings come from the owner only when it is a TRURoECF. Height 0 gives 16, others are
    // clamped to 3..32 (50 gives 32); line width 0 gives 2, others 1..5; showing the code sends 2,
    // otherwise 0.
    if (auto *componente = dynamic_cast<TRURoECF *>(Owner()))
        config = componente->ConfigBarras;
    const int altura = config.Altura == 0 ? 16 : std::clamp(config.Altura, 3, 32);
    const int largura = config.LarguraLinha == 0 ? 2 : std::clamp(config.LarguraLinha, 1, 5);
    return QChar(STX) + QStringLiteral("10|") + tipo + u'|' + c + QStringLiteral("|1|") + QString::number(altura) + u'|'
           + QString::number(largura) + u'|' + (config.MostrarCodigo ? u'2' : u'0') + QStringLiteral("|A|0") + QChar(ETX);
}

// ---- Cutter, drawer, operator, application ----

void TRURoECFSwedaSTX::CortaPapel(bool corteParcial)
{
    QString cmd = QStringLiteral("62");
    // Model letters after "D" choose partial "|1" or full "|2"; other models get the bare command.
    if (LetraModelo > QStringLiteral("D"))
        cmd += corteParcial ? QStringLiteral("|1") : QStringLiteral("|2");
    EnviaComando(cmd);
}

void TRURoECFSwedaSTX::AbreGaveta()
{
    EnviaComando(QStringLiteral("11"));
    // The method returns only after a 200 ms pause.
    dormir(200);
}

void TRURoECFSwedaSTX::IdentificaOperador(const QString &nomeOperador)
{
    // Sent through EnviaComando_ECF directly, unlike the other commands here, with the name cut to
    // 20 characters.
    EnviaComando_ECF(QStringLiteral("56|") + nomeOperador.left(20));
}

void TRURoECFSwedaSTX::IdentificaPAF(const QString &nomeVersao, const QString &md5)
{
    EnviaComando(QStringLiteral("39|D|") + ColunasECF(md5, Colunas) + ColunasECF(nomeVersao, Colunas));
}

// ---- Readings and reduction Z ----

void TRURoECFSwedaSTX::LeituraX()
{
    AguardaImpressao = true;
    EnviaComando(QStringLiteral("15"));
}

void TRURoECFSwedaSTX::LeituraXSerial(QStringList &linhas)
{
    // The reading comes back in the answer instead of being printed; ExtraiRetornoLeitura takes
    // its text out.
    atribuiLinhas(linhas, ExtraiRetornoLeitura(EnviaComando(QStringLiteral("15|TXT|CPWIN"))));
}

void TRURoECFSwedaSTX::ReducaoZ(const QDateTime &dataHora)
{
    // With RetentativasReducaoZ at 3, tries 0 to 3 make four sends in all, and error 58 on the
    // fourth is rethrown.
    for (int tentativa = 0;; ++tentativa) {
        QString cmd = QStringLiteral("16");
        if (dataHora.isValid()) {
            // The printer accepts its own clock give or take five minutes.
            const QDateTime relogio = DataHora();
            // The requested time is held within the printer clock's window, e.g. 10:20 against a
            // clock of 10:00 is sent as 10:05.
            const QDateTime d = std::clamp(dataHora, relogio.addSecs(-300), relogio.addSecs(300));
            cmd = QStringLiteral("16|") + data(d) + u'|' + hora(d);
        }
        try {
            AguardaImpressao = true;
            EnviaComando(cmd, 30);
            return;
        } catch (const std::exception &e) {
            // Error 58: a document is still open; cancel it and try again,
            // a bounded number of times.
            if (!MensagemDeECF(e).contains(QStringLiteral("0058")) || tentativa >= RetentativasReducaoZ)
                throw;
        }
        // Reached only after error 58 with tries left; the cancel closes the open document before
        // the next send.
        CancelaCupom(0);
    }
}

// The new setting is the opposite of the one read from the printer.
void TRURoECFSwedaSTX::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }

void TRURoECFSwedaSTX::MudaHorarioVerao(bool eHorarioVerao)
{
    EnviaComando(QStringLiteral("35|") + (eHorarioVerao ? u'S' : u'N'));
}

void TRURoECFSwedaSTX::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada)
{
    // S asks for the simplified reading and C for the complete; unlike the date form, this one
    // leaves AguardaImpressao unchanged.
    EnviaComando(QStringLiteral("17|") + QString::number(reducaoInicial) + u'|' + QString::number(reducaoFinal) + u'|'
                 + (simplificada ? u'S' : u'C'));
}

void TRURoECFSwedaSTX::LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                            bool simplificada)
{
    AguardaImpressao = true;
    EnviaComando(QStringLiteral("18|") + data(dataInicial) + u'|' + data(dataFinal) + u'|'
                 + (simplificada ? u'S' : u'C'));
}

void TRURoECFSwedaSTX::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                                  bool simplificada)
{
    // The wait grows with the span, e.g. reductions 1 to 100 give 99 / 2 + 30 = 79 seconds.
    const QString r = EnviaComando(QStringLiteral("17|") + QString::number(reducaoInicial) + u'|'
                                       + QString::number(reducaoFinal) + u'|' + (simplificada ? u'S' : u'C')
                                       + QStringLiteral("|TXT|CPWIN"),
                                   (reducaoFinal - reducaoInicial) / 2 + 30);
    atribuiLinhas(linhas, ExtraiRetornoLeitura(r));
}

void TRURoECFSwedaSTX::LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                                  QStringList &linhas, bool simplificada)
{
    // The date form carries an extra empty field, "|TXT||CPWIN", where the reduction form has
    // none.
    const QString r = EnviaComando(QStringLiteral("18|") + data(dataInicial) + u'|' + data(dataFinal) + u'|'
                                       + (simplificada ? u'S' : u'C') + QStringLiteral("|TXT||CPWIN"),
                                   dias(dataInicial, dataFinal) / 2 + 30);
    atribuiLinhas(linhas, ExtraiRetornoLeitura(r));
}

void TRURoECFSwedaSTX::LeituraMFDSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                        const TRURoECFTiposDocumento &)
{
    // The document kinds are ignored; dates go with command 45, COO ranges with 44.
    const QString r = EnviaComando(QStringLiteral("45|") + data(dataInicial) + u'|' + data(dataFinal)
                                       + QStringLiteral("|TXT|CPWIN"),
                                   dias(dataInicial, dataFinal) / 2 + 30);
    atribuiLinhas(linhas, ExtraiRetornoLeitura(r));
}

void TRURoECFSwedaSTX::LeituraMFDSerial(int cooInicial, int cooFinal, QStringList &linhas,
                                        const TRURoECFTiposDocumento &)
{
    const QString r = EnviaComando(QStringLiteral("44|") + QString::number(cooInicial) + u'|'
                                       + QString::number(cooFinal) + QStringLiteral("||TXT|CPWIN"),
                                   (cooFinal - cooInicial) / 2 + 30);
    atribuiLinhas(linhas, ExtraiRetornoLeitura(r));
}

void TRURoECFSwedaSTX::CorrigeEstadoErro(bool reducaoZ)
{
    // The base recovery runs first; LeituraX is tried only when the state is still unknown
    // afterwards.
    TRURoECFClass::CorrigeEstadoErro(reducaoZ);
    if (Estado() != estDesconhecido)
        return;
    try {
        LeituraX();
    } catch (const ERURoECFErro &e) {
        // Error 216: the clock is more than 30 days past the last document;
        // set it from the computer's and recover again.
        if (!MensagemDeECF(e).contains(QStringLiteral("216")))
            return;
        const QDateTime agora_ = agora();
        // The clock is set from agora(), then the base recovery is repeated once.
        EnviaComando(QStringLiteral("23|") + data(agora_) + u'|' + hora(agora_));
        TRURoECFClass::CorrigeEstadoErro(reducaoZ);
    }
}

// ---- Cheques ----

void TRURoECFSwedaSTX::ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido,
                                     const QString &cidade, const QDateTime &data_, const QString &observacao)
{
    // The bank goes as a three-digit number, the currency names fixed at "Real" and "Reais" in 20
    // columns, payee 80, city 30; the two N fields are fixed.
    EnviaComando(QStringLiteral("14|") + DigitosECF(inteiro(banco, 1), 3) + u'|' + dinheiro(valor) + u'|'
                 + ColunasECF(QStringLiteral("Real"), 20) + u'|' + ColunasECF(QStringLiteral("Reais"), 20) + u'|'
                 + ColunasECF(favorecido, 80) + u'|' + ColunasECF(cidade, 30) + u'|' + data(data_)
                 + QStringLiteral("|N|N|") + observacao);
}

void TRURoECFSwedaSTX::CancelaImpressaoCheque() { EnviaComando(QStringLiteral("47")); }

QString TRURoECFSwedaSTX::LeCMC7()
{
    EnviaComando(QStringLiteral("24|1|0|1000"));
    // The timeout is raised to at least 10 for the wait and restored on both success and failure.
    const int salvo = TimeOut();
    SetTimeOut(std::max(salvo, 10));
    try {
        // The reading arrives later, as a status block of code 110.
        GravaLog(QStringLiteral("         Aguardando Resposta CMC7"));
        AguardaResposta();
    } catch (...) {
        SetTimeOut(salvo);
        throw;
    }
    SetTimeOut(salvo);
    RespostaComando = RemoveStatus(RespostaAcumulada);
    // The reading starts 12 characters past the "!0110" marker and stops one character before the
    // next ETX, e.g. marker at 5 reads from 17; max keeps the length from going negative. Without
    // ETX the rest is returned, without the marker an empty string.
    const qsizetype p = RespostaComando.indexOf(QStringLiteral("!0110"));
    if (p < 0)
        return QString();
    const qsizetype inicio = p + 12;
    const qsizetype fim = RespostaComando.indexOf(QChar(ETX), inicio);
    if (fim < 0)
        return RespostaComando.mid(inicio);
    return RespostaComando.mid(inicio, std::max<qsizetype>(0, fim - 1 - inicio));
}
