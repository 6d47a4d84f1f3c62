/*
 * Parameterised SQL for the visit list and the prospect returns is built from the filter structs,
 * and small helpers format the visit total, the comment label, the order situations and the last
 * visit of an order. Each builder appends to Params in the exact order its named placeholders
 * appear in the final text, so adding a condition means placing its value at the matching
 * position. periodo is shared by both builders and pushes its two bounds at the moment it is
 * called. The other helpers run single-row queries through RetornaValor.
 */
#include "sales/telesales/VisitasApoio.h"

#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"

#include <QLocale>
#include <QTime>

namespace visitasapoio {

// Any visit type other than N, R or P shows as an empty string.
const QString kTipo = QStringLiteral(
    "cast(case when visitas_tipo='N' then 'Normal' when visitas_tipo='R' then 'Retorno' when visitas_tipo='P' then "
    "'Pós Venda'  else '' end as varchar(15)) as Tipo");
const QString kTentativa =
    QStringLiteral("Cast(Case when visitas_tentativa = 'S' then 'Sim' else 'Não' end  as varchar(3)) as tentativa");

// The period from the first second of the start to the last of the end.
QString periodo(const QString &coluna, const QDate &inicio, const QDate &fim, QVariantList &params)
{
    // For a start and end of 5 March the bounds are 00:00:00 and 23:59:59 of that day, so visits
    // later in the end day are kept. The two values are pushed as :i then :f, so callers must call
    // this where those placeholders fall in their text.
    params << QDateTime(inicio, QTime(0, 0, 0)) << QDateTime(fim, QTime(23, 59, 59));
    return coluna + QStringLiteral(" between :i and :f ");
}

} // namespace visitasapoio

namespace kv {

using namespace visitasapoio;

ConsultaApoio SQLVisitasApoio(const FiltroVisitasApoio &filtro)
{
    ConsultaApoio c;
    QString cidade;
    // The city join comes first in the statement, so its value must be the first parameter.
    if (filtro.Cidade > 0) {
        cidade = QStringLiteral("join mun on muncod = parmuncod and muncod = :cid ");
        c.Params << filtro.Cidade;
    }
    // Pending visits are filtered by their scheduled date, carried-out ones by their realisation
    // date.
    const QString coluna =
        filtro.Pendentes ? QStringLiteral("visitas_data_agendamento") : QStringLiteral("visitas_data_realizacao");
    const QString data = periodo(coluna, filtro.Inicio, filtro.Fim, c.Params);
    QString condicoes;
    if (filtro.Pendentes) {
        condicoes += QStringLiteral(" and visitas_cod_vendedor=:ven ");
        c.Params << filtro.Vendedor;
    }
    if (filtro.Area > 0) {
        condicoes += QStringLiteral(" and cli_av_codigo=:av ");
        c.Params << filtro.Area;
    }
    if (filtro.Grupo > 0) {
        condicoes += QStringLiteral(" and cli_cg_codigo=:cg ");
        c.Params << filtro.Grupo;
    }
    // The vendor of carried-out visits is pushed after area and group because its condition is
    // appended after theirs; the pending vendor went before them for the same reason.
    if (!filtro.Pendentes) {
        condicoes += QStringLiteral(" and visitas_cod_vendedor_realizou = :ven ");
        c.Params << filtro.Vendedor;
    }
    // The conditions follow the date test inside the visitas join's ON clause, before the left
    // join of the vendor who carried out the visit. Pending rows are ordered oldest schedule
    // first, carried-out rows newest realisation first, both then by name.
    c.Sql = QStringLiteral("select cast(visitas_data_agendamento as date),p.parcod as Cliente, p.pardes as Razao, "
                           "visitas_cod,")
            + kTipo
            + QStringLiteral(" ,visitas_data_realizacao,visitas_cod_vendedor_realizou,v.pardes,visitas_cod_pedido, "
                             "cast(visitas_obs as varchar(254)) as obs, visitas_dlan, visitas_nat,")
            + kTentativa + QStringLiteral(", visitas_cod_vendedor from cli join par p on cliparcod=p.parcod ") + cidade
            + QStringLiteral("join visitas on cliparcod=visitas_cliparcod and ") + data
            + QStringLiteral("and (visitas_data_realizacao is ")
            + (filtro.Pendentes ? QStringLiteral("null") : QStringLiteral("not null")) + QStringLiteral(") ")
            + condicoes + QStringLiteral("left join par v on v.parcod=visitas_cod_vendedor_realizou order by ")
            + (filtro.Pendentes ? QStringLiteral("visitas_data_agendamento, razao")
                                : QStringLiteral("visitas_data_realizacao desc, razao"));
    return c;
}

ConsultaApoio SQLProspectsApoio(const FiltroProspectsApoio &filtro)
{
    ConsultaApoio c;
    QString cidade;
    if (filtro.Cidade > 0) {
        cidade = QStringLiteral("join mun on muncod = climuncodent and muncod = :cid ");
        c.Params << filtro.Cidade;
    }
    QString vendedor;
    // Unlike the visit list, a vendor of 0 adds no condition and no parameter.
    if (filtro.Vendedor > 0) {
        vendedor = filtro.Pendentes ? QStringLiteral("visitas_cod_vendedor = :ven and ")
                                    : QStringLiteral("visitas_cod_vendedor_realizou = :ven and ");
        c.Params << filtro.Vendedor;
    }
    static const char *const colunas[] = {"visitas_dlan", "visitas_data_agendamento", "visitas_data_realizacao"};
    // qBound keeps the index valid: -1 picks the entry date, 5 the realisation date.
    const QString coluna = QString::fromLatin1(colunas[qBound(0, filtro.Data, 2)]);
    // Parameters end up as :cid, :ven, :i, :f, the order their tests appear below.
    const QString data = QStringLiteral("and ") + periodo(coluna, filtro.Inicio, filtro.Fim, c.Params);
    // Only partners not marked 'I' with area code 1 are listed, and qtdev counts each customer's
    // carried-out visits over all visits, not just the filtered period. Rows are ordered by the
    // chosen date column, then name.
    c.Sql = QStringLiteral("select Cast(visitas_data_agendamento as date),p.parcod as Cliente, p.pardes as Razao, "
                           "visitas_cod,")
            + kTipo
            + QStringLiteral(" ,visitas_cod_vendedor,v.pardes as vendedor,visitas_data_realizacao,"
                             "visitas_cod_vendedor_realizou,r.pardes as realizou,visitas_cod_pedido,cast(visitas_obs as "
                             "varchar(254)) as obs, visitas_dlan,qtdev,visitas_nat,")
            + kTentativa
            + QStringLiteral(" from cli join par p on cliparcod=p.parcod and (parsit<>'I') and cli_av_codigo = 1 ")
            + cidade + QStringLiteral("join visitas on ") + vendedor + QStringLiteral("cliparcod=visitas_cliparcod ")
            + data
            + (filtro.Pendentes ? QStringLiteral("and (visitas_data_realizacao is null) ")
                                : QStringLiteral("and (visitas_data_realizacao is not null) "))
            + QStringLiteral("left join par v on v.parcod=visitas_cod_vendedor "
                             "left join par r on r.parcod=visitas_cod_vendedor_realizou "
                             "left join (select visitas_cliparcod,Cast(count(visitas_cod) as numeric(14,4)) as qtdev "
                             "from visitas where visitas_data_realizacao is not null group by visitas_cliparcod) as vr "
                             "on vr.visitas_cliparcod=cliparcod order by ")
            + coluna + QStringLiteral(", razao");
    return c;
}

QString TotalVisitas(int linhas)
{
    // With Brazilian grouping, 1234 gives "Total de visitas: 1.234".
    return QStringLiteral("Total de visitas: ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(linhas);
}

QString RotuloComentario(int autor, const QDateTime &data)
{
    // Codes below 1 return at once without querying the partner name.
    if (autor < 1)
        return QString();
    const QString nome = RetornaValor(QStringLiteral("select pardes from par where parcod =:0"), autor).toString();
    return QStringLiteral("De: ") + Alinha(nome, 13, QStringLiteral("e"), true)
           + Alinha(data.date().toString(QStringLiteral("dd/MM/yyyy")), 11, QStringLiteral("d"), true);
}

QStringList SituacoesPedido(const QString &nivel)
{
    // The comparison is case-sensitive, so "or" or a padded level yields an empty list.
    if (nivel == QLatin1String("OR"))
        return {QStringLiteral("NC - Orçamento"), QStringLiteral("AP - Aceito Pendente")};
    if (nivel == QLatin1String("AC"))
        return {QStringLiteral("AP - Aceito Pendente"), QStringLiteral("CA - Crédito Analisado")};
    if (nivel == QLatin1String("AP"))
        return {QStringLiteral("CA - Crédito Analisado"), QStringLiteral("AA - Aceito Aprovado")};
    return {};
}

VisitaPedidoApoio UltimaVisitaPedidoApoio(int pedido, int cliente)
{
    // The row comes back as a list; if it is short or empty, QList::value gives invalid variants,
    // so Codigo becomes 0 and the texts empty.
    const QVariantList l =
        RetornaValor(QStringLiteral("select visitas_cod, visitas_obs, visitas_atend from visitas where "
                                    "visitas_cod_pedido = :0 and visitas_cliparcod = :1 order by visitas_cod desc "
                                    "limit 1"),
                     QVariantList{pedido, cliente})
            .toList();
    VisitaPedidoApoio v;
    v.Codigo = l.value(0).toInt();
    v.Obs = l.value(1).toString();
    // Surrounding spaces are trimmed from the attendance type before callers compare it.
    v.Atendimento = l.value(2).toString().trimmed();
    return v;
}

} // namespace kv
