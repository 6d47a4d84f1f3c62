/*
 * Builds the SQL texts of the telesales customer statement and runs its few scalar lookups. The
 * SQL functions only return text with positional placeholders (:0, :1, …); the caller binds them,
 * giving the customer once for each placeholder even where one value repeats. ValorVendidoApoio,
 * DiasSemComprarApoio and LimiteDisponivelApoio run their query at once through RetornaValor.
 * PossuiTituloAtrasado scans a titles dataset that is already open, such as one opened on
 * SQLTitulosAbertosApoio.
 */
#include "sales/telesales/ExtratoApoio.h"

#include "core/SqlHelpers.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "sales/counter_order/ExtratoCliente.h"
#include "sales/orders/RotinasPedido.h"

#include <QVariantList>

namespace kv {

QString SQLTitulosAbertosApoio()
{
    // The column list comes from ColunasExtratoCliente, depending on whether interest is
    // available, so these titles carry the same columns as the counter order statement. Only CRC
    // and CRO titles with one of the listed statuses are kept.
    return QStringLiteral("select ") + ColunasExtratoCliente(JurosDisponiveis()) + QStringLiteral(R"(
from doc
join cli on cliparcod = docdevparcod
join tc on tccod = doctccod
where docdevparcod = :0
  and doctipo in ('CRC','CRO')
  and docsta in ('AC','AN','DD','DR','EP','LA','NE','PT','RE')
order by docdvenc)");
}

QString SQLDadosComprasApoio()
{
    // Each subquery has its own placeholder, so the customer is bound three times. maior_atraso is
    // the payment date minus the due date in days. Unpaid titles give null there, which max
    // ignores. vencido adds up the unpaid titles due today or earlier.
    return QStringLiteral(R"(select
  (select max(nfvc) from nf join opnf on opnfcod = nfopnfcod
    where nfparcod = :0 and opnftopnfcod = 'VE' and nfsta <> 'EX') as maior_compra,
  (select max(cast(docdpag as date) - docdvenco) from doc
    where docdevparcod = :1 and docsta <> 'EX') as maior_atraso,
  (select sum(docv) from doc
    where docdevparcod = :2 and docdpag is null and docdvenc <= current_date and docsta <> 'EX') as vencido)");
}

QString SQLNotasApoio()
{
    // The left join on the carrier keeps invoices that have no carrier, with a null pardes. The
    // seller's name comes from a scalar subquery on nfrcaparcod.
    return QStringLiteral(
        "select  nfempparcod,nfparcod,nfdemi,nfnum,nfserie,nfvc,nfsta,nfopnfcod,opnfdes,opnftopnfcod,nftranspcod,pardes,"
        " Cast((select pardes from par where parcod=nfrcaparcod) as varchar(254)) as Vendedor, nfvf,nfvs from nf join"
        " opnf on nfopnfcod=opnfcod left join par on nftranspcod=parcod where nfparcod=:0 order by nfdemi desc");
}

QString SQLItensNotaApoio()
{
    // nullif makes v_un null for a zero quantity instead of failing on a division by zero.
    return QStringLiteral(
        "select procod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(60)) as prodes, nfipuveun,nfiqtde,"
        "(nfivt/nullif(nfiqtde,0)) as v_un,nfivt from nfi join pro on nfipprocod=procod join seg on prosegcod=segcod"
        " join marcas on promarcascod=marcascod join sseg on nfipuvessegcod=ssegcod where nfinfparcod=:0 and"
        " nfinfnum=:1 and nfinfserie=:2 and nfinfempparcod=:3");
}

QString SQLPedidosApoio(bool pendentes)
{
    // Both calls test the same four statuses, one with not in and one with in. total treats a null
    // value, freight or insurance as 0.
    return QStringLiteral(R"(select pvcod, pvempparcod, pvsta, ppdes, tcdes, pvcodrem, pvvt, pvcliparcod, pvparcod,
  r.pardes as vendedor, pvcarcod, opnfdes, cast(pvobs as varchar(254)) as pvobs, pvdprog, pvdlanc, pvpedcli,
  pvfrete, pv_seguro, pv_tipo_venda,
  coalesce(pvvt,0) + coalesce(pvfrete,0) + coalesce(pv_seguro,0) as total
from pv
join par c on c.parcod = pvcliparcod
join par r on r.parcod = pvparcod
join pp on ppcod = pvppcod
join tc on tccod = pvtccod
join opnf on opnfcod = pvopnfcod
where pvcliparcod = :0 and pvsta )")
           + (pendentes ? QStringLiteral("not in ('FT','EX','RJ','RE')") : QStringLiteral("in ('FT','EX','RJ','RE')"))
           + QStringLiteral(" order by pvdlanc desc, pvcod desc");
}

QString SQLItensPedidoApoio()
{
    // perc_desc is the discount from pvivv down to pvivvate. For example, 100 down to 90 gives 10.
    // A zero pvivv gives 0 instead of a division by zero. qtde leaves out the bonus quantity.
    return QStringLiteral(R"(select pviprocod as procod,
  cast(segdes||' '||ssegdes as varchar(254)) as prodes, pvivv,
  case when pvivv > 0 then (pvivv - pvivvate) / pvivv * 100 else 0 end as perc_desc,
  pvivvate, coalesce(pviqtde,0) - coalesce(pvi_qtde_bon,0) as qtde, pvivvate * pviqtde as total, pvivt
from pvi
join pro on procod = pviprocod
join seg on segcod = prosegcod
join sseg on ssegcod = pviuvessegcod
where pvipvcod = :0 and pvipvempparcod = :1
order by pviprocod)");
}

Decimal ValorVendidoApoio(int cliente, int empresa)
{
    // The company is bound like the customer rather than written into the text.
    return ValorDecimal(RetornaValor(
        QStringLiteral("select coalesce(vend.venda,0) from cli join par on cliparcod=parcod left join (select"
                       " nfparcod,sum(nfvc) as venda from nf join opnf on nfopnfcod=opnfcod and opnftopnfcod='VE' and"
                       " opnfnat='S' where nfparcod=:0 and nfsta<>'EX' and nfempparcod =:1 group by nfparcod) as vend"
                       " on vend.nfparcod=cliparcod where cliparcod=:2"),
        QVariantList{cliente, empresa, cliente}));
}

std::optional<int> DiasSemComprarApoio(int cliente, int empresa)
{
    // Counted from the newest order that is a purchase: a quote, a cancelled
    // or a rejected order of yesterday does not make a customer who last
    // bought months ago look as one who bought yesterday.
    const QVariantList l =
        RetornaValor(QStringLiteral("select count(pvcod), cast(extract(day from now() - max(pvdlanc)) as integer) "
                                    "from pv where pvcliparcod=:0 and pvempparcod=:1 and (pvsta not in('EX','NC','RJ'))"),
                     QVariantList{cliente, empresa})
            .toList();
    // With no matching order, the count is 0 and max(pvdlanc) is null, so no day count exists.
    if (l.value(0).toInt() <= 0)
        return std::nullopt;
    // extract(day) takes only the whole days of the interval. For example, 3 days and 5 hours
    // gives 3.
    return l.value(1).toInt();
}

Decimal LimiteDisponivelApoio(int empresa, int cliente)
{
    // The database function f_calc_clilimdisp does the calculation. Note that the company comes
    // first here, unlike the other lookups.
    return ValorDecimal(RetornaValor(QStringLiteral("select f_calc_clilimdisp(:0,:1)"), QVariantList{empresa, cliente}));
}

bool PossuiTituloAtrasado(TDataSet *titulos)
{
    // A missing or closed dataset counts as having no overdue title.
    if (!titulos || !titulos->Active())
        return false;
    bool atrasado = false;
    // Controls are disabled while the cursor moves, so bound grids do not follow each row. The
    // scan stops at the first overdue row.
    titulos->DisableControls();
    titulos->First();
    for (; !titulos->Eof(); titulos->Next())
        if (titulos->FieldByName(QStringLiteral("atraso"))->AsInteger() > 0) {
            atrasado = true;
            break;
        }
    // The cursor returns to the first row whether or not an overdue title was found, so the
    // caller's position is lost.
    titulos->First();
    titulos->EnableControls();
    return atrasado;
}

} // namespace kv
