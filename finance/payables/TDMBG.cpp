/*
 * Builds the management balance's queries and answers their display questions. The constructor
 * gives each query its name, the database and a statement assembled from shared fragments (the
 * open-document filter, the movements since closing, the detail columns, the overdue source and
 * the stock joins), binds it to its data source, and sets a formatter that runs after each open.
 * Nothing is opened here: callers open a query through Reabre, which closes it, sets the first
 * parameter when one is given and reopens it. The colour helpers round to cents before they
 * compare.
 */
#include "finance/payables/TDMBG.h"

#include "core/Sessao.h"
#include "platform/db/TField.h"

// Set by the constructor to the instance just built; the destructor clears it only while it still
// points at that instance.
TDMBG *DMBG = nullptr;

namespace {

// Open documents: neither written off, renegotiated nor excluded.
constexpr const char *kAberto = "d.docsta not in ('BA','RN','EX')";

// Each register's movements that count since its last closing (or, never
// closed, before today), signed as the closing signs them (by the account's
// purpose, one without an account by its direction), with the closing's date
// and balance.
QString movimentosDesdeFechamento()
{
    // f keeps one row per register, its latest closing, because distinct on takes the first row
    // after ordering by date descending. m joins the movements with status 'B' as an inner join,
    // so a register with no movement in the window yields no rows. Its closing is a left join, so
    // a register never closed gets a null date and an opening balance of 0. The text ends after m,
    // so the caller must append a select that reads from m.
    return QStringLiteral(
        "with f as (select distinct on (cxfcxcod) cxfcxcod, cxfdfech, cxfsaldo from cxf "
        "           order by cxfcxcod, cxfdfech desc), "
        "m as (select x.cxcod, x.cxdes, f.cxfdfech as mxf_dfech, coalesce(f.cxfsaldo, 0) as saldo_anterior, "
        "             mv.cxmvcod, mv.cxmvdoccod, c.conta_descricao, "
        "             f_cxmv_sinal(c.conta_tipo, mv.cxmvtipo) * mv.cxmvv as cxmvv "
        "        from cx x left join f on f.cxfcxcod = x.cxcod "
        "        join cxmv mv on mv.cxmvcxcod = x.cxcod and mv.cxmvsta = 'B' "
        "        left join conta c on c.conta_id = mv.cxmv_conta_id "
        "       where (f.cxfdfech is not null and cast(mv.cxmv_d_conc as date) between cast(f.cxfdfech as date) + 1 "
        "              and cast(now() as date)) "
        "          or (f.cxfdfech is null and cast(mv.cxmv_d_conc as date) < cast(now() as date))) ");
}

// Receivables or payables due today, by collection type.
QString resumoDoDia(const char *comparacao)
{
    // %1 is the open filter and %2 the operator applied to :0. part is each group's share of the
    // grand total: the window sums the grouped sums, so groups of 300 and 100 give 75 and 25.
    return QStringLiteral("select tccod, tcdes, tctdoc, sum(d.docv) as valor, "
                          "sum(d.docv) * 100 / sum(sum(d.docv)) over () as part "
                          "from doc d join par on parcod = d.docdevparcod join tc on tccod = d.doctccod "
                          "where %1 and d.doctipo %2 :0 and cast(d.docdvenc as date) = cast(now() as date) "
                          "group by tccod, tcdes, tctdoc order by valor desc")
        .arg(QLatin1String(kAberto), QLatin1String(comparacao));
}

// atraso counts days past due, and greatest keeps it at 0 for documents not yet due.
QString colunasDetalhe()
{
    return QStringLiteral(
        "d.doccod, parcod, pardes, tctdoc, d.docsta, d.docdlan, "
        "greatest(cast(now() as date) - cast(d.docdvenc as date), 0) as atraso, d.docnum, d.docbancod, d.docag, "
        "d.doccc, d.docv, f_calc_juros(d.docempparcod, cast(d.docdvenc as date), d.docv, 'J') as juros");
}

// Only prepares the query and binds the data source; opening is left to Reabre.
void abreCom(TQuery &q, TDataSource &ds, const char *nome, const QString &sql)
{
    q.SetName(QString::fromLatin1(nome));
    q.SetDatabase(vuzov);
    q.SQL.SetText(sql);
    ds.SetDataSet(&q);
}

// Because it runs after every open, the fields created by each new open get the format again:
// float, currency and BCD fields show thousands separators and two decimals, and other field types
// are left as they are.
void formataValores(TDataSet *ds)
{
    for (TField *f : ds->Fields())
        if (f->DataType() == ftFloat || f->DataType() == ftCurrency || f->DataType() == ftBCD)
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
}

} // namespace

TDMBG::TDMBG(QObject *parent) : QObject(parent)
{
    // In QueryVen, :0 is cast once in e. corte is the value ordered minus the value served, each
    // item rounded to the cent. An invoice without items still appears through the left join, but
    // its null values drop out of the sums.
    setObjectName(QStringLiteral("DMBG"));
    // Each source is summed per representative on its own and the sums
    // full-joined, so that items of one source never multiply another's. A
    // document without representative counts under code 0, which has no name.
    abreCom(QueryVen, DSVen, "QueryVen",
            QStringLiteral(
                "with e as (select cast(:0 as integer) as emp), "
                "ped as (select coalesce(pv.pvrcaparcod, 0) as rcacod, "
                "               coalesce(sum(round(i.pviqtdeate * i.pvivvate, 2)), 0) as atendido, "
                "               coalesce(sum(round(i.pviqtde * i.pvivvate, 2)), 0) "
                "               - coalesce(sum(round(i.pviqtdeate * i.pvivvate, 2)), 0) as corte "
                "          from pv join e on pv.pvempparcod = e.emp "
                "          join opnf o on o.opnfcod = pv.pvopnfcod and o.opnftopnfcod = 'VE' "
                "          join pvi i on i.pvipvempparcod = pv.pvempparcod and i.pvipvcod = pv.pvcod "
                "         where cast(pv.pvdlanc as date) = cast(now() as date) "
                "           and pv.pvsta in ('AA','MP','MT','FN','FT') group by 1), "
                "nota as (select coalesce(n.nfrcaparcod, 0) as rcacod, o.opnftopnfcod as tipo, o.opnfnat as nat, "
                "                o.opnfsta as opsta, n.nfsta as sta, round(i.nfivt, 2) as vt, "
                "                round(i.nficre * i.nfiqtde * i.nfipuvemult, 2) as cre "
                "           from nf n join e on n.nfempparcod = e.emp join opnf o on o.opnfcod = n.nfopnfcod "
                "           left join nfi i on i.nfinfcod = n.nfcod "
                "          where n.nfdemi = cast(now() as date)), "
                "fat as (select rcacod, coalesce(sum(vt), 0) as faturado, coalesce(sum(cre), 0) as custo from nota "
                "         where tipo = 'VE' and opsta is distinct from 'C' and sta is distinct from 'EX' group by 1), "
                "bon as (select rcacod, sum(vt) as bonificado from nota "
                "         where tipo = 'BO' and nat = 'S' and sta is distinct from 'EX' group by 1), "
                "can as (select rcacod, sum(vt) as cancelado from nota where tipo = 'VE' and sta = 'EX' group by 1), "
                "dev as (select rcacod, sum(vt) as devolvido from nota "
                "         where tipo = 'DC' and sta is distinct from 'EX' group by 1) "
                "select rcacod, p.pardes as rca, coalesce(atendido, 0) as atendido, coalesce(faturado, 0) as faturado, "
                "       coalesce(custo, 0) as custo, coalesce(bonificado, 0) as bonificado, "
                "       coalesce(cancelado, 0) as cancelado, coalesce(devolvido, 0) as devolvido, "
                "       coalesce(corte, 0) as corte "
                "  from ped full join fat using (rcacod) full join bon using (rcacod) full join can using (rcacod) "
                "  full join dev using (rcacod) left join par p on p.parcod = rcacod "
                " order by atendido, rca"));
    // saldo_anterior is the same on every row of a register, so max only carries it through the
    // grouping. saldo adds the signed movements: a closing of 1000 with movements of +200 and -50
    // gives 1150.
    abreCom(QueryCaixa, DSCaixa, "QueryCaixa",
            movimentosDesdeFechamento()
                + QStringLiteral("select cxcod, cxdes, max(saldo_anterior) as saldo_anterior, "
                                 "max(saldo_anterior) + sum(cxmvv) as saldo, max(mxf_dfech) as mxf_dfech "
                                 "from m group by cxcod, cxdes order by cxcod"));
    // The window is computed after the where on :0, so the running total covers only the chosen
    // register. With a closing of 1000 and movements of 200 then -50, acumulado reads 1200, then
    // 1150. Partner names are cut to 30 characters.
    abreCom(QueryExtrato, DSExtrato, "QueryExtrato",
            movimentosDesdeFechamento()
                + QStringLiteral("select m.cxcod, m.cxdes, m.saldo_anterior, m.cxmvcod, d.docnum as documento, "
                                 "d.doc_notafiscal, m.conta_descricao, cast(substr(p.pardes, 1, 30) as varchar(30)) "
                                 "as pardes, m.cxmvv, m.saldo_anterior + sum(m.cxmvv) over (order by m.cxmvcod) as "
                                 "acumulado from m left join doc d on d.doccod = m.cxmvdoccod "
                                 "left join par p on p.parcod = d.docdevparcod where m.cxcod = :0 "
                                 "order by m.cxmvcod"));
    // Both summaries share one statement, and only the operator differs. A receivables parameter
    // can therefore carry like wildcards and match several document types, while payables match
    // one type exactly.
    abreCom(QueryCR, DSCR, "QueryCR", resumoDoDia("like"));
    abreCom(QueryCP, DSCP, "QueryCP", resumoDoDia("="));
    abreCom(QueryCR_Det, DSCR_Det, "QueryCR_Det",
            QStringLiteral("select %1 from doc d join par on parcod = d.docdevparcod join tc on tccod = d.doctccod "
                           "where %2 and d.doctipo = :0 and cast(d.docdvenc as date) = cast(now() as date) "
                           "order by d.doccod, pardes")
                .arg(colunasDetalhe(), QLatin1String(kAberto)));
    // The supplier code comes through a left join, so a document whose debtor is not a supplier
    // still shows, with that column null.
    abreCom(QueryCP_Det, DSCP_Det, "QueryCP_Det",
            QStringLiteral("select %1, fortforcod from doc d join par on parcod = d.docdevparcod join tc on tccod = "
                           "d.doctccod left join forn on forparcod = d.docdevparcod "
                           "where %2 and d.doctipo = :0 and cast(d.docdvenc as date) = cast(now() as date) "
                           "order by d.doccod, pardes")
                .arg(colunasDetalhe(), QLatin1String(kAberto)));
    // Shared source of the three overdue queries: open documents of types CRC and CRO whose due
    // date is at least one day before today.
    const QString vencidos = QStringLiteral("from doc d join par on parcod = d.docdevparcod join tc on tccod = "
                                            "d.doctccod where %1 and d.doctipo in ('CRC','CRO') and "
                                            "cast(now() as date) - cast(d.docdvenc as date) > 0")
                                 .arg(QLatin1String(kAberto));
    abreCom(QueryInad, DSInad, "QueryInad",
            QStringLiteral("select tccod, tcdes, tctdoc, sum(d.docv) as valor, "
                           "sum(d.docv) * 100 / sum(sum(d.docv)) over () as part ")
                + vencidos + QStringLiteral(" group by tccod, tcdes, tctdoc order by valor desc"));
    // The longest overdue documents come first.
    abreCom(QueryInad_Det, DSInad_Det, "QueryInad_Det",
            QStringLiteral("select %1, d.doctipo ").arg(colunasDetalhe()) + vencidos
                + QStringLiteral(" order by atraso desc, pardes"));
    // Buckets cover 1–30 days, 31–60 and beyond, so a document 45 days late falls in '60 Dias'.
    // The labels are ordered as text, and that order happens to match the order of ages.
    abreCom(QueryInad_Grafico, DSInad_Grafico, "QueryInad_Grafico",
            QStringLiteral("select atraso, sum(docv) as valor from (select case "
                           "when cast(now() as date) - cast(d.docdvenc as date) <= 30 then '30 Dias' "
                           "when cast(now() as date) - cast(d.docdvenc as date) <= 60 then '60 Dias' "
                           "else 'Mais de 60 Dias' end as atraso, d.docv ")
                + vencidos + QStringLiteral(") b group by atraso order by atraso"));
    // Every level from product up to department is an inner join, so a product missing any link in
    // that chain is left out of both stock queries.
    const QString estoque = QStringLiteral(
        "from est e join pro on procod = e.estprocod join seg on segcod = prosegcod join scat on scatcod = segscatcod "
        "join cat on catcod = scatcatcod join secp on secpcod = catsecpcod join depp on deppcod = secpdeppcod ");
    // nullif turns a zero grand total into a null share rather than a division by zero. A
    // department costing 200 out of 800 gets 25.
    abreCom(QueryEst_Dep, DSEst_Dep, "QueryEst_Dep",
            QStringLiteral("select deppcod, deppdes, sum(round(e.estqtde * e.estcre, 2)) as custo, "
                           "sum(round(e.estqtde * e.estcre, 2)) * 100 / nullif(sum(sum(round(e.estqtde * e.estcre, "
                           "2))) over (), 0) as part ")
                + estoque
                + QStringLiteral("where e.estdispven = 'S' group by deppcod, deppdes order by part desc"));
    // The distinct pairs of product and supplier make a supplier listed twice for the same product
    // count once.
    abreCom(QueryEst_Forn, DSEst_Forn, "QueryEst_Forn",
            QStringLiteral("select parcod, pardes, sum(round(e.estqtde * e.estcre, 2)) as custo, "
                           "sum(round(e.estqtde * e.estcre, 2)) * 100 / nullif(sum(sum(round(e.estqtde * e.estcre, "
                           "2))) over (), 0) as part ")
                + estoque
                + QStringLiteral("join (select distinct fpeprocod, fpeforparcod from fpe) f on f.fpeprocod = procod "
                                 "join par on parcod = f.fpeforparcod where e.estdispven = 'S' "
                                 "group by parcod, pardes order by part desc"));
    for (TQuery *q : {&QueryVen, &QueryEst_Dep, &QueryEst_Forn, &QueryCaixa, &QueryExtrato, &QueryCR, &QueryCP, &QueryCR_Det, &QueryCP_Det, &QueryInad,
                      &QueryInad_Det, &QueryInad_Grafico})
        q->AfterOpen = formataValores;
    // The instance is published only after every query is set up.
    DMBG = this;
}

TDMBG::~TDMBG()
{
    // Leaves the pointer alone when it already refers to another instance.
    if (DMBG == this)
        DMBG = nullptr;
}

void TDMBG::Reabre(TQuery &query, const QVariant &parametro)
{
    // The query is closed first so that a new parameter value is used on reopening. An invalid
    // QVariant leaves the parameter as it was last set.
    query.Close();
    if (parametro.isValid())
        query.Params[0].SetValue(parametro);
    query.Open();
}

TColor TDMBG::CorAtraso(const kv::Decimal &atraso)
{
    // Rounding comes first: 30.004 becomes 30.00 and shows red, while 30.006 becomes 30.01 and
    // shows green.
    const kv::Decimal dias = atraso.round(2);
    if (dias <= kv::Decimal(30))
        return clRed;
    if (dias <= kv::Decimal(60))
        return clGreen;
    return TColor(0x0080FF);
}

TColor TDMBG::CorSaldo(const kv::Decimal &valor)
{
    // A value of -0.004 rounds to zero and stays black, while -0.01 is red.
    return valor.round(2).sign() < 0 ? clRed : clBlack;
}
