/*
 * Builds the cash flow's pivot SQL, its tab caption, its column titles, its row painting and its
 * export file name. SqlFluxoCaixa first sums the view's lines into one row per column number, kind
 * and description. From that, nine SELECT parts are joined with UNION ALL, and each turns the sums
 * into one value column per day or month. porColuna writes those column expressions from a
 * template. parte wraps each one with its ordem, tipo and descricao. The display helpers follow
 * the same period and row kinds.
 */
#include "finance/payables/FluxoCaixa.h"

#include "core/ComponentesDiversos.h"
#include "core/RotinasDesktop.h"

#include <QDir>

namespace kv {

namespace {

// Daily always has 31 columns, whatever the month's length.
int colunas(PeriodoFluxo periodo)
{
    return periodo == PeriodoFluxo::Diario ? 31 : 12;
}

// One expression per column, "<expr of k> as vl_kk", joined by commas.
QString porColuna(PeriodoFluxo periodo, const QString &modelo)
{
    QStringList partes;
    // Each column substitutes its number for %k and gets a two-digit alias. With "sum(case when n
    // = %k then vl end)" and k = 3 this gives "sum(case when n = 3 then vl end) as vl_03".
    for (int k = 1; k <= colunas(periodo); ++k)
        partes << QString(modelo).replace(QLatin1String("%k"), QString::number(k))
                      + QStringLiteral(" as vl_%1").arg(k, 2, 10, QLatin1Char('0'));
    return partes.join(QStringLiteral(", "));
}

QString parte(int ordem, const char *tipo, const QString &descricao, const QString &valores, const QString &resto)
{
    // tipo is pasted in as SQL text, so callers pass a quoted literal. The first .arg fills %1
    // with ordem; the second fills %2 to %5.
    return QStringLiteral("select %1 as ordem, cast(%2 as varchar(255)) as tipo, cast(%3 as varchar(255)) as "
                          "descricao, %4 %5")
        .arg(ordem)
        .arg(QString::fromLatin1(tipo), descricao, valores, resto);
}

} // namespace

QString SqlFluxoCaixa(PeriodoFluxo periodo)
{
    const bool diario = periodo == PeriodoFluxo::Diario;
    // The lines of the period summed per column, kind and description, so
    // that the nine parts below read a few hundred rows however many lines
    // the period holds; outflows are every kind that is neither an inflow nor
    // an overdue inflow. The year is a range of dates, which the planner
    // estimates (and the view's tables may serve) as such.
    const QString doPeriodoNaVisao =
        diario ? QStringLiteral("select cast(date_part('day', v.dt) as integer) as n, v.tipo, v.descricao, v.vl "
                                "from sd.vw_fluxo_caixa v, f_data(DATE(now())) d "
                                "where v.dt between d.fdtprimeirodiames and d.fdtultimodiames")
               : QStringLiteral("select cast(date_part('month', v.dt) as integer) as n, v.tipo, v.descricao, v.vl "
                                "from sd.vw_fluxo_caixa v "
                                "where v.dt >= DATE(date_trunc('year',now())) "
                                "and v.dt < DATE(date_trunc('year',now()) + interval '1 year')");
    const QString linhas =
        QStringLiteral("select n, tipo, descricao, sum(vl) as vl from (%1) v group by n, tipo, descricao")
            .arg(doPeriodoNaVisao);
    const QString inicio = diario ? QStringLiteral("DATE(date_trunc('month',now()))")
                                  : QStringLiteral("DATE(date_trunc('year',now()))");
    // l holds the summed lines. s is the balance before the period's first day. f is each column's
    // net amount (inflows positive, outflows negative), excluding overdue inflows.
    const QString cte =
        QStringLiteral("with l as (%1), "
                       "s as (select coalesce(sum(fretsaldovlsaldo), 0) as saldo from f_retornar_saldo_anterior(%2)), "
                       "f as (select n, sum(case when tipo = 'ENTRADA' then vl else -vl end) as liquido from l "
                       "where tipo <> 'ENTRADA_INADIMPLENTE' group by n) ")
            .arg(linhas, inicio);
    // A column with no line of that kind gives null, not zero.
    const QString doPeriodo = porColuna(periodo, QStringLiteral("sum(case when n = %k then vl end)"));
    const QString entradas = QStringLiteral("from l where tipo = 'ENTRADA'");
    const QString saidas = QStringLiteral("from l where tipo not in ('ENTRADA', 'ENTRADA_INADIMPLENTE')");
    const QString inadimplentes = QStringLiteral("from l where tipo = 'ENTRADA_INADIMPLENTE'");
    // The opening balance adds the net of earlier columns, and the running balance includes the
    // column itself. With a saldo of 100, column 1 net 30 and column 2 net -10: the opening is 100
    // then 130, and the running balance is 130 then 120. The left join on true keeps one row even
    // when f is empty, and coalesce then leaves just the saldo.
    const QStringList partes = {
        parte(1, "'SALDO_INICIAL'", QStringLiteral("'SALDO INICIAL'"),
              porColuna(periodo, QStringLiteral("max(s.saldo) + coalesce(sum(case when f.n < %k then f.liquido end), 0)")),
              QStringLiteral("from s left join f on true")),
        parte(2, "'ENTRADA'", QStringLiteral("descricao"), doPeriodo, entradas + QStringLiteral(" group by descricao")),
        parte(3, "'TOTAL_ENTRADA'", QStringLiteral("'TOTAL DAS ENTRADAS'"), doPeriodo, entradas),
        parte(4, "'SAIDA'", QStringLiteral("descricao"), doPeriodo, saidas + QStringLiteral(" group by descricao")),
        parte(5, "'TOTAL_SAIDA'", QStringLiteral("'TOTAL DAS SAIDAS'"), doPeriodo, saidas),
        parte(6, "'SALDO_OPERACIONAL'", QStringLiteral("'SALDO OPERACIONAL (E-S)'"),
              porColuna(periodo, QStringLiteral("sum(case when n = %k then liquido end)")), QStringLiteral("from f")),
        parte(7, "'SALDO_ACUMULADO'", QStringLiteral("'SALDO ACUMULADO (SALDO+E-S)'"),
              porColuna(periodo,
                        QStringLiteral("max(s.saldo) + coalesce(sum(case when f.n <= %k then f.liquido end), 0)")),
              QStringLiteral("from s left join f on true")),
        parte(8, "'TOTAL_INADIMPLENTE'", QStringLiteral("'INADIMPLENTES'"), doPeriodo, inadimplentes),
        parte(9, "'ACUMULADO_INADIMPLENTE'", QStringLiteral("'ACUMULADO INADIMPLENTE'"),
              porColuna(periodo, QStringLiteral("coalesce(sum(case when n <= %k then vl end), 0)")), inadimplentes),
    };
    // Sorting by ordem keeps the nine kinds in display order; descriptions sort descending within
    // a kind.
    return cte + partes.join(QStringLiteral(" union all ")) + QStringLiteral(" order by ordem,tipo,descricao desc");
}

QString TituloAbaFluxo(PeriodoFluxo periodo, const QDate &hoje)
{
    if (periodo == PeriodoFluxo::Diario)
        return QStringLiteral("Diário - Mês de ") + NomeMes(hoje.month()) + QStringLiteral(" de ")
               + QString::number(hoje.year());
    return QStringLiteral("Mensal - Ano de ") + QString::number(hoje.year());
}

QStringList TitulosColunasFluxo(PeriodoFluxo periodo, const QDate &hoje)
{
    QStringList titulos;
    // Daily always produces 31 titles, matching the 31 value columns.
    if (periodo == PeriodoFluxo::Diario) {
        for (int d = 1; d <= 31; ++d)
            titulos << (d == hoje.day() ? QStringLiteral("%1 (hoje)").arg(d) : QString::number(d));
        return titulos;
    }
    static const char *const meses[] = {"Janeiro", "Fevereiro", "Marco", "Abril",    "Maio",     "Junho",
                                        "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    for (int m = 1; m <= 12; ++m) {
        // The current month takes the NomeMes name with "(hoje)" and no space; the other months
        // come from the unaccented table.
        if (m == hoje.month())
            titulos << NomeMes(m) + QStringLiteral("(hoje)");
        else
            titulos << QString::fromLatin1(meses[m - 1]);
    }
    return titulos;
}

EstiloFluxo EstiloLinhaFluxo(PeriodoFluxo periodo, const QString &tipo, bool hoje)
{
    constexpr TColor verde = 0x008000, verdeClaro = 0xBBEEBB, vermelhoClaro = 0xBBBBFF, azulClaro = 0xF0CAA6;
    // Balance rows are bold on green, totals use light tints, and the outflow total's tint depends
    // on the period. Inflow and outflow line rows fall through to the last return.
    if (tipo == QLatin1String("SALDO_INICIAL") || tipo == QLatin1String("SALDO_ACUMULADO"))
        return {verde, clWhite, true};
    if (tipo == QLatin1String("TOTAL_ENTRADA") || tipo == QLatin1String("SALDO_OPERACIONAL"))
        return {verdeClaro, clBlack, false};
    if (tipo == QLatin1String("TOTAL_SAIDA"))
        return {periodo == PeriodoFluxo::Diario ? vermelhoClaro : verdeClaro, clBlack, false};
    if (tipo == QLatin1String("TOTAL_INADIMPLENTE"))
        return {vermelhoClaro, clBlack, false};
    if (tipo == QLatin1String("ACUMULADO_INADIMPLENTE"))
        return {vermelhoClaro, clBlack, true};
    return {hoje ? azulClaro : clInfoBk, clBlack, false};
}

QString ArquivoExportacaoFluxo(PeriodoFluxo periodo, const QDateTime &momento)
{
    // No extension is appended; the name ends with the time stamp.
    return QDir(PastaDesktop())
        .filePath((periodo == PeriodoFluxo::Diario ? QStringLiteral("Fluxo de Caixa Diário ")
                                                   : QStringLiteral("Fluxo de Caixa Mensal "))
                  + momento.toString(QStringLiteral("dd-MM-yyyy hhmmss")));
}

} // namespace kv
