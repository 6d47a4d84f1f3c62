/*
 * Prints the cancellation receipt of one invoice on a text printer. Imprime reads the invoice, its
 * customer and the installments of its receivable title. It then sends the printer's setup bytes
 * and writes each line through Linha at a fixed line number of the page. Linha works on
 * m_contador, the count of lines already printed on the current page. It pads with blank lines up
 * to the requested number and starts a new page with a form feed past UltimaLinhaPagina.
 * m_contador must be zero before a receipt's first line, which Imprime sees to.
 */
#include "invoicing/cancellation/ComprovanteCancelamento.h"

#include "core/Documentos.h"
#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace kv {

namespace {

constexpr int UltimaLinhaPagina = 42;

QString e(const QString &texto, int largura)
{
    // Gives each piece of text its column width through Alinha. The widths passed to it make up
    // the columns of each printed line.
    return Alinha(texto, largura, QStringLiteral("e"), false);
}

QString zeros(const QVariant &valor, int digitos)
{
    // Pads the whole number on the left with zeros to the given width. For example, 1234 with 7
    // digits gives "0001234", and an invalid value prints as 0000000.
    return QStringLiteral("%1").arg(valor.toLongLong(), digitos, 10, QLatin1Char('0'));
}

} // namespace

void ComprovanteCancelamento::Linha(int numero, const QString &texto)
{
    if (numero > UltimaLinhaPagina) {
        m_saida.ImprimeLinha(QStringLiteral("\f"));
        // The new page counts from its top, so that one form feed ends each
        // page instead of one before every later line.
        m_contador = 0;
        numero = 0;
    }
    // For example, with m_contador at 4, Linha(6) prints one blank line and then the text, leaving
    // m_contador at 6. A number at or below the count adds no padding, so the text simply follows
    // the last line.
    while (m_contador < numero - 1) {
        m_saida.ImprimeLinha(QStringLiteral(" "));
        ++m_contador;
    }
    m_saida.ImprimeLinha(QString(8, QLatin1Char(' ')) + texto);
    ++m_contador;
}

void ComprovanteCancelamento::Imprime(int nota)
{
    // The list follows the select's column order: 0 number, 1 series, 2 customer, 3 company, 4
    // issue date, 5 operation, 6 loading. For an unknown invoice the list is empty, and each
    // value() is then an invalid QVariant.
    const QVariantList nf =
        RetornaValor(QStringLiteral("select nfnum,nfserie,nfparcod,nfempparcod,nfdtemi,nfopnfcod,nfcarcod from nf where "
                                    "nfcod = :0"),
                     nota)
            .toList();
    // The inner joins require the customer row and its delivery municipality. Without them the
    // query is empty.
    const auto cliente = AbreConsulta(
        QStringLiteral("select cliparcod,pardes,parfan,parcnpjcpf,cliruaent,clibaient,clicepent,mundes, "
                       "clifoneent,munufsigla,parierg,cliloccod from par join cli on parcod = :0 and parcod = "
                       "cliparcod join mun on climuncodent = muncod"),
        nf.value(2));
    // The four positional parameters bind in list order: company, document number, series and
    // customer. The result is ordered by title and installment.
    const auto parcelas = AbreConsulta(
        QStringLiteral("select cprpgcprcod,cprpgcod,cprpgdvenc,cprpgv,cprvt,cprpgtccod,cprparcod,cprdevparcod,cprpgsta "
                       "from cpr join cprpg on cprtipo='CRC' and cprempparcod = :0 and cprdocnum = :1 and cprdocserie = "
                       ":2 and cprparcod = :3 and cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod order by "
                       "cprpgcprcod,cprpgcod"),
        QVariantList{nf.value(3), nf.value(0), nf.value(1), nf.value(2)});
    const auto campo = [](const std::unique_ptr<TQuery> &q, const char *nome) {
        return q->FieldByName(QString::fromLatin1(nome));
    };

    m_contador = 0;
    // The lengths are given explicitly because the first sequence holds a zero byte, which a plain
    // C string would stop at. Each sequence is flushed on its own.
    static const char *const preparo[] = {"\x1bx\x00", "\x1bP", "\x1b\x0f", "\x1b" "2", "\x1bO", "\x1b+B"};
    static const int tamanhos[] = {3, 2, 2, 2, 2, 3};
    for (int i = 0; i < 6; ++i) {
        m_saida.Escreve(QByteArray(preparo[i], tamanhos[i]));
        m_saida.Descarrega();
    }

    Linha(1, QStringLiteral("COMPROVANTE DE CANCELAMENTO DE NOTA FISCAL"));
    Linha(2, e(QStringLiteral("NOTA: ") + zeros(nf.value(0), 7), 30) + e(QStringLiteral("SERIE: ") + nf.value(1).toString(), 25)
                 + e(QStringLiteral("DATA DE EMISSAO: ") + nf.value(4).toDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                     30));
    Linha(3, QStringLiteral("OPERACAO : ")
                 + RetornaValor(QStringLiteral("select opnfdes from opnf where opnfcod=:0"), nf.value(5)).toString());
    Linha(4, e(QStringLiteral("CARREGAMENTO: ") + zeros(nf.value(6), 7), 30));
    Linha(6, QStringLiteral("\x1b" "2CLIENTE: ") + zeros(campo(cliente, "cliparcod")->AsInteger(), 9)
                 + QStringLiteral(" - ") + campo(cliente, "pardes")->AsString());
    proxima(QStringLiteral("NOME FANTASIA: ") + campo(cliente, "parfan")->AsString());
    proxima(QStringLiteral("C.N.P.J./C.P.F.: ") + FormataCNPJCPF(campo(cliente, "parcnpjcpf")->AsString())
            + QStringLiteral("       I.E.: ") + campo(cliente, "parierg")->AsString());
    proxima(QStringLiteral("ENDERECO: ") + campo(cliente, "cliruaent")->AsString() + QLatin1Char(' ')
            + campo(cliente, "clibaient")->AsString());
    proxima(QStringLiteral("CIDADE: ") + campo(cliente, "mundes")->AsString() + QLatin1Char('-')
            + campo(cliente, "munufsigla")->AsString() + QStringLiteral("    CEP: ")
            + campo(cliente, "clicepent")->AsString() + QStringLiteral("    FONE: ")
            + campo(cliente, "clifoneent")->AsString());
    // This is read from the installments' current row before the loop runs.
    const int devedor = campo(parcelas, "cprdevparcod")->AsInteger();
    Linha(12, QStringLiteral("DEVEDOR: ") + zeros(devedor, 9) + QStringLiteral(" - ")
                  + RetornaValor(QStringLiteral("select pardes from par where parcod=:0"), devedor).toString());
    Linha(14, QStringLiteral("FATURAS CANCELADAS"));
    const QString traco(127, QLatin1Char('='));
    proxima(traco);
    Linha(16, e(QStringLiteral("Fat."), 15) + e(QStringLiteral("Venc."), 20) + e(QStringLiteral("Valor"), 20)
                  + e(QStringLiteral("Cobranca"), 40));
    // With no installments, no rows are listed, and neither the closing rule nor the total is
    // printed.
    if (!parcelas->IsEmpty()) {
        Decimal total;
        for (parcelas->First(); !parcelas->Eof(); parcelas->Next()) {
            proxima(e(campo(parcelas, "cprpgcprcod")->AsString() + QLatin1Char('-') + campo(parcelas, "cprpgcod")->AsString(),
                      15)
                    + e(campo(parcelas, "cprpgdvenc")->AsDateTime().toString(QStringLiteral("dd/MM/yyyy")), 20)
                    + e(campo(parcelas, "cprpgv")->AsDecimal().format(u"#,##0.00"), 20)
                    + e(RetornaValor(QStringLiteral("select tcdes from tc where tccod=:0"),
                                     campo(parcelas, "cprpgtccod")->AsInteger())
                            .toString(),
                        40));
            // Total is overwritten on each row, so the printed value is the cprvt of the last
            // installment read, not a sum of the installment values.
            total = campo(parcelas, "cprvt")->AsDecimal();
        }
        proxima(traco);
        proxima(e(QStringLiteral("Valor Total: ") + total.format(u"#,##0.00"), 15));
        proxima(QString());
    }
    // Once the last line is out, AvancaPagina moves past the rest of the page.
    m_saida.AvancaPagina();
}

} // namespace kv
