/*
 * Builds the SQL and bound values of the retail cash summary. Counter-sale invoices are joined to
 * their receivables, and then either to the documents settled against them or to their
 * still-pending instalments. Each builder appends its values to the caller's list through a small
 * binder that returns the next placeholder, so the text and the list must grow in the same order.
 * The totals run both statements with separate lists and read each sum back as a Decimal.
 */
#include "finance/receivables/ResumoCaixaVarejo.h"

#include "core/SqlHelpers.h"

namespace kv {

namespace {

// Appends a value and returns its placeholder by position: on an empty list the first value gives
// ":0" and the next ":1". A list that already holds values keeps numbering after them.
struct ParametrosResumo {
    QVariantList &lista;
    QString operator()(const QVariant &v)
    {
        lista << v;
        return QStringLiteral(":") + QString::number(lista.size() - 1);
    }
};

// The counter-sale invoices' receivables, with the representative filter.
QString notasBalcao(const FiltroResumoVarejo &f, ParametrosResumo &valor)
{
    // Only invoice items whose order has pvca 'BL' pass, and the representative filter is added to
    // that join.
    QString sql = QStringLiteral(
        " from nf join nfi on nfinfnum = nfnum and nfinfserie = nfserie and nfinfparcod = nfparcod and "
        "nfinfempparcod = nfempparcod join pv on pvcod = nfippcod and pvempparcod = nfempparcod and pvca = 'BL'");
    if (f.vendedor)
        sql += QStringLiteral(" and pvparcod = ") + valor(*f.vendedor);
    return sql + QStringLiteral(" join cpr on cprdocnum = nfnum and cprdocserie = nfserie and cprempparcod = "
                                "nfempparcod and cprparcod = nfparcod join cprpg on cprpgcprcod = cprcod and "
                                "cprpgcprempparcod = cprempparcod");
}

QString periodo(const char *coluna, const FiltroResumoVarejo &f, ParametrosResumo &valor)
{
    // One value at a time: the order of the operands of a sum is not fixed.
    const QString de = valor(f.de);
    const QString ate = valor(f.ate);
    // Both ends are compared as dates after casting the column, so a launch at any hour of the
    // last day still falls inside.
    return QStringLiteral(" where cast(%1 as date) between %2 and %3").arg(QLatin1String(coluna), de, ate);
}

// The settled documents' joins and filters, shared by the list, the
// summary and the total.
QString efetivadas(const FiltroResumoVarejo &f, ParametrosResumo &valor)
{
    // Documents with status 'EX' or 'RN' are left out, and the register filter is part of the doc
    // join.
    QString sql = notasBalcao(f, valor)
                  + QStringLiteral(" join cde on cdecprpgcprcod = cprpgcprcod and cdecprpgcprempparcod = "
                                   "cprpgcprempparcod and cdecprpgcod = cprpgcod join doc on cdedoccod = doccod and "
                                   "cdecprpgcprempparcod = docempparcod and docsta not in ('EX','RN')");
    if (f.caixa)
        sql += QStringLiteral(" and doc_cx_ef = ") + valor(*f.caixa);
    sql += QStringLiteral(" join par on parcod = docdevparcod join tc on tccod = doctccod");
    sql += periodo("docdlan", f, valor);
    if (f.funcionario)
        sql += QStringLiteral(" and docfunparcod = ") + valor(*f.funcionario);
    return sql;
}

QString pendentes(const FiltroResumoVarejo &f, ParametrosResumo &valor)
{
    // Each piece that binds a value is appended in its own statement, so
    // that the placeholders follow the text.
    QString sql = notasBalcao(f, valor);
    // Pending instalments exclude statuses 'E', 'X' and 'D'; the partner comes from the invoice
    // and must also have a customer row.
    sql += QStringLiteral(" join par on parcod = nfparcod join cli on parcod = cliparcod join tc on tccod = "
                          "cprpgtccod and cprpgsta not in ('E','X','D')");
    sql += periodo("cprdlan", f, valor);
    if (f.funcionario)
        sql += QStringLiteral(" and cprfunparcod = ") + valor(*f.funcionario);
    return sql;
}

} // namespace

QString SqlEfetivadasVarejo(const FiltroResumoVarejo &f, QVariantList &parametros)
{
    ParametrosResumo valor{parametros};
    // Distinct removes the repeats caused by joining through the invoice's items and the cde
    // links, so each document is listed once.
    return QStringLiteral("select distinct doccod, parcod, pardes, docv, docjuros, docdesc, docdlan, docdvenc, tccod, "
                          "tctdoc, tcdes, docbancod, docag, doccc, docnum, doc_notafiscal, pv_apelido")
           + efetivadas(f, valor) + QStringLiteral(" order by docdlan, doccod");
}

QString SqlNaoEfetivadasVarejo(const FiltroResumoVarejo &f, QVariantList &parametros)
{
    ParametrosResumo valor{parametros};
    // One row per pending instalment (the invoice's items would repeat it).
    return QStringLiteral("select distinct nfnum, nfserie, nfparcod, parcod, pardes, cprpgv, cprpgdvenc, nfpvcarcod, "
                          "nfempparcod, tccod, tctdoc, tcdes, cprpgbancod, cprpgag, cprpgcc, nfrcaparcod, cliloccod, "
                          "parfone, pv_apelido, cprdlan, cprpgcprcod, cprpgcod")
           + pendentes(f, valor) + QStringLiteral(" order by cprdlan, nfnum, cprpgcod");
}

QString SqlResumoVarejo(const FiltroResumoVarejo &f, QVariantList &parametros)
{
    ParametrosResumo valor{parametros};
    // The inner distinct keeps one row per document before summing, so a document reached through
    // two invoice items adds its docv only once.
    return QStringLiteral("select tccod, tctdoc, tcdes, sum(docv) as sum from (select distinct doccod, docv, tccod, "
                          "tctdoc, tcdes")
           + efetivadas(f, valor) + QStringLiteral(") as d group by tccod, tctdoc, tcdes order by tccod");
}

TotaisResumoVarejo CalculaTotaisResumoVarejo(const FiltroResumoVarejo &f)
{
    TotaisResumoVarejo t;
    // Two lists and two binders are used because each statement runs on its own and numbers its
    // placeholders from :0.
    QVariantList p1, p2;
    ParametrosResumo v1{p1}, v2{p2};
    // Each statement is built before its values are handed over.
    const QString sqlEfetivado =
        QStringLiteral("select coalesce(sum(docv - coalesce(docdescb, 0) + coalesce(docjurosb, 0)), 0) from (select "
                       "distinct doccod, docv, docdescb, docjurosb")
        + efetivadas(f, v1) + QStringLiteral(") as d");
    const QString sqlPendente =
        QStringLiteral("select coalesce(sum(cprpgv), 0) from (select distinct cprpgcprempparcod, cprpgcprcod, "
                       "cprpgcod, cprpgv")
        + pendentes(f, v2) + QStringLiteral(") as p");
    // Coalesce makes an empty period read 0 rather than NULL. A settled document of docv 100 with
    // docdescb 10 and docjurosb 3 adds 93.
    const QVariant efetivado = RetornaValor(sqlEfetivado, p1);
    const QVariant pendente = RetornaValor(sqlPendente, p2);
    t.efetivado = Decimal::fromString(efetivado.toString());
    t.naoEfetivado = Decimal::fromString(pendente.toString());
    return t;
}

} // namespace kv
