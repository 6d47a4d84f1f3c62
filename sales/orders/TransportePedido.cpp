/*
 * Builds the transport query of sales orders from a filter. A fixed select of order, customer,
 * location, carrier and weights comes first, then one clause for each filter field that is set,
 * then the grouping. The parameters are bound only under the same conditions that added their
 * clauses.
 */
#include "sales/orders/TransportePedido.h"

#include "platform/db/TQuery.h"

namespace kv {

QString PesoLinhasPedido(const QString &coluna)
{
    // A subquery tied to the outer pv row: the served quantity of each line times the weight of
    // its package. For example, 3 packages at 2.5 give 7.5, and an order with no lines gives 0.
    return QStringLiteral("(select coalesce(sum(l.pviqtdeate * u.%1), 0) from pvi l join uve u on u.uvecod = "
                          "l.pviuvecod and u.uveprocod = l.pviprocod where l.pvipvcod = pvcod and l.pvipvempparcod = "
                          "pvempparcod)")
        .arg(coluna);
}

QString CodigoStatusTransporte(const QString &item)
{
    // Keeps the text before the first " -": "AB - anything" gives "AB". A text without " -" comes
    // back whole, trimmed.
    return item.section(QStringLiteral(" -"), 0, 0).trimmed();
}

void PreparaTransportePedido(TQuery &q, const FiltroTransportePedido &filtro)
{
    // Lines are matched to their order by code and company: codes repeat
    // across companies.
    QString sql = QStringLiteral(
        "select pvcod,pvempparcod,pvcliparcod,par_cli.pardes as par_cli_pardes ,pvcadhorario,opnfcod,opnftopnfcod,"
        "pvvltotal ,pvtranspparcod,par_transp.pardes as par_transp_pardes ,pvvlfreteentrega,pvdtentrega ,loccod,"
        "locdes,tccod,tcdes,tctdoc ,case when PVPESOBRUTO > 0 then PVPESOBRUTO else ")
        + PesoLinhasPedido(QStringLiteral("uvepesobruto"))
        + QStringLiteral(" end as pesobruto ,case when PVPESOliq > 0 then PVPESOliq else ")
        + PesoLinhasPedido(QStringLiteral("uvepesoliq"))
        + QStringLiteral(" end as pesoliq from pv join opnf on "
        "opnfcod = pvopnfcod and opnfnat = 'S' and not pvsta in ('EX') join par par_cli on par_cli.parcod = "
        "pvcliparcod join cli on cliparcod = pvcliparcod join loc on loccod = cliloccod join tc on tccod = pvtccod "
        "join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod left join par par_transp on par_transp.parcod = pvtranspparcod where 1 = 1 ");
    // Dates are compared as days, on the delivery date or the registration date as the filter
    // says.
    if (!filtro.qualquerData)
        sql += filtro.porEntrega ? QStringLiteral("and (Cast(pvdtentrega as date) between :dti and :dtf) ")
                                 : QStringLiteral("and (Cast(pvcadhorario as date) between :dti and :dtf) ");
    if (filtro.transportadora > 0)
        sql += QStringLiteral(" and pvtranspparcod = :transp");
    if (filtro.entrega == FiltroTransportePedido::Informada)
        sql += QStringLiteral("and not pvdtentrega is null");
    else if (filtro.entrega == FiltroTransportePedido::NaoInformada)
        sql += QStringLiteral("and pvdtentrega is null");
    QStringList codigos;
    // Each status is quoted with any inner quote doubled, so it stays one literal inside the in
    // list.
    for (const QString &s : filtro.status) {
        QString codigo = s;
        codigos << QLatin1Char('\'') + codigo.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
    // An empty status list still yields a valid in clause holding one empty literal, instead of an
    // empty list, which would be a syntax error.
    sql += QStringLiteral(" and pvsta in (%1) ").arg(codigos.isEmpty() ? QStringLiteral("''") : codigos.join(u','));
    sql += QStringLiteral(
        "group by pvcod,pvempparcod,pvcliparcod,par_cli.pardes ,pvcadhorario,opnfcod,opnftopnfcod,pvvltotal "
        ",pvtranspparcod,par_transp.pardes ,pvvlfreteentrega,pvdtentrega,loccod,locdes,tccod,tcdes,tctdoc order by "
        "pvcod ");
    // The query is closed before its text changes. Parameters are set only after SetText, once the
    // new text holds their names.
    q.Close();
    q.SQL.SetText(sql);
    if (!filtro.qualquerData) {
        q.ParamByName(QStringLiteral("dti"))->SetValue(filtro.inicio);
        q.ParamByName(QStringLiteral("dtf"))->SetValue(filtro.fim);
    }
    if (filtro.transportadora > 0)
        q.ParamByName(QStringLiteral("transp"))->SetAsInteger(filtro.transportadora);
}

} // namespace kv
