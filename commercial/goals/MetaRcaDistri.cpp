/*
 * Builds the list of a seller's business lines with their stored goals for one month, and writes
 * that list back as a month row in metarcadistri plus one meta_dia row per working day.
 * SqlNegociosMeta picks the lines by kind and left joins the month's goals, so lines without goals
 * still show, with null targets. GravaMetasNegocio runs inside the caller's transaction. It first
 * takes the lock from SqlTravaMesMeta, then, line by line, deletes and reinserts the month row and
 * the day rows. DivideMetaDias spreads each figure over the days.
 */
#include "commercial/goals/MetaRcaDistri.h"

#include "core/Feriados.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariantList>

namespace kv {

// The kind chooses the code, the description and the source; any kind other than 0, 1 or 2 returns
// an empty string, and the caller must not run it. The five placeholders sit only in the join, so
// every line of the kind is listed whether or not it has a goal.
QString SqlNegociosMeta(int tipoMeta)
{
    QString codigo, descricao, origem;
    switch (tipoMeta) {
    case 0:
        codigo = QStringLiteral("empparcod");
        descricao = QStringLiteral("pardes");
        origem = QStringLiteral("from emp join par on parcod = empparcod");
        break;
    case 1:
        codigo = QStringLiteral("deppcod");
        descricao = QStringLiteral("deppdes");
        origem = QStringLiteral("from depp");
        break;
    case 2:
        codigo = QStringLiteral("distri_cod");
        descricao = QStringLiteral("distri_des");
        // Only distributions that some supplier belongs to.
        origem = QStringLiteral("from distri join forn on forn_distri_cod = distri_cod");
        break;
    default:
        return QString();
    }
    const QStringList l{
        QStringLiteral("select distinct ") + codigo + QStringLiteral(" as codigo_mestre, ") + descricao
            + QStringLiteral(" as descricao_mestre,"),
        QStringLiteral("  mrd_rcaparcod, mrd_mestre_cod, mrd_tipo_meta, mrd_mes, mrd_ano, mrd_qtde_diasuteis, "
                       "mrd_fat_valor, mrd_fat_tipo_premio, mrd_fat_premio, mrd_mix_valor, mrd_mix_tipo_premio, "
                       "mrd_mix_premio,"),
        QStringLiteral("  cast(case when mrd_fat_tipo_premio = 'P' then 'Percentual'  else case when "
                       "mrd_fat_tipo_premio = 'V' then 'Valor' else '' end end as varchar(20)) as "
                       "fat_tipo_premio_des,"),
        QStringLiteral("  cast(case when mrd_mix_tipo_premio = 'P' then 'Percentual'  else case when "
                       "mrd_mix_tipo_premio = 'V' then 'Valor' end end as varchar(20)) as mix_tipo_premio_des"),
        origem,
        QStringLiteral("left join metarcadistri on ") + codigo
            + QStringLiteral(" = mrd_mestre_cod and mrd_rcaparcod =:0 and mrd_mes =:1 and mrd_ano =:2 and "
                             "mrd_tipo_meta =:3 and mrd_empparcod =:4 "),
        // A distinct list is ordered by what it selects.
        QStringLiteral("order by descricao_mestre")};
    return l.join(QLatin1Char('\n'));
}

std::vector<Decimal> DivideMetaDias(const Decimal &valor, int dias)
{
    // Zero or negative days would divide by zero or size the vector negatively.
    if (dias <= 0)
        return {};
    const Decimal dia = valor.divide(Decimal(dias), 2, Rounding::HalfEven);
    std::vector<Decimal> partes(std::size_t(dias), dia);
    partes[0] = valor - dia * Decimal(dias - 1);
    return partes;
}

// The lock key is a hash of the text, so each company, year and month pair gets its own key.
// Because pg_advisory_xact_lock is used, the lock is released only when the surrounding
// transaction ends.
QString SqlTravaMesMeta(int empresa, int ano, int mes)
{
    return QStringLiteral("select pg_advisory_xact_lock(hashtext('metarcadistri %1 %2-%3'))")
        .arg(empresa)
        .arg(ano)
        .arg(mes);
}

void GravaMetasNegocio(TDataSet &lista, const MesMetaNegocio &m)
{
    // Two workstations saving the same month of the company take turns, so
    // the later one's lines replace the earlier one's whole. Each company
    // keeps its own month: another company's goals for the same seller and
    // line are not touched.
    const int empresa = CodigoEmpresa;
    // Taken before any delete, so a second save of the same month waits here until the first
    // commits. Outside a transaction the lock would end with this statement and protect nothing.
    ExecutaSQL(SqlTravaMesMeta(empresa, m.ano, m.mes));
    // The spread and the loop both use the count of these days, so each vector below has exactly
    // one entry per day. With no working days, only the month row is rewritten.
    const QList<int> dias = DiasUteisDoMes(m.ano, m.mes);
    // The day rows are deleted over the whole calendar month, not just its working days, so rows
    // left on days that are no longer working days go too.
    const QDate primeiro(m.ano, m.mes, 1);
    const QDate ultimo(m.ano, m.mes, primeiro.daysInMonth());
    auto numero = [&lista](const char *campo) { return lista.FieldByName(QLatin1String(campo))->AsDecimal(); };
    auto texto = [&lista](const char *campo) { return lista.FieldByName(QLatin1String(campo))->AsString(); };
    // A value prize is split like the targets, e.g. 90.00 over 3 days gives 30.00 a day; a
    // percentage prize of 5 stays 5 on every day.
    auto premios = [&](const char *tipo, const char *premio) {
        // A percentage holds for every day as it is.
        if (texto(tipo) == QLatin1String("P"))
            return std::vector<Decimal>(std::size_t(dias.size()), numero(premio));
        return DivideMetaDias(numero(premio), int(dias.size()));
    };

    // Walks the whole list from its first row and leaves it at Eof.
    for (lista.First(); !lista.Eof(); lista.Next()) {
        const int mestre = lista.FieldByName(QStringLiteral("codigo_mestre"))->AsInteger();
        // The month's line is found by the key it is written with, so that a
        // line another workstation wrote since the list was read is replaced
        // too.
        ExecutaSQL(QStringLiteral("delete from metarcadistri where  mrd_rcaparcod =:0 and        mrd_mestre_cod =:1 "
                                  "and        mrd_tipo_meta =:2 and        mrd_mes =:3 and        mrd_ano =:4 "
                                  "and mrd_empparcod =:5 "),
                   QVariantList{m.rca, mestre, m.tipoMeta, m.mes, m.ano, empresa});
        // The stored day count is the one given in m, not the count of days the figures were
        // spread over.
        ExecutaSQL(QStringLiteral("insert into metarcadistri (mrd_rcaparcod, mrd_mestre_cod, mrd_tipo_meta, mrd_mes, "
                                  "mrd_ano, mrd_qtde_diasuteis, mrd_fat_valor, mrd_fat_tipo_premio, mrd_fat_premio, "
                                  "mrd_mix_valor, mrd_mix_tipo_premio, mrd_mix_premio, mrd_empparcod) values "
                                  "(:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11,:12)"),
                   QVariantList{m.rca, mestre, m.tipoMeta, m.mes, m.ano, m.diasUteis,
                                numero("mrd_fat_valor").toVariant(), texto("mrd_fat_tipo_premio"),
                                numero("mrd_fat_premio").toVariant(), numero("mrd_mix_valor").toVariant(),
                                texto("mrd_mix_tipo_premio"), numero("mrd_mix_premio").toVariant(), empresa});
        // Keyed as the month's line is: the same code of another kind of
        // business line (a company's, a department's, a distribution's) is
        // another line, whose days stay.
        ExecutaSQL(QStringLiteral("delete from meta_dia where md_rcaparcod =:0 and       md_mestre_cod =:1 and       "
                                  "md_tipo_meta =:2 and (Cast(md_data as date) between :3 and :4) and "
                                  "md_empparcod =:5 "),
                   QVariantList{m.rca, mestre, m.tipoMeta, primeiro, ultimo, empresa});
        const std::vector<Decimal> faturamento = DivideMetaDias(numero("mrd_fat_valor"), int(dias.size()));
        const std::vector<Decimal> mix = DivideMetaDias(numero("mrd_mix_valor"), int(dias.size()));
        const std::vector<Decimal> premioFaturamento = premios("mrd_fat_tipo_premio", "mrd_fat_premio");
        const std::vector<Decimal> premioMix = premios("mrd_mix_tipo_premio", "mrd_mix_premio");
        // Each entry of dias is a day of the month, written as that date at midnight.
        for (qsizetype i = 0; i < dias.size(); ++i) {
            const std::size_t d = std::size_t(i);
            ExecutaSQL(QStringLiteral("insert into meta_dia (md_rcaparcod, md_mestre_cod, md_tipo_meta, md_data, "
                                      "md_fat_valor, md_fat_tipo_premio, md_fat_premio, md_mix_valor, "
                                      "md_mix_tipo_premio, md_mix_premio, md_empparcod) values "
                                      "(:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10)"),
                       QVariantList{m.rca, mestre, m.tipoMeta, QDateTime(QDate(m.ano, m.mes, dias[i]), QTime(0, 0)),
                                    faturamento[d].toVariant(), texto("mrd_fat_tipo_premio"),
                                    premioFaturamento[d].toVariant(), mix[d].toVariant(),
                                    texto("mrd_mix_tipo_premio"), premioMix[d].toVariant(), empresa});
        }
    }
}

} // namespace kv
