// The Quattro document operations: coupon, non-fiscal receipts, reports
// and linked coupons, readings, drawer, clock and cheques with their bank
// layouts.
#include "ecf/quattro/TRURoECFQuattro.h"

#include "core/PastaPrograma.h"
#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "platform/util/Datas.h"

#include <QFile>

#include <algorithm>

namespace {

// The built-in layouts: bank code followed by the layout digits.
const char *const kLayoutsCheque[] = {
    "00108080607071005", "00308080707061005", "00408080707071005", "00808080607061005", "02108080706071005",
    "02208080607071005", "02408080607071005", "02708080707061005", "02908120607081005", "03108080706071005",
    "03208070607081005", "03308080608071005", "03408070607071005", "03608070707061005", "03708080706071005",
    "03808110707061005", "04108070708071005", "04808080606061005", "07008080707071005", "10408080708091005",
    "15110070607071005", "15308080608061005", "18408080707071005", "20108090706061005", "21408080808081005",
    "23008080805091005", "23108080706081005", "23308080707061005", "23709090706071005", "24408080607071005",
    "25808100607061005", "26708080808061005", "29108060706071005", "29408080607071005", "30808080607071005",
    "32008080707081005", "34108100808081005", "34708090607081005", "35108080606081005", "35308080606061005",
    "35608110506061005", "35609100605071005", "36608090607061005", "36908090607061005", "37008070707061005",
    "37208080706081005", "37608100808081005", "38908100807081005", "39208070807071005", "39408060707091005",
    "39908080707071005", "40909090706061005", "42008070706071005", "42208080707071005", "42408100706071005",
    "47208060707081005", "47908100607061005", "48708080607071005", "48908070707071005", "49908070707071005",
    "61108080707061005", "74514070706071005", "90005050505050505",
};

// Larger than any layout file: refused as unusable.
constexpr qint64 kTamanhoMaximoLayouts = 1024 * 1024;

} // namespace

// Setting AguardaImpressao before the exchange makes EnviaComando also wait for the printing.
// Commands in this file that put paper through go here, and the rest call EnviaComando directly.
QString TRURoECFQuattro::imprime(const QString &cmd, int minimo)
{
    AguardaImpressao = true;
    return EnviaComando(cmd, minimo);
}

// ---- Coupon ----

void TRURoECFQuattro::AbreCupom()
{
    // Each new coupon starts with the last low-paper warning time set back to the zero date.
    UltimoAvisoPoucoPapel = QDateTime(kv::dataZero(), QTime(0, 0));
    const QString documento = Consumidor.Documento().trimmed();
    // Command 17 carries the consumer document padded to 20 columns only when it is not blank. A
    // blank document opens the coupon with the bare command.
    imprime(QStringLiteral("17") + (documento.isEmpty() ? QString() : ColunasECF(documento, 20)), 10);
    EmPagamento = false;
    // The consumer counts as sent only when its document went in the opening command and it has
    // neither name nor address. A name or an address leaves it unsent.
    Consumidor.SetEnviado(!documento.isEmpty() && Consumidor.Nome().trimmed().isEmpty()
                          && Consumidor.Endereco().trimmed().isEmpty());
}

void TRURoECFQuattro::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                                const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                                const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                                const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int)
{
    // The test is strict, so 9999 is accepted and anything larger is refused before anything is
    // sent.
    if (qtd > kv::Decimal(9999))
        throw ERURoECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    // A positive amount marked "A" (any case, blanks trimmed) is refused, so only discounts reach
    // command 02 below.
    if (valorDescontoAcrescimo > kv::Decimal() && descontoAcrescimo.trimmed().toUpper() == QStringLiteral("A"))
        throw ERURoECFCMDInvalido(QStringLiteral("ECF ") + ModeloStr()
                                  + QStringLiteral(" não permite Acréscimo por Item"));
    QString desc = descricao;
    // When a unit is given it joins the description as two columns after a blank. It then shares
    // the 23-column description field.
    if (!unidade.isEmpty())
        desc += u' ' + ColunasECF(unidade, 2);
    QString extra;
    // With DescricaoGrande, the text past the first 23 characters goes out as an extra field
    // padded to whole 40-column blocks, at most four. For example, 50 extra characters give
    // 50/40+1 = 2 blocks, or 80 columns, and 200 characters give min(6,4) = 4 blocks, or 160
    // columns.
    if (DescricaoGrande) {
        extra = desc.mid(23).trimmed();
        if (!extra.isEmpty())
            extra = ColunasECF(extra, 40 * std::min(int(extra.size()) / 40 + 1, 4));
    }
    // This total is used only for a percentage adjustment. It rounds to 2 places half-even when
    // Arredonda() is true and truncates otherwise. For example, 2 × 1.2375 = 2.475 gives 2.48
    // rounded or 2.47 truncated.
    const kv::Decimal total = Arredonda() ? qtd.multiply(valorUnitario, 2, kv::Rounding::HalfEven)
                                          : qtd.multiply(valorUnitario, 2, kv::Rounding::TowardZero);
    // The quantity goes as 7 digits and the unit price as 9, both with factor 1000. Then come 12
    // blanks, "~", the padded description, the tax code and any extra text.
    EnviaComando(QStringLiteral("01") + ColunasECF(codigo, 13) + ValorDigitosECF(qtd, 1000, 7)
                 + ValorDigitosECF(valorUnitario, 1000, 9) + QString(12, u' ') + u'~' + ColunasECF(desc, 23)
                 + aliquotaICMS + extra);
    EmPagamento = false;
    if (valorDescontoAcrescimo > kv::Decimal()) {
        // "%" turns the amount into a share of the item total, so 10 on a total of 50.00 gives
        // 5.00. Any other type sends the amount as it is.
        const kv::Decimal v = tipoDescontoAcrescimo == QStringLiteral("%")
                                  ? valorDescontoAcrescimo.divide(kv::Decimal(100)).multiply(total, 2)
                                  : valorDescontoAcrescimo;
        EnviaComando(QStringLiteral("02") + QString(10, u' ') + ValorDigitosECF(v, 100, 12));
    }
}

void TRURoECFQuattro::CancelaItemVendido(int numItem) { EnviaComando(QStringLiteral("04") + DigitosECF(numItem, 3)); }

void TRURoECFQuattro::SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &)
{
    // The sign picks the command: positive uses 11, negative uses 03 with the absolute value, and
    // zero sends nothing. EmPagamento is set in all three cases.
    if (descontoAcrescimo > kv::Decimal())
        EnviaComando(QStringLiteral("11  0000") + ValorDigitosECF(descontoAcrescimo, 100, 11), 3);
    else if (descontoAcrescimo < kv::Decimal())
        EnviaComando(QStringLiteral("03") + QString(10, u' ') + ValorDigitosECF(descontoAcrescimo.abs(), 100, 12), 3);
    EmPagamento = true;
}

void TRURoECFQuattro::EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor,
                                               const QString &observacao, bool)
{
    // The observation is cut to 80 characters after "{". The fiscal payment sends this same
    // command.
    EnviaComando(QStringLiteral("10") + codFormaPagto + ValorDigitosECF(valor, 100, 12) + u'{' + observacao.left(80), 5,
                 5);
}

void TRURoECFQuattro::EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor,
                                      const QString &observacao, bool imprimeVinculado, int)
{
    // It differs from the non-fiscal payment only by marking the coupon as in payment afterwards.
    EfetuaPagamentoNaoFiscal(codFormaPagto, valor, observacao, imprimeVinculado);
    EmPagamento = true;
}

void TRURoECFQuattro::FechaCupom(const QString &observacao, int)
{
    QString texto;
    // The observation is reflowed to Colunas columns and empty lines are dropped. Each line then
    // goes prefixed with "0" and padded to Colunas, ahead of closing command 12.
    for (const QString &l : AjustaLinhasECF(observacao, Colunas, 8).split(u'\n', Qt::SkipEmptyParts))
        texto += u'0' + ColunasECF(l, Colunas);
    imprime(QStringLiteral("12") + texto, 10);
    EmPagamento = false;
}

void TRURoECFQuattro::CancelaCupom(int)
{
    // A refusal raises in the exchange; a coupon in payment is then paid,
    // closed and cancelled.
    bool recupera = false;
    try {
        // An answer not starting ".+" leads to checking Estado(). A missing answer is rethrown
        // unless the coupon is in payment, and only the in-payment case is recovered.
        if (!imprime(QStringLiteral("05"), 25).startsWith(QStringLiteral(".+")))
            recupera = Estado() == estPagamento;
    } catch (const ERURoECFSemResposta &) {
        if (Estado() != estPagamento)
            throw;
        recupera = true;
    }
    if (recupera) {
        // Recovery pays the whole Subtotal() with form "01", closes with 12 and sends 05 again, so
        // the cancel is retried on a closed coupon.
        EnviaComando(QStringLiteral("1001") + ValorDigitosECF(Subtotal(), 100, 12));
        EnviaComando(QStringLiteral("12"), 10);
        EnviaComando(QStringLiteral("05"), 25);
    }
    // FechaRelatorio then closes any report or linked coupon left open.
    EmPagamento = false;
    FechaRelatorio();
}

// ---- Non-fiscal receipts, reports, linked coupons ----

void TRURoECFQuattro::AbreNaoFiscal(const QString &, const QString &, const QString &)
{
    // The consumer arguments are ignored, and command 19 is sent alone.
    EnviaComando(QStringLiteral("19"), 5);
}

void TRURoECFQuattro::RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &)
{
    EnviaComando(QStringLiteral("07") + codCNF + ValorDigitosECF(valor, 100, 12), 3);
}

void TRURoECFQuattro::FechaNaoFiscal(const QString &, int) { EnviaComando(QStringLiteral("12"), 10); }

// This sends 13 with "S", while LeituraX sends 13 with "N".
void TRURoECFQuattro::AbreRelatorioGerencial(int) { imprime(QStringLiteral("13S"), 50); }

void TRURoECFQuattro::LinhaRelatorioGerencial(const QString &linha, int)
{
    // Report lines and linked-coupon lines both go through ImprimirLinhaALinha with the same "080"
    // prefix.
    ImprimirLinhaALinha(linha, QStringLiteral("080"));
}

void TRURoECFQuattro::LinhaCupomVinculado(const QString &linha) { ImprimirLinhaALinha(linha, QStringLiteral("080")); }

void TRURoECFQuattro::AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &,
                                         const kv::Decimal &)
{
    bool ok = false;
    // The COO must parse as an integer after trimming. It then goes as 4 digits after "1900",
    // followed by the payment form.
    const int numero = coo.trimmed().toInt(&ok);
    if (!ok)
        throw ERURoECFErro(QStringLiteral("'") + coo + QStringLiteral("' não é um número válido"));
    imprime(QStringLiteral("1900") + DigitosECF(numero, 4) + codFormaPagto, 10);
}

void TRURoECFQuattro::FechaRelatorio()
{
    // Registers 05 and 06 are queried in turn. ".+05S" triggers command 08 and ".+06S" triggers
    // 12, so with nothing open only the two queries go out.
    if (EnviaComando(QStringLiteral("5605")).startsWith(QStringLiteral(".+05S")))
        imprime(QStringLiteral("08"), 10);
    if (EnviaComando(QStringLiteral("5606")).startsWith(QStringLiteral(".+06S")))
        imprime(QStringLiteral("12"), 10);
}

void TRURoECFQuattro::PulaLinhas(int numLinhas)
{
    // Zero means LinhasEntreCupons. The count is clamped to 0..9 to fit the single digit after
    // "089", so 15 sends 9 and -2 sends 0.
    const int n = std::clamp(numLinhas == 0 ? LinhasEntreCupons : numLinhas, 0, 9);
    EnviaComando(QStringLiteral("089") + QString::number(n));
}

// ---- Readings, drawer, clock ----

void TRURoECFQuattro::LeituraX() { imprime(QStringLiteral("13N"), 45); }
// Each serial variant appends "|" to its printing command, here 13, and hands it to
// LeRelatorioSerial.
void TRURoECFQuattro::LeituraXSerial(QStringList &linhas) { LeRelatorioSerial(QStringLiteral("13|"), linhas); }

void TRURoECFQuattro::ReducaoZ(const QDateTime &dataHora)
{
    imprime(QStringLiteral("14N"), 50);
    // Only a valid dataHora sets the clock through command 35. A failure there is swallowed, so
    // the completed reduction is not reported as failed.
    if (dataHora.isValid()) {
        try {
            EnviaComando(QStringLiteral("35") + dataHora.toString(QStringLiteral("hhmmssddMMyy")));
        } catch (const std::exception &) {
            // The clock is set again at the next reduction.
        }
    }
}

void TRURoECFQuattro::AbreGaveta() { EnviaComando(QStringLiteral("21"), 7); }
void TRURoECFQuattro::MudaHorarioVerao(bool eHorarioVerao)
{
    EnviaComando(QStringLiteral("36") + (eHorarioVerao ? u'S' : u'N'), 3);
}
// The toggle costs one extra exchange to read the current state first.
void TRURoECFQuattro::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }

void TRURoECFQuattro::MudaArredondamento(bool arredondar)
{
    EnviaComando(QStringLiteral("5701") + (arredondar ? u'S' : u'N'), 3);
    // A blank cache makes the next Arredonda() read the printer again.
    CacheArredonda = u' ';
}

void TRURoECFQuattro::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool)
{
    // The minimo argument grows with the range, so reductions 1 to 30 pass 49.
    imprime(QStringLiteral("15") + DigitosECF(reducaoInicial, 4) + DigitosECF(reducaoFinal, 4),
            reducaoFinal - reducaoInicial + 20);
}

void TRURoECFQuattro::LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool)
{
    // Days between the dates plus 20 are passed, so the 1st to the 31st of a month passes 50.
    imprime(QStringLiteral("16") + dataInicial.toString(QStringLiteral("ddMMyy")) + dataFinal.toString(QStringLiteral("ddMMyy")),
            int(dataInicial.date().daysTo(dataFinal.date())) + 20);
}

void TRURoECFQuattro::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas, bool)
{
    LeRelatorioSerial(QStringLiteral("15") + DigitosECF(reducaoInicial, 4) + DigitosECF(reducaoFinal, 4) + u'|', linhas);
}

void TRURoECFQuattro::LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                                 QStringList &linhas, bool)
{
    LeRelatorioSerial(QStringLiteral("16") + dataInicial.toString(QStringLiteral("ddMMyy"))
                          + dataFinal.toString(QStringLiteral("ddMMyy")) + u'|',
                      linhas);
}

// ---- Cheques ----

void TRURoECFQuattro::CarregaLayoutsCheque()
{
    // A named file that is missing is cleared before throwing. The next call therefore falls back
    // to Formato_cheque.txt or to the built-in table.
    if (!ArqLayoutsCheque.isEmpty() && !QFile::exists(ArqLayoutsCheque)) {
        const QString nome = ArqLayoutsCheque;
        ArqLayoutsCheque.clear();
        throw ERURoECFErro(QStringLiteral("Arquivo ") + nome + QStringLiteral(" não encontrado. ")
                           + QStringLiteral("Valores padrões serão utilizados."));
    }
    const QString arquivo =
        ArqLayoutsCheque.isEmpty() ? kv::PastaPrograma() + QStringLiteral("Formato_cheque.txt") : ArqLayoutsCheque;
    LayoutsCheque.clear();
    QFile f(arquivo);
    if (f.exists()) {
        // An existing file replaces the built-ins even when it holds no lines. A file over 1 MiB,
        // or one that cannot be opened, throws and leaves the list empty.
        if (f.size() > kTamanhoMaximoLayouts || !f.open(QIODevice::ReadOnly))
            throw ERURoECFErro(QStringLiteral("Erro lendo arquivo: ") + arquivo);
        for (const QByteArray &linha : f.readAll().split('\n')) {
            // Lines are read as Latin-1 and trimmed, and blank lines are skipped.
            const QString l = QString::fromLatin1(linha).trimmed();
            if (!l.isEmpty())
                LayoutsCheque << l;
        }
        return;
    }
    // When no file exists at all, the built-in table is used.
    for (const char *l : kLayoutsCheque)
        LayoutsCheque << QString::fromLatin1(l);
}

QString TRURoECFQuattro::AchaLayoutCheque(const QString &banco)
{
    // The first entry whose three leading characters equal banco wins. Non-digits after the code
    // are dropped, and an unknown bank gives empty.
    for (const QString &l : LayoutsCheque) {
        if (l.left(3) == banco) {
            QString digitos;
            for (QChar c : l.mid(3))
                if (c.isDigit())
                    digitos += c;
            return digitos;
        }
    }
    return QString();
}

void TRURoECFQuattro::ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido,
                                    const QString &cidade, const QDateTime &data, const QString &observacao)
{
    // Layouts load on the first cheque, and a non-empty list is not reloaded here.
    if (LayoutsCheque.isEmpty())
        CarregaLayoutsCheque();
    const QDate dia = data.date();
    // Commands 5901 to 5908 only set fields: payee, city, date as ddMMyy, value, observation in
    // two 60-character parts, and the currency names. Only 5909 prints.
    EnviaComando(QStringLiteral("5901") + favorecido.left(65));
    EnviaComando(QStringLiteral("5902") + cidade.left(30));
    EnviaComando(QStringLiteral("5903") + DigitosECF(dia.day(), 2) + DigitosECF(dia.month(), 2)
                 + DigitosECF(dia.year(), 4).right(2));
    EnviaComando(QStringLiteral("5904") + ValorDigitosECF(valor, 100, 12));
    EnviaComando(QStringLiteral("5905") + observacao.left(60));
    EnviaComando(QStringLiteral("5906") + observacao.mid(60, 60));
    EnviaComando(QStringLiteral("5907Real"));
    EnviaComando(QStringLiteral("5908Reais"));
    bool ok = false;
    // A bank that does not parse becomes 1, sent as "001". Its layout, possibly empty, follows
    // "S".
    int numero = banco.trimmed().toInt(&ok);
    if (!ok)
        numero = 1;
    const QString codigo = DigitosECF(numero, 3);
    imprime(QStringLiteral("5909") + codigo + u'S' + AchaLayoutCheque(codigo), 30);
}

void TRURoECFQuattro::CancelaImpressaoCheque()
{
    // This always throws, whatever the printer state.
    throw ERURoECFErro(QStringLiteral("Impressora ") + ModeloStr() + QStringLiteral(" não possui comando para ")
                       + QStringLiteral("cancelar a impressão de cheques. ") + QStringLiteral("\r\n")
                       + QStringLiteral("Por favor desligue e ligue a impressora ou insira ")
                       + QStringLiteral("um documento."));
}
