/*
 * Builds the query of items sold to partners whose tax number has at most 11 characters, then
 * draws them invoice by invoice, setting the ICMS debited on each sold item against the ICMS
 * credited by the same product's latest purchase. Desenha walks the rows once. linha spots a
 * change of invoice key, rodapeNota closes the previous invoice and folds its sums into the report
 * totals, cabecalhoNota opens the next invoice, and item adds each line's amounts. m_desenho, the
 * open invoice key and the four sums are shared state that lives only through one Desenha call.
 */
#include "reports/RelVendaCPF.h"

#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "reports/DocumentosRelatorio.h"
#include "logistics/maps/DesenhoRave.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/report/CanvasRave.h"
#include "reports/DesenhoRelatorio.h"
#include "reports/TFrmRelEst.h"

namespace kv {

namespace vendacpf {

// Positions in centimetres on a landscape A4 page.
constexpr double kLimite = 22.0;
constexpr double kEsquerda = 0.3;
constexpr double kDireita = 28.0;

// Pads the text to largura and, with the last argument true, lets Alinha cut it, unlike the uncut
// calls in cabecalho and totais.
QString fixo(const QString &texto, int largura)
{
    return Alinha(texto, largura, QStringLiteral("e"), true);
}

QString valor(const Decimal &d)
{
    return d.format(u"#,##0.00");
}

QString aliquota(const Decimal &d)
{
    return d.format(u"#,##0") + u'%';
}

QString quantidade(const Decimal &d)
{
    return d.format(u"#,##0.####");
}

// A null or unconvertible value reads as a zero Decimal rather than failing, so a purchase with an
// empty column still yields numbers.
Decimal decimal(const QVariant &v)
{
    Decimal d;
    return Decimal::fromVariant(v, &d) ? d : Decimal();
}

Decimal campo(TDataSet *dados, const char *nome)
{
    return dados->FieldByName(QLatin1String(nome))->AsDecimal();
}

QString textoCampo(TDataSet *dados, const char *nome)
{
    return dados->FieldByName(QLatin1String(nome))->AsString();
}

} // namespace vendacpf
using namespace vendacpf;

ConsultaMontada SqlVendaCPF(const FiltroVendaCPF &filtro)
{
    ConsultaMontada c;
    // The company's live sales: neither a cancelled invoice nor a customer's
    // return is a sale whose ICMS is debited.
    c.Linha(QStringLiteral(
        "select  nfnum,nfserie,nfempparcod,nfparcod,nfipprocod,nfiqtde,nfpvcarcod,nfvc,nfbcicms,nfvicms,"
        "cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as prodes,nfivt,nfialiqicms,nfivbcicms "
        "from nf join opnf on opnfcod = nfopnfcod and ") + CondicaoVenda());
    // The company is fixed here, so within the result an invoice is told apart by number, series
    // and partner.
    c.Valor(QStringLiteral(" and nfsta <> 'EX' and nfempparcod = "), filtro.empresa, QStringLiteral(" "));
    c.Linha(QStringLiteral("join par on nfparcod = parcod and length(parcnpjcpf)<=11 "));
    if (!filtro.cpf.isEmpty())
        c.Valor(QStringLiteral("and parcnpjcpf ="), filtro.cpf, QStringLiteral(" "));
    c.Linha(QStringLiteral("join nfi on nfnum = nfinfnum and nfparcod = nfinfparcod and nfempparcod = nfinfempparcod "
                           "and nfserie = nfinfserie "
                           "join pro on procod = nfipprocod "
                           "join seg on prosegcod=segcod "
                           "join marcas on promarcascod=marcascod "
                           "join sseg on prossegcod=ssegcod "));
    // Both ends are inclusive and compared on the date part of nfdlan, so postings late on the
    // last day still count.
    if (!filtro.qualquerData) {
        c.Valor(QStringLiteral("and (Cast(nfdlan as date) between "), filtro.inicio.toString(Qt::ISODate));
        c.Valor(QStringLiteral(" and "), filtro.fim.toString(Qt::ISODate), QStringLiteral(") "));
    }
    // This order keeps the rows of each invoice in one run, which linha needs because it closes an
    // invoice whenever the key changes.
    c.Linha(QStringLiteral(" order by nfpvcarcod,nfnum,nfserie,nfparcod"));
    return c;
}

Decimal CompraProduto::Unitario() const
{
    return quantidade.isZero() ? Decimal() : total.divide(quantidade);
}

// Takes one row: the latest by emission date, with the highest number breaking ties.
CompraProduto UltimaCompra(int produto, int empresa)
{
    // A live purchase of the company that sold: a deleted entry, an
    // adjustment or a return credits nothing.
    const QVariantList r =
        RetornaValor(QStringLiteral(
                         "select nfinfnum,nfinfempparcod,nfinfparcod,nfipprocod,nfiqtde,nfinfserie,nfdlan,nfhlan,"
                         "nfialiqicms,nfivt,nfivbcicms from nf  join opnf on opnfcod = nfopnfcod and opnfnat = 'E' "
                         "and opnfesp = 'NF' and nfsta <> 'EX' and nfempparcod = :0 and opnftopnfcod not in "
                         "('AJ','DV') and opnfsta = 'GC'  "
                         "join nfi on nfipprocod =:1 and nfnum = nfinfnum and nfempparcod = nfinfempparcod and "
                         "nfserie = nfinfserie and nfparcod = nfinfparcod  order by nfdemi desc, nfnum desc limit 1 "),
                     QVariantList{empresa, produto})
            .toList();
    CompraProduto c;
    // Fewer than 11 values means no purchase came back; the default's numero 0 marks that for
    // CreditoICMS and item.
    if (r.size() < 11)
        return c;
    c.numero = r.at(0).toInt();
    c.serie = r.at(5).toString();
    c.quantidade = decimal(r.at(4));
    // Half-even to whole units: 2.5 becomes 2 and 0.4 becomes 0, and a zero here makes CreditoICMS
    // give 0.
    c.inteira = c.quantidade.round(0, Rounding::HalfEven);
    c.aliquota = decimal(r.at(8));
    c.total = decimal(r.at(9));
    c.base = decimal(r.at(10));
    return c;
}

Decimal DebitoICMS(const Decimal &aliquota, const Decimal &base, const Decimal &quantidade)
{
    if (quantidade.isZero())
        return {};
    // Works through the base per unit and back, e.g. 18 on base 250.00 over 4 units gives 0.18 ×
    // 62.5 × 4 = 45.00.
    return (aliquota / Decimal(100) * (base / quantidade) * quantidade).round(2, Rounding::HalfEven);
}

Decimal CreditoICMS(const Decimal &vendida, const CompraProduto &compra)
{
    if (compra.numero < 1 || compra.inteira.isZero())
        return {};
    // Credits the units sold at the purchase's base per whole unit: for 10 units bought on base
    // 200.00 at 12, selling 3 gives 3 × 20 × 0.12 = 7.20.
    return (vendida * (compra.base / compra.inteira) * (compra.aliquota / Decimal(100))).round(2, Rounding::HalfEven);
}

RelVendaCPF::RelVendaCPF(TDataSet *saida, bool analitico, const QString &periodo, const QString &dataCidade)
    : m_saida(saida), m_analitico(analitico), m_periodo(periodo), m_dataCidade(dataCidade)
{
}

void RelVendaCPF::texto(double x, const QString &t, QChar alinhamento, bool negrito, int tamanho, bool avanca)
{
    EscreveRave(*m_desenho, x, t, alinhamento, negrito, tamanho, avanca);
}

void RelVendaCPF::Desenha(CanvasRave &canvas)
{
    DesenhoRave desenho(canvas, kLimite, kEsquerda, kDireita, 8);
    m_desenho = &desenho;
    // Reset so a second Desenha starts with no open invoice and zero sums; numero 0 in m_nota
    // means no invoice is open yet.
    m_nota = Chave();
    m_debitoNota = m_creditoNota = m_totalDebito = m_totalCredito = Decimal();
    // Registered as the page-heading callback; the first page's heading is drawn directly just
    // below.
    desenho.Cabecalho = [this] { cabecalho(); };
    desenho.Pagina = 1;
    cabecalho();
    for (m_saida->First(); !m_saida->Eof(); m_saida->Next())
        linha();
    // Closes the last invoice, which no later key change would close; with no rows it draws
    // nothing and adds zeros.
    rodapeNota();
    totais();
    m_desenho = nullptr;
}

void RelVendaCPF::cabecalho()
{
    DesenhoRave &d = *m_desenho;
    d.Y = 0.3;
    d.TracaLinha();
    texto(0.3, fixo(QStringLiteral("Relatório Venda para CPF"), 32), u'e', true, 10);
    // Padded to its width but never cut: a long municipality would lose the
    // year.
    texto(28.2, Alinha(m_dataCidade, 40, QStringLiteral("e"), false), u'd', false, 8, true);
    // Page number zero-padded to four digits, e.g. page 3 prints as Pagina: 0003.
    texto(28.0, fixo(QStringLiteral("Pagina: ") + QStringLiteral("%1").arg(d.Pagina, 4, 10, QLatin1Char('0')), 15),
          u'd', false, 8, true);
    d.PulaLinha();
    texto(0.3, m_periodo, u'e', true, 10);
    d.PulaLinha();
    ReguaDupla(d, kEsquerda, kDireita);
    // The synthetic mode heads its columns once per page here; the analytic mode repeats them with
    // each invoice in cabecalhoNota.
    if (m_analitico)
        return;
    texto(0.3, fixo(QStringLiteral("Nota Fiscal"), 15), u'e', true);
    texto(3.0, fixo(QStringLiteral("Carregamento"), 20), u'e', true);
    texto(6.0, fixo(QStringLiteral("Valor Total"), 15), u'e', true);
    texto(9.0, fixo(QStringLiteral("B.Calc.ICMS"), 15), u'e', true);
    texto(12.0, fixo(QStringLiteral("Valor ICMS"), 15), u'e', true);
    texto(16.5, QStringLiteral("Debito"), u'd', true);
    texto(19.5, QStringLiteral("Credito"), u'd', true);
    texto(22.5, QStringLiteral("Apuração"), u'd', true, 8, true);
}

RelVendaCPF::Chave RelVendaCPF::chaveDaLinha() const
{
    // Two rows belong to the same invoice only if all four fields match.
    return {m_saida->FieldByName(QStringLiteral("nfnum"))->AsDecimal().toInt64(), textoCampo(m_saida, "nfserie"),
            m_saida->FieldByName(QStringLiteral("nfempparcod"))->AsDecimal().toInt64(),
            m_saida->FieldByName(QStringLiteral("nfparcod"))->AsDecimal().toInt64()};
}

void RelVendaCPF::linha()
{
    DesenhoRave &d = *m_desenho;
    for (;;) {
        const Chave chave = chaveDaLinha();
        // With fewer than 4 cm left, a new invoice first closes the previous one on the old page,
        // then the page turns and the invoice's heading repeats. m_nota is set before the retry,
        // so the second pass sees no change and goes straight to item.
        if (d.Y + 4 >= kLimite) {
            if (!(chave == m_nota)) {
                rodapeNota();
                m_nota = chave;
            }
            d.NovaPagina();
            cabecalhoNota();
            continue;
        }
        if (!(chave == m_nota)) {
            rodapeNota();
            cabecalhoNota();
            m_nota = chave;
        }
        item();
        return;
    }
}

void RelVendaCPF::cabecalhoNota()
{
    if (m_analitico) {
        texto(0.3, QStringLiteral("Nota Fiscal"), u'e', true);
        texto(3.0, QStringLiteral("Carregamento"), u'e', true);
        texto(6.0, QStringLiteral("Valor Total"), u'e', true);
        texto(9.0, QStringLiteral("B.Calc.ICMS"), u'e', true);
        texto(12.0, QStringLiteral("Valor ICMS"), u'e', true, 8, true);
    }
    texto(0.3, fixo(textoCampo(m_saida, "nfnum"), 15), u'e', false);
    texto(3.0, fixo(textoCampo(m_saida, "nfpvcarcod"), 20), u'e', false);
    texto(6.0, fixo(valor(campo(m_saida, "nfvc")), 15), u'e', false);
    texto(9.0, fixo(valor(campo(m_saida, "nfbcicms")), 15), u'e', false);
    // In the synthetic mode this line stays open; rodapeNota finishes it with the invoice's debit,
    // credit and difference when the next invoice or the end arrives.
    texto(12.0, fixo(valor(campo(m_saida, "nfvicms")), 15), u'e', false, 8, m_analitico);
    if (!m_analitico)
        return;
    texto(3.0, QStringLiteral("Produto"), u'e', true);
    texto(5.0, QStringLiteral("Descrição"), u'e', true);
    texto(16.0, QStringLiteral("Qtde"), u'd', true);
    texto(18.0, QStringLiteral("Valor Unit."), u'd', true);
    texto(20.5, QStringLiteral("Valor Total"), u'd', true);
    texto(23.0, QStringLiteral("Aliq ICMS"), u'd', true);
    texto(25.0, QStringLiteral("Base Calc."), u'd', true);
    texto(27.0, QStringLiteral("Apuração"), u'd', true, 8, true);
    m_desenho->PulaLinha();
}

void RelVendaCPF::item()
{
    const int produto = m_saida->FieldByName(QStringLiteral("nfipprocod"))->AsInteger();
    // One purchase query per sold item, for the selling company.
    const CompraProduto compra =
        UltimaCompra(produto, m_saida->FieldByName(QStringLiteral("nfempparcod"))->AsInteger());
    const Decimal qtde = campo(m_saida, "nfiqtde");
    const Decimal total = campo(m_saida, "nfivt");
    const Decimal aliq = campo(m_saida, "nfialiqicms");
    const Decimal base = campo(m_saida, "nfivbcicms");
    // Both amounts go into the invoice's sums in either mode; only the analytic mode draws them.
    const Decimal credito = CreditoICMS(qtde, compra);
    const Decimal debito = DebitoICMS(aliq, base, qtde);
    m_debitoNota += debito;
    m_creditoNota += credito;
    if (!m_analitico)
        return;
    texto(3.0, textoCampo(m_saida, "nfipprocod"), u'e', false, 10);
    texto(5.0, textoCampo(m_saida, "prodes"), u'e', false, 10);
    texto(16.0, quantidade(qtde), u'd', false);
    texto(18.0, valor(qtde.isZero() ? Decimal() : total.divide(qtde)), u'd', false);
    texto(20.5, valor(total), u'd', false);
    texto(23.0, aliquota(aliq), u'd', false);
    texto(25.0, valor(base), u'd', false);
    texto(27.0, valor(debito), u'd', false, 8, true);
    // numero below 1 means no purchase was found, and the credit is already 0.
    if (compra.numero < 1) {
        texto(5.0, fixo(QStringLiteral("Não existem entradas para esse produto. "), 40), u'e', false, 10, true);
    } else {
        texto(5.0,
              QStringLiteral("Nota de entrada: ") + QStringLiteral("%1").arg(compra.numero, 6, 10, QLatin1Char('0'))
                  + QStringLiteral("  serie: ") + compra.serie,
              u'e', false, 10);
        // Shows the whole-unit quantity that CreditoICMS divides by, not the stored one.
        texto(16.0, quantidade(compra.inteira), u'd', false);
        texto(18.0, valor(compra.Unitario()), u'd', false);
        texto(20.5, valor(compra.total), u'd', false);
        texto(23.0, aliquota(compra.aliquota), u'd', false);
        texto(25.0, valor(compra.base), u'd', false);
        texto(27.0, valor(credito), u'd', false, 8, true);
    }
    m_desenho->PulaLinha();
}

QString RelVendaCPF::apuracao(const Decimal &debito, const Decimal &credito, const QString &debitoMaior,
                              const QString &iguais, const QString &creditoMaior)
{
    // The difference is always shown non-negative under the label of the larger side; equal sums
    // take iguais with 0. E.g. debit 10 and credit 12.5 give creditoMaior followed by 2.50.
    if (debito > credito)
        return debitoMaior + valor(debito - credito);
    return (debito == credito ? iguais : creditoMaior) + valor(credito - debito);
}

void RelVendaCPF::rodapeNota()
{
    DesenhoRave &d = *m_desenho;
    // numero 0 means no invoice is open yet, as on the first row: nothing is drawn, but the zero
    // sums are still folded in below.
    if (m_nota.numero != 0) {
        if (m_analitico) {
            // With fewer than 4 cm left, the subtotals move to a new page under a repeated invoice
            // heading.
            if (d.Y + 4 >= kLimite) {
                d.NovaPagina();
                cabecalhoNota();
                rodapeNota();
                return;
            }
            texto(0.3, QStringLiteral("Débito: ") + valor(m_debitoNota), u'e', true);
            texto(5.0, QStringLiteral("Crédito: ") + valor(m_creditoNota), u'e', true);
            texto(10.0,
                  apuracao(m_debitoNota, m_creditoNota, QStringLiteral("SubTotal de Débito: "),
                           QStringLiteral("Apuração: "), QStringLiteral("SubTotal de Crédito: ")),
                  u'e', true, 8, true);
            d.TracaLinha();
        } else {
            // Empty labels: the synthetic line shows only the amounts, under the columns headed in
            // cabecalho.
            texto(16.5, valor(m_debitoNota), u'd', false);
            texto(19.5, valor(m_creditoNota), u'd', false);
            texto(22.5,
                  apuracao(m_debitoNota, m_creditoNota, QString(), QString(), QString()), u'd', false, 8, true);
        }
    }
    // Runs in every case, so each invoice's sums reach the totals once before they are cleared for
    // the next.
    m_totalDebito += m_debitoNota;
    m_totalCredito += m_creditoNota;
    m_debitoNota = m_creditoNota = Decimal();
}

void RelVendaCPF::totais()
{
    DesenhoRave &d = *m_desenho;
    if (d.Y + 3 >= kLimite)
        d.NovaPagina();
    const Decimal debito = m_totalDebito.round(2, Rounding::HalfEven);
    const Decimal credito = m_totalCredito.round(2, Rounding::HalfEven);
    // Each analytic footer already ends with a rule; the synthetic table gets its closing rule
    // here.
    if (!m_analitico)
        d.TracaLinha();
    texto(0.3, QStringLiteral("Total Débito: ") + valor(debito), u'e', true, 10);
    texto(6.0, QStringLiteral("Total Crédito: ") + valor(credito), u'e', true, 10);
    // Padded to its column but never cut: a cut total would lose its last
    // digits.
    texto(21.0,
          Alinha(apuracao(debito, credito, QStringLiteral("Total de Débito: "), QStringLiteral("Apuração Total: "),
                          QStringLiteral("Total de Crédito: ")),
                 25, QStringLiteral("e"), false),
          u'e', true, 10, true);
    d.TracaLinha();
}

} // namespace kv
