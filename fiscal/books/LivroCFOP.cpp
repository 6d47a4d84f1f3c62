/*
 * Produces the entries or exits register by CFOP as a fixed-width text book. Resumo runs one query
 * over the period's invoice items for the chosen company, species and nature. It derives each
 * item's amounts and folds them into rows kept sorted by CFOP, then by rate. Prepara loads the
 * company and those rows into members, Cabecalho prints the title, period block and column heads,
 * and Corpo prints the rows, clears them and closes with the totals.
 */
#include "fiscal/books/LivroCFOP.h"

#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "fiscal/files/ConsultaFiscal.h"
#include "platform/db/TQuery.h"

namespace kv::fiscal {

namespace {

QString CelulaValor(const kv::Decimal &v)
{
    // Every value cell is 19 wide plus its bar, the same width as the value heads in Cabecalho.
    return Alinha(Valor(v), 19, QStringLiteral("d"), false) + QLatin1Char('|');
}

} // namespace

// The file name carries the period through PeriodoArquivo; the options are moved into the member.
LivroCFOP::LivroCFOP(OpcoesLivroCFOP opcoes)
    : LivroTexto({QStringLiteral("LFListaCFOP") + PeriodoArquivo(opcoes.inicio, opcoes.fim) + QStringLiteral(".txt")}),
      m_o(std::move(opcoes))
{
}

QList<LinhaCFOP> LivroCFOP::Resumo(const OpcoesLivroCFOP &o)
{
    // The species is a parameter like the others, never part of the text.
    const QString sql = QStringLiteral(
        "Select nfigtcfopcod,nfivt,nfivbcicms,nfialiqicms,nfivipi,nfivisento,nfivoutros,nfivret,nfivdesprat,"
        "nfivdescrat,nfivdescnrat,nfi_frete,nfi_seguro "
        "From nf join opnf on nfempparcod = :0 and (nfdlan between :1 and :2) and nfsta<>'EX' and nfsta<>'XX' "
        "and opnfesp = :3 and opnfnat = :4 and opnftopnfcod <> 'AJ' and opnfcod = nfopnfcod "
        "join nfi on nfinfnum = nfnum and nfinfserie = nfserie and nfinfparcod = nfparcod "
        "and nfinfempparcod = nfempparcod");
    // Parameters go in order: :0 is the company, :1 and :2 are the period bounds, :3 is the
    // species and :4 is the nature, "S" for exits and "E" for entries.
    auto q = AbreConsulta(sql, QVariantList{o.empresa, InicioPeriodo(o.inicio), FimPeriodo(o.fim), o.especie,
                                            o.saidas ? QStringLiteral("S") : QStringLiteral("E")});
    QList<LinhaCFOP> linhas;
    const kv::Decimal cem(100);
    for (; !q->Eof(); q->Next()) {
        LinhaCFOP item;
        item.cfop = Int(*q, "nfigtcfopcod");
        item.aliquota = Dec(*q, "nfialiqicms");
        // Expenses, IPI, retained tax, freight and insurance raise the book value and are also
        // counted under "outras".
        const kv::Decimal acrescimos = Dec(*q, "nfivdesprat") + Dec(*q, "nfivipi") + Dec(*q, "nfivret")
                                       + Dec(*q, "nfi_frete") + Dec(*q, "nfi_seguro");
        item.contabil = Dec(*q, "nfivt") + acrescimos - Dec(*q, "nfivdescrat") - Dec(*q, "nfivdescnrat");
        item.base = Dec(*q, "nfivbcicms");
        // The tax is recomputed from base and rate rather than read from the item: a base of
        // 1000.00 at rate 18 gives 180.00.
        item.imposto = item.base * item.aliquota / cem;
        item.isentas = Dec(*q, "nfivisento");
        item.outras = Dec(*q, "nfivoutros") + acrescimos;
        // The row of the same CFOP and rate, or a new one after the last lower.
        int i = 0;
        // A linear scan stops at the first row that is not below the item in (CFOP, rate) order.
        // With rows (5102,7) and (5102,18), an item (5102,12) stops at index 1 and is inserted
        // there, which keeps the order.
        while (i < linhas.size()
               && (linhas[i].cfop < item.cfop || (linhas[i].cfop == item.cfop && linhas[i].aliquota < item.aliquota)))
            ++i;
        // When CFOP and rate both match, the item's amounts are added to the existing row instead
        // of opening a new one.
        if (i < linhas.size() && linhas[i].cfop == item.cfop && linhas[i].aliquota == item.aliquota) {
            LinhaCFOP &l = linhas[i];
            l.contabil = l.contabil + item.contabil;
            l.base = l.base + item.base;
            l.imposto = l.imposto + item.imposto;
            l.isentas = l.isentas + item.isentas;
            l.outras = l.outras + item.outras;
        } else {
            linhas.insert(i, item);
        }
    }
    return linhas;
}

void LivroCFOP::Prepara()
{
    m_empresa = LeEmpresaLivro(m_o.empresa);
    m_linhas = Resumo(m_o);
}

void LivroCFOP::Cabecalho()
{
    IniciaPagina();
    const QString titulo =
        m_o.saidas ? QStringLiteral("REGISTRO  DE  SAIDAS  POR  CFOP") : QStringLiteral("REGISTRO  DE  ENTRADAS  POR  CFOP");
    for (const QString &l : CabecalhoPeriodo(titulo, m_empresa, Pagina(), m_o.inicio, m_o.fim))
        Linha(l);
    const QString c = QStringLiteral("c");
    // Widths of 10, 9 and five times 19, with eight bars, make 122 characters, matching the
    // 120-dash rule below and the closing line of equals signs.
    Linha(QLatin1Char('|') + Alinha(QStringLiteral("CFOP"), 10, c, false) + QLatin1Char('|')
          + Alinha(QStringLiteral("ALIQ"), 9, c, false) + QLatin1Char('|')
          + Alinha(QStringLiteral("Valor Contabil"), 19, c, false) + QLatin1Char('|')
          + Alinha(QStringLiteral("BASE CALC."), 19, c, false) + QLatin1Char('|')
          + Alinha(QStringLiteral("IMP.DEBITADO"), 19, c, false) + QLatin1Char('|')
          + Alinha(QStringLiteral("ISENTAS"), 19, c, false) + QLatin1Char('|')
          + Alinha(QStringLiteral("OUTRAS"), 19, c, false) + QLatin1Char('|'));
    Linha(QLatin1Char('|') + Replica(QLatin1Char('-'), 120) + QLatin1Char('|'));
}

void LivroCFOP::Corpo()
{
    LinhaCFOP total;
    for (const LinhaCFOP &l : m_linhas) {
        Linha(QLatin1Char('|') + Alinha(QString::number(l.cfop), 10, QStringLiteral("c"), false) + QLatin1Char('|')
              + Alinha(Valor(l.aliquota), 9, QStringLiteral("d"), false) + QLatin1Char('|') + CelulaValor(l.contabil)
              + CelulaValor(l.base) + CelulaValor(l.imposto) + CelulaValor(l.isentas) + CelulaValor(l.outras));
        // Each value passes through Centavos before it is added, so the totals are built from
        // those results rather than from the raw amounts.
        total.contabil = total.contabil + Centavos(l.contabil);
        total.base = total.base + Centavos(l.base);
        total.imposto = total.imposto + Centavos(l.imposto);
        total.isentas = total.isentas + Centavos(l.isentas);
        total.outras = total.outras + Centavos(l.outras);
    }
    // The rows are dropped once printed; Prepara has to run again before they can be printed a
    // second time.
    m_linhas.clear();
    // Asks for room for the rule, the total line and the closing line together.
    ReservaEspaco(3);
    Linha(QLatin1Char('|') + Replica(QLatin1Char('-'), 120) + QLatin1Char('|'));
    // The 20-wide label spans the CFOP and rate columns and the bar between them, so each sum
    // falls under its own column.
    Linha(QLatin1Char('|') + Alinha(QStringLiteral("TOTAL :"), 20, QStringLiteral("c"), false) + QLatin1Char('|')
          + CelulaValor(total.contabil) + CelulaValor(total.base) + CelulaValor(total.imposto)
          + CelulaValor(total.isentas) + CelulaValor(total.outras));
    Linha(Replica(QLatin1Char('='), 122));
}

} // namespace kv::fiscal
