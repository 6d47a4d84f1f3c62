/*
 * Builds the exits register and the REA from invoice items. Resumo runs one query per section and
 * folds its rows into a list kept sorted and unique by year, month, CFOP and item; the writer
 * prints those rows under the shared period heading. Cabecalho runs on the first page and again
 * after every page break, and through secao it repeats the column rows. For the REA, m_credito
 * chooses the debit or credit title, so it must be set before the credit rows start. The REA's
 * closing total is debit minus credit.
 */
#include "fiscal/books/LivroItemCFOP.h"

#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "fiscal/files/ConsultaFiscal.h"
#include "platform/db/TQuery.h"

namespace kv::fiscal {

namespace {

QString NomeArquivo(LivroItem livro, const OpcoesLivroItem &o)
{
    // For the REA the name is "LF_REA_" plus the period part plus ".txt"; the exits register uses
    // the "LFListaCFOP" prefix instead.
    return (livro == LivroItem::REA ? QStringLiteral("LF_REA_") : QStringLiteral("LFListaCFOP"))
           + PeriodoArquivo(o.inicio, o.fim) + QStringLiteral(".txt");
}

QString Regra()
{
    // 122 characters, the width of every line of these books: a bar, 120 hyphens, a bar.
    return QLatin1Char('|') + Replica(QLatin1Char('-'), 120) + QLatin1Char('|');
}

// Year, month and CFOP as numbers, then the item by character codes.
bool Menor(const LinhaItem &a, const LinhaItem &b)
{
    if (a.ano != b.ano)
        return a.ano < b.ano;
    if (a.mes != b.mes)
        return a.mes < b.mes;
    if (a.cfop != b.cfop)
        return a.cfop < b.cfop;
    return a.item < b.item;
}

} // namespace

// The REA page holds 81 counted lines and the exits page 80; the margin and the page-end rule keep
// the ModeloPagina defaults.
LivroItemCFOP::LivroItemCFOP(LivroItem livro, OpcoesLivroItem opcoes)
    : LivroTexto({NomeArquivo(livro, opcoes), livro == LivroItem::REA ? 81 : 80}), m_livro(livro),
      m_o(std::move(opcoes))
{
}

QList<LinhaItem> LivroItemCFOP::Resumo(SecaoItem parte, const OpcoesLivroItem &o)
{
    // Debit and credit are the REA's sections: they take the item total as base and join est on
    // product and company, so an item counts only where est has a row for that pair.
    const bool rea = parte != SecaoItem::Saidas;
    QString condicao;
    switch (parte) {
    case SecaoItem::Saidas:
        condicao = QStringLiteral("and opnfnat='S' and opnftopnfcod <> 'AJ' ");
        break;
    case SecaoItem::Debito:
        condicao = QStringLiteral("and opnfnat='S' and (opnftopnfcod not in ('AJ','DF')) ");
        break;
    case SecaoItem::Credito:
        condicao = QStringLiteral("and opnfnat='E' and (opnftopnfcod = 'DC') ");
        break;
    }
    // An invoice whose partner has no municipality (a customer's delivery
    // one, any other partner's own) is left out, as are purchase returns.
    const QString sql =
        QStringLiteral("Select extract(year from nfdemi)::int as ano,extract(month from nfdemi)::int as mes,nfigtcfopcod,nfiitem,nfivt,nfivbcicms,nfialiqtare "
                       "From nf join opnf on nfempparcod = :0 and (nfdlan between :1 and :2) and nfsta<>'EX' "
                       "and nfsta<>'XX' and opnfesp = :3 ")
        + condicao
        + QStringLiteral("and opnfcod = nfopnfcod "
                         "join ( select cliparcod,mundes,munufsigla from cli join mun on climuncodent=muncod union "
                         "(select p.parcod,mundes,munufsigla from par as p join mun on p.parmuncod=muncod join "
                         "(select parcod from par except select cliparcod from cli) as p2 on p.parcod=p2.parcod)) as m "
                         "on m.cliparcod=nfparcod "
                         "join nfi on nfinfnum = nfnum and nfinfserie = nfserie and nfinfparcod = nfparcod "
                         "and nfinfempparcod = nfempparcod ")
        + (rea ? QStringLiteral("join est on nfipprocod=estprocod and nfinfempparcod=estempparcod ") : QString())
        + QStringLiteral("where nfigtcfopcod not in (5202,5201,6201,6202)");
    // Parameters in order: company, start of the first day, end of the last day, invoice species.
    auto q = AbreConsulta(sql, QVariantList{o.empresa, InicioPeriodo(o.inicio), FimPeriodo(o.fim), o.especie});
    QList<LinhaItem> linhas;
    const kv::Decimal cem(100);
    for (; !q->Eof(); q->Next()) {
        LinhaItem l;
        l.ano = Int(*q, "ano");
        l.mes = Int(*q, "mes");
        l.cfop = Int(*q, "nfigtcfopcod");
        l.item = Txt(*q, "nfiitem");
        l.base = Dec(*q, rea ? "nfivt" : "nfivbcicms");
        // ICMS is the base times the item's special rate in percent: a base of 1000.00 at rate 3
        // gives 30.00, kept unrounded here.
        l.icms = l.base * Dec(*q, "nfialiqtare") / cem;
        int i = 0;
        while (i < linhas.size() && Menor(linhas[i], l))
            ++i;
        // The scan stopped at the first row not below the new key; if that row is not above it
        // either, the keys are equal and the values add, so each key appears once. Otherwise the
        // row is inserted there, keeping the list sorted without a final sort.
        if (i < linhas.size() && !Menor(l, linhas[i])) {
            linhas[i].base += l.base;
            linhas[i].icms += l.icms;
        } else {
            linhas.insert(i, l);
        }
    }
    return linhas;
}

void LivroItemCFOP::Prepara()
{
    m_empresa = LeEmpresaLivro(m_o.empresa);
}

void LivroItemCFOP::Cabecalho()
{
    // Zeroing the count first makes the heading lines written below the first counted lines of the
    // page, also when FimPagina calls this.
    IniciaPagina();
    const QString titulo = m_livro == LivroItem::REA ? QStringLiteral("REA - POR  ITEM  E  POR  CFOP")
                                                     : QStringLiteral("REGISTRO  DE  SAIDAS  POR  ITEM  E  POR  CFOP");
    for (const QString &l : CabecalhoPeriodo(titulo, m_empresa, Pagina(), m_o.inicio, m_o.fim))
        Linha(l);
    // Repeating the section rows here puts the column headings, and for the REA the current
    // section title, on every page.
    secao();
}

// The section title (REA only) and the column row.
void LivroItemCFOP::secao()
{
    // These three title lines plus the column row and its rule make up the five lines that
    // cabecalhoSecao reserves.
    if (m_livro == LivroItem::REA) {
        Linha(Regra());
        Linha(QLatin1Char('|')
              + Alinha(m_credito ? QStringLiteral("C R E D I T O") : QStringLiteral("D E B I T O"), 120,
                       QStringLiteral("c"), false)
              + QLatin1Char('|'));
        Linha(Regra());
    }
    const QString c = QStringLiteral("c");
    Linha(QLatin1Char('|') + Alinha(QStringLiteral("Mes/Ano"), 22, c, false) + QLatin1Char('|')
          + Alinha(QStringLiteral("CFOP"), 19, c, false) + QLatin1Char('|') + Alinha(QStringLiteral("Item"), 15, c, false)
          + QLatin1Char('|') + Alinha(QStringLiteral("Base de Cálculo"), 30, c, false) + QLatin1Char('|')
          + Alinha(m_livro == LivroItem::REA ? QStringLiteral("ICMS (REA)") : QStringLiteral("ICMS (Tare)"), 30, c, false)
          + QLatin1Char('|'));
    Linha(Regra());
}

// The credit section's heading on the running page; a page ended for want
// of room has written it in full already.
void LivroItemCFOP::cabecalhoSecao()
{
    // Set before the reservation: if ReservaEspaco ends the page, the new page's Cabecalho already
    // calls secao with the credit title.
    m_credito = true;
    const int pagina = Pagina();
    ReservaEspaco(5);
    if (Pagina() == pagina)
        secao();
}

QString LivroItemCFOP::linhaValores(const QString &rotulo, const kv::Decimal &base, const kv::Decimal &icms) const
{
    // The label must be 59 characters wide (a bar and the three key columns); each amount is
    // right-aligned in 27 characters and followed by three blanks inside its 30-wide column.
    return rotulo + QLatin1Char('|') + Alinha(Valor(base, {}), 27, QStringLiteral("d"), false) + QStringLiteral("   |")
           + Alinha(Valor(icms, {}), 27, QStringLiteral("d"), false) + QStringLiteral("   |");
}

void LivroItemCFOP::escreveLinhas(const QList<LinhaItem> &linhas, kv::Decimal &base, kv::Decimal &icms)
{
    for (const LinhaItem &l : linhas) {
        const QString mesAno = QStringLiteral("%1/%2").arg(l.mes, 2, 10, QLatin1Char('0')).arg(l.ano, 4, 10, QLatin1Char('0'));
        Linha(linhaValores(QLatin1Char('|') + Alinha(mesAno, 22, QStringLiteral("c"), false) + QLatin1Char('|')
                               + Alinha(QString::number(l.cfop), 19, QStringLiteral("c"), false) + QLatin1Char('|')
                               + Alinha(l.item, 15, QStringLiteral("c"), false),
                           l.base, l.icms));
        // The totals add the cent-rounded value, not the raw one: two rows of 0.125 add 0.12 twice
        // for 0.24, where the raw sum would be 0.25.
        base += Centavos(l.base);
        icms += Centavos(l.icms);
    }
}

void LivroItemCFOP::Corpo()
{
    if (m_livro == LivroItem::Saidas) {
        kv::Decimal base, icms;
        escreveLinhas(Resumo(SecaoItem::Saidas, m_o), base, icms);
        // Keeps the rule, the total and the closing line of equals signs together on one page.
        ReservaEspaco(3);
        Linha(Regra());
        Linha(linhaValores(QLatin1Char('|') + Alinha(QStringLiteral("TOTAL :"), 58, QStringLiteral("c"), false), base, icms));
        Linha(Replica(QLatin1Char('='), 122));
        return;
    }
    kv::Decimal baseDebito, icmsDebito, baseCredito, icmsCredito;
    escreveLinhas(Resumo(SecaoItem::Debito, m_o), baseDebito, icmsDebito);
    ReservaEspaco(3);
    Linha(Regra());
    Linha(linhaValores(QLatin1Char('|') + Alinha(QStringLiteral("Debito : "), 58, QStringLiteral("d"), false),
                       baseDebito, icmsDebito));
    const QList<LinhaItem> credito = Resumo(SecaoItem::Credito, m_o);
    // The credit heading follows the debit subtotal: on the same page when five lines still fit,
    // otherwise at the top of a new one.
    cabecalhoSecao();
    escreveLinhas(credito, baseCredito, icmsCredito);
    ReservaEspaco(3);
    Linha(Regra());
    Linha(linhaValores(QLatin1Char('|') + Alinha(QStringLiteral("Credito : "), 58, QStringLiteral("d"), false),
                       baseCredito, icmsCredito));
    ReservaEspaco(3);
    Linha(Regra());
    // The net: a debit ICMS of 300.00 and a credit ICMS of 50.00 print 250.00; a larger credit
    // prints a negative amount.
    Linha(linhaValores(QLatin1Char('|') + Alinha(QStringLiteral("TOTAL : "), 58, QStringLiteral("d"), false),
                       baseDebito - baseCredito, icmsDebito - icmsCredito));
    Linha(Replica(QLatin1Char('='), 122));
}

} // namespace kv::fiscal
