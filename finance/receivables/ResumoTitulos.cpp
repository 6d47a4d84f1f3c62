/*
 * Builds the SQL and bound values of the document summary. Open documents are grouped by due date
 * and written-off ('BA') ones by write-off date, by collection type, day, month or year. A chart
 * query splits the same documents into two totals. A key builder gives the group columns for
 * either date column, and the filters are appended once per side, each call adding its own values
 * so the placeholders follow the order the text is assembled. The chart rows are then read into
 * open and paid totals and written into a footer line.
 */
#include "finance/receivables/ResumoTitulos.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QStringList>

namespace {

// The statuses counted as open, both on the summary's open side and in the chart's split.
const QString kStatusAbertosResumo = QStringLiteral("'AC','AN','CS','DD','DR','EP','LA','NE','PT','RE'");

struct ChaveResumo {
    // The key columns of one side, over its date column.
    QString colunas(const QString &data) const
    {
        // Each case aliases its columns with the names nomes() returns for the same grouping, and
        // the join and order clauses rely on that match.
        switch (agrupar) {
        case kv::AgrupamentoResumo::TipoCobranca:
            return QStringLiteral("tccod as tipoCob, tcdes");
        case kv::AgrupamentoResumo::Dia:
            return QStringLiteral("cast(date_part('year', %1) as integer) as Ano, cast(date_part('month', %1) as "
                                  "integer) as Mes, cast(date_part('day', %1) as integer) as dia")
                .arg(data);
        case kv::AgrupamentoResumo::Mes:
            return QStringLiteral("cast(date_part('year', %1) as integer) as Ano, cast(date_part('month', %1) as "
                                  "integer) as Mes")
                .arg(data);
        case kv::AgrupamentoResumo::Ano:
            return QStringLiteral("cast(date_part('year', %1) as integer) as Ano").arg(data);
        }
        // A grouping value outside the listed cases gives no columns.
        return QString();
    }
    QStringList nomes() const
    {
        switch (agrupar) {
        case kv::AgrupamentoResumo::TipoCobranca:
            return {QStringLiteral("tipoCob"), QStringLiteral("tcdes")};
        case kv::AgrupamentoResumo::Dia:
            return {QStringLiteral("Ano"), QStringLiteral("Mes"), QStringLiteral("dia")};
        case kv::AgrupamentoResumo::Mes:
            return {QStringLiteral("Ano"), QStringLiteral("Mes")};
        case kv::AgrupamentoResumo::Ano:
            return {QStringLiteral("Ano")};
        }
        return {};
    }
    kv::AgrupamentoResumo agrupar;
};

// The conditions after the status condition: the receivable kinds, the
// partner and the collection type, the period on the given date column.
QString filtrosResumo(const kv::FiltroResumo &f, const QString &data, QVariantList &p)
{
    // Pagar picks the payable kinds, otherwise the receivable ones.
    QString s = f.Pagar ? QStringLiteral(" and doctipo in ('CPF','CPO','CPV') ")
                        : QStringLiteral(" and doctipo in ('CRC','CRO','CRV') ");
    // The partner and collection-type filters are added only when non-zero.
    if (f.Parceiro) {
        p << f.Parceiro;
        s += QStringLiteral(" and docdevparcod = :%1 ").arg(p.size() - 1);
    }
    if (f.Cobranca) {
        p << f.Cobranca;
        s += QStringLiteral(" and tccod = :%1 ").arg(p.size() - 1);
    }
    // The period covers whole days, from midnight of De to 23:59:59 of Ate; with no other filter
    // on an empty list these bind as :0 and :1.
    p << QDateTime(f.De, QTime(0, 0)) << QDateTime(f.Ate, QTime(23, 59, 59));
    return s + QStringLiteral(" and %1 between :%2 and :%3 ").arg(data).arg(p.size() - 2).arg(p.size() - 1);
}

QString abertosResumo(const kv::FiltroResumo &f, QVariantList &p)
{
    return QStringLiteral("from doc join tc on doctccod = tccod where docsta in (%1) ").arg(kStatusAbertosResumo)
           + filtrosResumo(f, QStringLiteral("docdvenc"), p);
}

QString recebidosResumo(const kv::FiltroResumo &f, QVariantList &p)
{
    return QStringLiteral("from doc join tc on doctccod = tccod where docsta = 'BA' ")
           + filtrosResumo(f, QStringLiteral("docdbai"), p);
}

} // namespace

namespace kv {

QString SqlResumoTitulos(const FiltroResumo &f, QVariantList &p)
{
    // The list is cleared first, so the placeholders here start at :0.
    p.clear();
    const ChaveResumo k{f.Agrupar};
    const QStringList nomes = k.nomes();
    QStringList junta, chave;
    // Grouping by month gives "a.Ano is not distinct from c.Ano and a.Mes is not distinct from
    // c.Mes" and keys c.Ano,c.Mes; "is not distinct from" lets null keys match.
    for (const QString &n : nomes) {
        junta << QStringLiteral("a.%1 is not distinct from c.%1").arg(n);
        chave << QStringLiteral("c.") + n;
    }
    const QString igualA = junta.join(QStringLiteral(" and "));
    // The received side's join condition is the same text with the prefix a. swapped for r.
    const QString igualR = QString(igualA).replace(QStringLiteral("a."), QStringLiteral("r."));
    const QString chaves = k.colunas(QStringLiteral("docdvenc"));
    const QString chavesR = k.colunas(QStringLiteral("docdbai"));
    QString sql = QStringLiteral("select %1, cast(coalesce(a.valor, 0) as numeric(14,4)) as valor_aberto, "
                                 "cast(coalesce(r.valor, 0) as numeric(14,4)) as valor_recebido from (")
                      .arg(chave.join(QLatin1Char(',')));
    // The union c holds every key found on either side, so a group with only receipts or only open
    // documents still gets a row, with 0 on the other side.
    sql += QStringLiteral("select distinct %1 ").arg(chaves) + abertosResumo(f, p);
    sql += QStringLiteral(" union select distinct %1 ").arg(chavesR) + recebidosResumo(f, p);
    // Each side's filters are built again here and bind another set of values, so the list holds
    // four sets in all.
    sql += QStringLiteral(") c left join (select %1, sum(docv) as valor ").arg(chaves) + abertosResumo(f, p)
           + QStringLiteral(" group by %1) a on %2").arg(nomes.join(QLatin1Char(',')), igualA);
    // Received amounts add write-off interest and subtract write-off discount; open amounts use
    // docv alone.
    sql += QStringLiteral(" left join (select %1, sum(docv + coalesce(docjurosb, 0) - coalesce(docdescb, 0)) as valor ")
               .arg(chavesR)
           + recebidosResumo(f, p) + QStringLiteral(" group by %1) r on %2").arg(nomes.join(QLatin1Char(',')), igualR);
    return sql + QStringLiteral(" ORDER BY %1 ").arg(chave.join(QLatin1Char(',')));
}

QString SqlGraficoResumo(const FiltroResumo &f, QVariantList &p)
{
    p.clear();
    // Union all keeps every document row, and "group by 1 order by 1" yields at most two rows,
    // with 'ABERTOS' before 'QUITADOS'.
    QString sql = QStringLiteral("select cast(case when docsta in (%1) then 'ABERTOS' else 'QUITADOS' end as "
                                 "varchar(254)) as docsta, sum(docv + coalesce(docjurosb, 0) - coalesce(docdescb, 0)) "
                                 "as total from (select docsta, docv, docjurosb, docdescb ")
                      .arg(kStatusAbertosResumo);
    // One binding piece per statement: the placeholders follow the text.
    sql += abertosResumo(f, p);
    sql += QStringLiteral(" union all select docsta, docv, docjurosb, docdescb ");
    sql += recebidosResumo(f, p);
    return sql + QStringLiteral(") d group by 1 order by 1");
}

TotaisResumo TotaisGrafico(TDataSet *g)
{
    TotaisResumo t;
    const int linhas = g->RecordCount();
    // With two rows, the query's order puts open first and paid last; with one row, its label says
    // which total it is; with none, both totals stay as constructed.
    if (linhas >= 2) {
        g->First();
        t.Aberto = g->FieldByName(QStringLiteral("total"))->AsDecimal();
        g->Last();
        t.Pago = g->FieldByName(QStringLiteral("total"))->AsDecimal();
    } else if (linhas == 1) {
        g->First();
        if (g->FieldByName(QStringLiteral("docsta"))->AsString() == QLatin1String("ABERTOS"))
            t.Aberto = g->FieldByName(QStringLiteral("total"))->AsDecimal();
        else
            t.Pago = g->FieldByName(QStringLiteral("total"))->AsDecimal();
    }
    return t;
}

QString LinhaTotaisResumo(int registros, const TotaisResumo &t)
{
    // Both amounts are written with two decimals and thousands separators.
    return QStringLiteral("Total de Resgistros: ") + QString::number(registros)
           + QStringLiteral("         Total em Aberto: ") + t.Aberto.format(u"#,##0.00")
           + QStringLiteral("        Total Pago: ") + t.Pago.format(u"#,##0.00");
}

} // namespace kv
