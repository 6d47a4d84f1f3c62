/*
 * Builds the SQL text and its positional parameter list for the commission report. The summary
 * gives one row per representative with report-wide totals; the detail gives one row per invoice
 * for a single representative. Both read the invoiced view through kFaturamento, drop status 'EX',
 * restrict the period with kPeriodo and filter by company, and the summary also by supervisor,
 * through filtro. Values are appended to valores in the order their placeholders appear in the
 * text, so moving a fragment means moving its values too.
 */
#include "commercial/commissions/RelatorioComissao.h"

namespace kv {

namespace {

// Amounts and rates round as everywhere in the program (f_arredonda, halves
// to even); the penalty is shown as a whole percentage.

// A filter that a 0 switches off; the code is bound twice.
QString filtro(const char *coluna, int codigo, QVariantList &valores)
{
    // One value for each of the two :f in the text. Since :f is bound to the company and later to
    // the supervisor, binding goes by position. A code of 0 makes the case true for every row.
    valores << codigo << codigo;
    return QStringLiteral("and case when cast(:f as integer)=0 then 1=1 else %1=cast(:f as integer) end ")
        .arg(QLatin1String(coluna));
}

// The invoiced rows as the report reads them. The view gives every row its
// value in fat_vl, returns included (and again in fat_vl_dc); the report's
// sales are the other rows, so a return is no sale here.
const char *const kFaturamento =
    "(select fat_rca_cod, fat_rca_fan, case when fat_opnftipo_cod = 'DC' then 0 else fat_vl end as fat_vl, "
    "fat_rca_perccom, fat_vl_dc, fat_rca_perccom_dc, fat_penalidade_dc, fat_nf_sta, fat_opnftipo_cod, fat_opnf_tipo, "
    "fat_opnf_cod, fat_nf_dtemi, fat_emp_cod, fat_sup_cod, fat_nf_cod, fat_nf_num, fat_par_cod, fat_par_despadrao, "
    "fat_pro_cod from sd.vw_fat) vw_fat ";

// The invoices of the period: the issue date is a date-time, so the last
// day counts whole.
const char *const kPeriodo = "and cast(fat_nf_dtemi as date) between cast(:de as date) and cast(:ate as date) ";

} // namespace

ConsultaComissao SqlResumoComissao(const QDate &de, const QDate &ate, int empresa, int supervisor)
{
    ConsultaComissao c;
    // These fill kPeriodo, which holds the first placeholders of the summary.
    c.valores << de << ate;
    // The inner query sums per representative. vl_com_dc adds the penalty to the return rate:
    // returns of 200 at 3% with penalty 2 give 200*5/100 = 10. perc_com_fat is weighted by value,
    // so 1000 at 5% plus 1000 at 3% give 80/2000*100 = 4, and 0 when nothing was sold.
    // SUM(sum(...)) OVER (ORDER BY 1) orders by a constant, so every row is a peer and each
    // carries the grand totals.
    QString sql = QStringLiteral(
        "select cast(fat_rca_fan||' (Cód: '||fat_rca_cod||')' as varchar) as fat_rca_fan, fat_rca_cod, vl_fat, "
        "f_arredonda(case when vl_fat>0 then vl_com_fat/vl_fat*100 else 0.0 end,4) as perc_com_fat, vl_com_fat, vl_dc, "
        "f_arredonda(case when vl_dc>0 then vl_com_dc/vl_dc*100 else 0.0 end,4) as perc_com_dc, vl_com_dc, "
        "fat_penalidade_dc, vl_vale, "
        "f_arredonda(coalesce(vl_com_fat,0)-coalesce(vl_com_dc,0)-coalesce(vl_vale,0),4) as vl_com_pag, "
        "t_perc_com_fat, t_perc_com_dc, t_vl_fat, t_vl_com_fat, t_vl_dc, t_vl_com_dc, t_vl_com_pag from ("
        "select fat_rca_cod, fat_rca_fan, "
        "f_arredonda(sum(coalesce(fat_vl,0)),4) as vl_fat, "
        "f_arredonda(sum(coalesce(fat_vl,0)*coalesce(fat_rca_perccom,0)/100.0 ),4) as vl_com_fat, "
        "f_arredonda(sum(coalesce(fat_vl_dc,0)),4) as vl_dc, "
        "f_arredonda(sum(coalesce(fat_vl_dc,0)*(coalesce(fat_rca_perccom_dc,0)+coalesce(fat_penalidade_dc,0))/100.0),2) "
        "as vl_com_dc, "
        "round(sum(coalesce(fat_penalidade_dc,0))) as fat_penalidade_dc, "
        "SUM(sum(coalesce(fat_vl,0))) OVER (ORDER BY 1) as t_vl_fat, "
        "f_arredonda(case when SUM(sum(coalesce(fat_vl,0))) OVER (ORDER BY 1)>0 then "
        "SUM(sum(coalesce(fat_vl,0)*coalesce(fat_rca_perccom,0)/100.0)) OVER (ORDER BY 1)/"
        "SUM(sum(coalesce(fat_vl,0))) OVER (ORDER BY 1)*100 else 0.0 end,4) as t_perc_com_fat, "
        "f_arredonda(SUM(sum(coalesce(fat_vl,0)*coalesce(fat_rca_perccom,0)/100.0)) OVER (ORDER BY 1),4) as t_vl_com_fat, "
        "SUM(sum(coalesce(fat_vl_dc,0))) OVER (ORDER BY 1) as t_vl_dc, "
        "f_arredonda(case when SUM(sum(coalesce(fat_vl_dc,0))) OVER (ORDER BY 1)>0 then "
        "SUM(sum(coalesce(fat_vl_dc,0)*coalesce(fat_rca_perccom_dc,0)/100.0)) OVER (ORDER BY 1)/"
        "SUM(sum(coalesce(fat_vl_dc,0))) OVER (ORDER BY 1)*100 else 0.0 end,4) as t_perc_com_dc, "
        "f_arredonda(SUM(sum(coalesce(fat_vl_dc,0)*coalesce(fat_rca_perccom_dc,0)/100.0)) OVER (ORDER BY 1),4) "
        "as t_vl_com_dc, "
        "f_arredonda(SUM(sum(coalesce(fat_vl,0)*coalesce(fat_rca_perccom,0)/100.0)) OVER (ORDER BY 1)-"
        "SUM(sum(coalesce(fat_vl_dc,0)*coalesce(fat_rca_perccom_dc,0)/100.0)) OVER (ORDER BY 1),4) as t_vl_com_pag "
        "from ");
    sql += QLatin1String(kFaturamento);
    sql += QStringLiteral("where fat_nf_sta<>'EX' "
        "and fat_opnftipo_cod in ('VE','VI','VV','DC') ");
    sql += QLatin1String(kPeriodo);
    sql += filtro("fat_emp_cod", empresa, c.valores);
    sql += filtro("fat_sup_cod", supervisor, c.valores);
    // Unpaid CRV entries due in the period, summed per payee and filtered by company but never by
    // supervisor. The left join keeps representatives with no entry, whose null vl_vale counts 0
    // in vl_com_pag: commission 50 on sales, 10 on returns and 15 of entries leave 25. Payees with
    // no invoices in the period do not appear.
    sql += QStringLiteral("group by fat_rca_cod,fat_rca_fan ) f "
                          "left join (select cpr_dev_cod, sum(cpr_vl) as vl_vale from sd.vw_cpr "
                          "where cpr_tipo='CRV' "
                          "and cpr_dtpag is null ");
    sql += filtro("cpr_emp_cod", empresa, c.valores);
    sql += QStringLiteral("and cpr_dtvenc between cast(:de as date) and cast(:ate as date) "
                          "group by cpr_dev_cod ) v on fat_rca_cod=cpr_dev_cod "
                          "order by fat_rca_fan ");
    // The second :de/:ate pair, for cpr_dtvenc, which follows the company filter of the entries.
    c.valores << de << ate;
    c.sql = sql;
    return c;
}

// One row per invoice of the representative bound to :rca. Because fat_penalidade_dc is in the
// group by, an invoice whose rows carry different penalties splits into several rows.
ConsultaComissao SqlDetalheComissao(const QDate &de, const QDate &ate, int empresa, int representante)
{
    ConsultaComissao c;
    // qt_itens counts distinct products. vl, perc_com and vl_com take the return columns when
    // fat_opnf_tipo is 'DC' and the sales columns otherwise. dtemi shows the date as dd/mm/yy.
    QString sql = QStringLiteral(
        "select fat_rca_cod, fat_nf_cod, fat_nf_num, fat_nf_dtemi, to_char(fat_nf_dtemi,'dd/mm/yy') as dtemi, "
        "fat_par_cod, fat_par_despadrao, qt_itens, fat_opnf_cod, fat_opnf_tipo, "
        "cast(fat_opnf_tipo||'-'||fat_opnf_cod as varchar) as natureza, "
        "case when fat_opnf_tipo in ('DC') then vl_dc else vl_fat end as vl, "
        "case when fat_opnf_tipo in ('DC') then perc_com_dc else perc_com_fat end as perc_com, "
        "case when fat_opnf_tipo in ('DC') then vl_com_dc else vl_com_fat end as vl_com, fat_penalidade_dc from ("
        "select fat_rca_cod,fat_rca_fan,fat_nf_cod,fat_nf_num,fat_nf_dtemi,fat_par_cod,fat_par_despadrao,"
        "fat_opnf_cod,fat_opnf_tipo, "
        "count(distinct fat_pro_cod) as qt_itens, "
        "f_arredonda(sum(coalesce(fat_vl,0)),2) as vl_fat, "
        "f_arredonda(case when sum(coalesce(fat_vl,0))>0 then sum(coalesce(fat_vl,0)*coalesce(fat_rca_perccom,0)/100.0)/"
        "sum(coalesce(fat_vl,0))*100 else 0.0 end,4) as perc_com_fat, "
        "f_arredonda(sum(coalesce(fat_vl,0)*coalesce(fat_rca_perccom,0)/100.0),4) as vl_com_fat, "
        "f_arredonda(sum(coalesce(fat_vl_dc,0)),4) as vl_dc, "
        "f_arredonda(case when sum(coalesce(fat_vl_dc,0))>0 then "
        "sum(coalesce(fat_vl_dc,0)*coalesce(fat_rca_perccom_dc,0)/100.0)/sum(coalesce(fat_vl_dc,0))*100 else 0.0 "
        "end,4) as perc_com_dc, "
        "f_arredonda(sum(coalesce(fat_vl_dc,0)*(coalesce(fat_rca_perccom_dc,0)+coalesce(fat_penalidade_dc,0))/100.0),2) "
        "as vl_com_dc, "
        "round(coalesce(fat_penalidade_dc,0)) as fat_penalidade_dc "
        "from ");
    sql += QLatin1String(kFaturamento);
    sql += QStringLiteral("where fat_nf_sta<>'EX' "
        "and fat_opnf_tipo in ('VE','VI','VV','DC') ");
    // Here the company filter comes before kPeriodo, so its two codes are appended first, followed
    // by the dates and the representative.
    sql += filtro("fat_emp_cod", empresa, c.valores);
    sql += QLatin1String(kPeriodo);
    c.valores << de << ate << representante;
    sql += QStringLiteral("and fat_rca_cod= cast(:rca as integer) "
                          "group by fat_rca_cod,fat_rca_fan,fat_nf_cod,fat_nf_num,fat_nf_dtemi,fat_par_cod,"
                          "fat_par_despadrao,fat_opnf_cod,fat_opnf_tipo,fat_penalidade_dc ) d "
                          "order by fat_nf_dtemi,fat_nf_cod ");
    c.sql = sql;
    return c;
}

} // namespace kv
