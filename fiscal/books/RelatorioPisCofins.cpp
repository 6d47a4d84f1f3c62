/*
 * Builds the SQL of the PIS/COFINS selection from a FiltroPisCofins. Base produces the shared from
 * clause, joins and where conditions together with their parameter list. The invoice and total
 * statements each put their own select list in front of it and reuse its parameters unchanged, so
 * both cover the same invoices. An item counts as exempt exactly when kTaxa, its PIS plus COFINS
 * rate, is 0. The item statement stands alone with its own four parameters.
 */
#include "fiscal/books/RelatorioPisCofins.h"

#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"

namespace kv::fiscal {

namespace {

// The item's PIS and COFINS rates; the amounts columns nfipis/nficofins are
// not rates in this schema. A missing rate counts 0 (exempt).
const QString kTaxa = QStringLiteral("(coalesce(nfialiqpis,0)+coalesce(nfialiqcofins,0))");

// A typed value or code: a text that is no number is refused naming its
// field, never read as 0.
kv::Decimal Numero(const QString &texto)
{
    // Every typed amount is checked under this same field name, whichever of the two values it is.
    return TextoParaValor(texto, QStringLiteral("Valor da Nota Fiscal"));
}

qlonglong Codigo(const QString &texto, const char *campo)
{
    // Codes go through InteiroDoCampo under the given name; when it yields no value, 0 is bound.
    return kv::InteiroDoCampo(texto, QString::fromUtf8(campo)).value_or(0);
}

// The joins and the conditions shared by the invoice and total statements;
// parameter :0 is the nature, then one per typed value in the order built.
ComandoPisCofins Base(const FiltroPisCofins &f)
{
    ComandoPisCofins c;
    // Nature and company fill :0 and :1, which the opnf join in the final text refers to.
    c.parametros << QString(f.natureza) << f.empresa;
    // Appends a value and returns its placeholder, so the numbering follows the order of the
    // filters below: with species and series filled, they become :2 and :3.
    auto p = [&c](const QVariant &v) {
        c.parametros << v;
        return QStringLiteral(":%1").arg(c.parametros.size() - 1);
    };
    QString w;
    if (!f.especie.isEmpty())
        w += QStringLiteral(" and opnfesp = %1").arg(p(f.especie));
    if (!f.numero.isEmpty())
        w += QStringLiteral(" and nfnum = %1").arg(p(Codigo(f.numero, "Número")));
    if (!f.serie.isEmpty())
        w += QStringLiteral(" and nfserie = %1").arg(p(f.serie));
    if (!f.parceiro.isEmpty())
        w += QStringLiteral(" and nfparcod = %1").arg(p(Codigo(f.parceiro, "Parceiro")));
    w += f.excluidas ? QStringLiteral(" and nfsta='EX' ") : QStringLiteral(" and nfsta<>'EX' ");
    if (!f.qualquerData) {
        static const char *const colunas[] = {"nfdlan", "nfdemi", "nfdsai"};
        // Out-of-range date kinds are clamped: a negative one uses nfdlan and one above 2 uses
        // nfdsai.
        const QString col = QLatin1String(colunas[qBound(0, f.tipoData, 2)]);
        const QString de = p(f.inicio.startOfDay());
        const QString ate = p(QDateTime(f.fim, QTime(23, 59, 59)));
        // The column's date part is compared with the start of the first day and with 23:59:59 of
        // the last day, both bound as date-times.
        w += QStringLiteral(" and (Cast(%1 as date) between %2 and %3) ").arg(col, de, ate);
    }
    if (!f.carregamento.isEmpty())
        w += QStringLiteral(" and nfpvcarcod = %1").arg(p(Codigo(f.carregamento, "Carregamento")));
    if (!f.operacao.isEmpty())
        w += QStringLiteral(" and nfopnfcod = %1").arg(p(Codigo(f.operacao, "Operação de NF")));
    const QString valor = QStringLiteral(" and cast(case when nfvc is null then 0 else nfvc end as numeric(14,4))");
    const bool entreSo2 = f.comparacao == FiltroPisCofins::Entre && !f.valor2.isEmpty();
    if (!f.valor1.isEmpty() || entreSo2) {
        // The amounts are written into the text through ValorSQL after Numero has read them, not
        // bound as parameters. A null invoice value compares as 0, and for a range a filled second
        // value alone is enough to add the condition.
        const QString v1 = ValorSQL(Numero(f.valor1));
        if (f.comparacao == FiltroPisCofins::MaiorOuIgual)
            w += valor + QStringLiteral(">=") + v1;
        else if (f.comparacao == FiltroPisCofins::Inferior)
            w += valor + QStringLiteral("<") + v1;
        else
            w += valor + QStringLiteral(" between ") + v1 + QStringLiteral(" and ") + ValorSQL(Numero(f.valor2));
    }
    c.sql = QStringLiteral(" from nf"
                           " join opnf on opnfnat=:0 and nfopnfcod=opnfcod and (opnftopnfcod <> 'AJ') and nfempparcod = :1"
                           " join nfi on nfnum = nfinfnum and nfempparcod = nfinfempparcod and"
                           " nfserie = nfinfserie and nfparcod = nfinfparcod ")
            + w;
    return c;
}

} // namespace

ComandoPisCofins ComandoNotasPisCofins(const FiltroPisCofins &f)
{
    ComandoPisCofins c = Base(f);
    // Order kinds are clamped to 0..4, and " desc " is appended after that single order column.
    static const char *const ordens[] = {" order by nfdlan ", " order by nfdemi ", " order by nfdsai ",
                                         " order by nfparcod ", " order by nfpvcarcod "};
    // For each invoice, item totals are split by whether the combined rate is 0; apuracao takes
    // each taxed total times its rate, so an item of 1000.00 at 1.65 and 7.60 gives 92.50.
    // Grouping also by nfdlan and nfpvcarcod lets the order by use them.
    c.sql = QStringLiteral("select nfempparcod,nfnum,nfserie,nfparcod,nfsta,nfdemi,nfdsai,nfopnfcod,"
                           " cast((select pardes from par where parcod = nfparcod) as varchar(254)) as pardes,"
                           " nfvc,opnftopnfcod,"
                           " cast(sum(case when %1 = 0 then nfivt else 0 end) as numeric) as isentoPisCofins,"
                           " cast(sum(case when %1 <> 0 then nfivt else 0 end) as numeric) as BcPc,"
                           " cast(sum((case when %1 <> 0 then nfivt else 0 end)*(%1/100)) as numeric) as apuracao")
                .arg(kTaxa)
            + c.sql
            + QStringLiteral(" group by nfnum,nfserie,nfparcod,nfempparcod,nfpvcarcod,"
                             "nfsta,nfdemi,nfdsai,nfdlan,nfopnfcod,opnftopnfcod,nfvc,nfbcicms,nfvisento,nfvoutros,nfvp ")
            + QLatin1String(ordens[qBound(0, f.ordem, 4)]) + (f.crescente ? QString() : QStringLiteral(" desc "));
    return c;
}

ComandoPisCofins ComandoTotaisPisCofins(const FiltroPisCofins &f)
{
    ComandoPisCofins c = Base(f);
    // Columns in TotaisPisCofins order: nfivt plus nfivdesprat, nfivipi, nfivret, freight and
    // insurance, less the three discount columns; then nfivt, exempt, taxed, and the apuration
    // reduced by the credit percentage, so 1000.00 with a 40 percent reduction at 9.25 gives
    // 55.50. Each sum falls back to 0 when no item matches.
    c.sql = QStringLiteral("select coalesce(sum(coalesce(nfivt,0)+coalesce(nfivdesprat,0)+coalesce(nfivipi,0)"
                           "+coalesce(nfivret,0)+coalesce(nfi_frete,0)+coalesce(nfi_seguro,0)-coalesce(nfivdescrat,0)"
                           "-coalesce(nfivdescnrat,0)-coalesce(nfivdesc,0)),0),"
                           " coalesce(sum(nfivt),0),"
                           " coalesce(cast(sum(case when %1 = 0 then nfivt else 0 end) as numeric),0),"
                           " coalesce(cast(sum(case when %1 <> 0 then nfivt else 0 end) as numeric),0),"
                           " coalesce(cast(sum((case when %1 <> 0 then nfivt else 0 end)"
                           "*((100-coalesce(nfipercredpiscofins,0))/100)*%1/100) as numeric),0)")
                .arg(kTaxa)
            + c.sql;
    return c;
}

TotaisPisCofins TotaisPisCofinsDe(const FiltroPisCofins &f)
{
    const ComandoPisCofins c = ComandoTotaisPisCofins(f);
    const QVariantList v = RetornaValor(c.sql, c.parametros).toList();
    // Read exactly as the server sums them.
    TotaisPisCofins t{};
    // A result with fewer than five values leaves the remaining totals at their default.
    for (int i = 0; i < 5 && i < v.size(); ++i)
        kv::Decimal::fromVariant(v[i], &t[i]);
    return t;
}

QString ComandoItensPisCofins()
{
    // Parameters are :0 number, :1 series, :2 partner, :3 company. BcPisCofins is 0 for an exempt
    // item and otherwise the total reduced by the credit percentage, while this apuracao applies
    // the rate to the full item total without that reduction.
    return QStringLiteral(
               "select nfinfempparcod,nfinfparcod,nfinfnum,nfinfserie,nfippcod,nfipprocod,"
               " cast((select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) from pro"
               " join seg on procod=nfipprocod and segcod=prosegcod join marcas on marcascod=promarcascod"
               " join sseg on ssegcod = nfipuvessegcod) as varchar(254)) as prodes,"
               " nfiqtde,nfivt,nfivbcicms,nfipuvemult,nfipuveun,nfivv,"
               " nfialiqpis as nfipis, nfialiqcofins as nficofins, %1 as pc, nfipercredpiscofins as reducao,"
               " (case when %1 = 0 then 0 else cast((nfivt*((100-coalesce(nfipercredpiscofins,0))/100)) as numeric) end)"
               " as BcPisCofins,"
               " cast(nfivt * (%1/100) as numeric) as apuracao"
               " from nfi where (nfinfnum=:0) and (nfinfserie=:1) and (nfinfparcod=:2) and (nfinfempparcod=:3)")
        .arg(kTaxa);
}

} // namespace kv::fiscal
