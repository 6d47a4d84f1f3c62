/*
 * Feeds the printed order from three chained queries: orders, the stock addresses of each order's
 * loaded items, and the items at each address. The master's scroll, close and empty-open handlers
 * reopen the address query for the current order. The address query's handlers do the same for the
 * item query, so moving or closing the master cascades down both levels. The constructor registers
 * the three queries with the report layer and sets DMPVRel; the destructor withdraws them.
 */
#include "sales/orders/TDMPVRel.h"

#include "core/ConexoesRelatorio.h"
#include "core/Sessao.h"
#include "shell/Inicializacao.h"

// Set by the constructor. Cleared by the destructor only while it still points to that instance.
TDMPVRel *DMPVRel = nullptr;

namespace {

// What the address and item queries read: the order's lines with a loaded
// quantity, each with its product, segment, brand, the company's copy of
// its packaging, the packaging's name, the company's stock row (where the
// address is) and the order with its customer.
const char *const juncoesItens = R"(
  from pvi
  join pro on procod = pviprocod
  join seg on segcod = prosegcod
  join marcas on marcascod = promarcascod
  join uve on uveestempparcod = pvipvempparcod and uveestprocod = pviprocod and uvessegcod = pviuvessegcod
  join sseg on ssegcod = pviuvessegcod
  join est on estprocod = pviprocod and estempparcod = pvipvempparcod
  join pv on pvipvcod=:0  and pvipvempparcod=:1 and pvcod = pvipvcod and pvempparcod = pvipvempparcod
  join par on parcod = pvcliparcod
 where pviqtdeatecar > 0)";

// Names the query and binds it to the connection vuzov.
void liga(TQuery &q, const char *nome)
{
    q.SetName(QString::fromLatin1(nome));
    q.SetDatabase(vuzov);
}

// Closes and reopens a detail with new parameter values; a null list
// leaves it closed.
void reabre(TQuery &detalhe, const QVariantList &valores)
{
    // Closing first means a detail never keeps the rows of an earlier master row, even when the
    // new values are identical.
    detalhe.Close();
    if (valores.isEmpty())
        return;
    // Values bind by position. For QPVEnd, :0 is the order code and :1 its company; QPviAux adds
    // :2, the address.
    for (int i = 0; i < valores.size(); ++i)
        detalhe.Params[i].SetValue(valores[i]);
    detalhe.Open();
}

} // namespace

TDMPVRel::TDMPVRel(QObject *dono) : QObject(dono)
{
    setObjectName(QStringLiteral("DMPVRel"));
    liga(QPVAux, "QPVAux");
    liga(QPVEnd, "QPVEnd");
    liga(QPviAux, "QPviAux");

    // The master's ":0" is never bound here, because the report layer sets it before opening.
    // "Vendedor" is a subquery on par keyed by pvparcod.
    QPVAux.SQL.SetText(QStringLiteral(R"(select pvsta, pvcod, parcod, pardes, parfan, pv_apelido, pvvt, pvvtate,
       pvvtatecar, parcnpjcpf, parierg, tcdes, pvdlanc, pvdprog, pvcarcod, pvopnfcod, opnfdes,
       cast(pvobspv as varchar(254)) as pvobspv, cast(pvobs as varchar(254)) as pvobs,
       cast(pvobsmap as varchar(254)) as pvobsmap, plpgcod as ppcod, plpgdes as ppdes, pvretornofv,
       pvempparcod, cast((select rca.parfan from par rca where rca.parcod = pvparcod) as varchar(254)) as Vendedor,
       pvca, pvtccod, loccod, locdes
  from pv
  join par on parcod = pvcliparcod
  join tc on tccod = pvtccod
  join cli on cliparcod = pvcliparcod
  join loc on loccod = cliloccod
  join plpg on pvppcod = plpgcod
  join opnf on opnfcod = pvopnfcod
 where pvcod in (:0))"));
    // A null address becomes '' here and in the item query. A plain "= :2" against null matches
    // nothing, so mapping both sides lets items without an address form one printable group.
    QPVEnd.SQL.SetText(QStringLiteral("select distinct case when estend is null then '' else estend end as estend")
                       + QString::fromLatin1(juncoesItens) + QStringLiteral("\n order by estend"));
    // concat_ws skips null parts. A missing brand therefore leaves no double space in the
    // description.
    QPviAux.SQL.SetText(
        QStringLiteral(R"(select distinct pviprocod,
       cast(concat_ws(' ', segdes, marcasdes, ssegdes) as varchar(254)) as descricao, pviuveun, proref,
       uve_cod_barras, pviqtde, pviqtdeate, pviuvemult, pviprodes, pvivv, pvivt, pvivunit, pvivvate,
       pviqtdeatecar, ssegdes, pvsta, pvopnfcod, pvtccod,
       case when estend is null then '' else estend end as estend)")
        + QString::fromLatin1(juncoesItens)
        + QStringLiteral("\n   and case when estend is null then '' else estend end  =:2\n order by estend, "
                         "descricao"));

    QPVAux.AfterScroll = [this](TDataSet *d) { QPVAuxAfterScroll(d); };
    // Only an empty result is handled here, so the addresses close instead of keeping the previous
    // order's rows.
    QPVAux.AfterOpen = [this](TDataSet *d) {
        if (d->IsEmpty())
            QPVAuxAfterScroll(d);
    };
    // When the master closes, its scroll handler sees an inactive dataset and closes QPVEnd.
    // QPVEnd's own close handler then closes QPviAux.
    QPVAux.AfterClose = [this](TDataSet *d) { QPVAuxAfterScroll(d); };
    QPVEnd.AfterScroll = [this](TDataSet *d) { QPVEndAfterScroll(d); };
    QPVEnd.AfterOpen = [this](TDataSet *d) {
        if (d->IsEmpty())
            QPVEndAfterScroll(d);
    };
    QPVEnd.AfterClose = [this](TDataSet *d) { QPVEndAfterScroll(d); };

    kv::RegistraConexaoRelatorio(QStringLiteral("RvQPvAux"), &QPVAux);
    kv::RegistraConexaoRelatorio(QStringLiteral("RvQCPVEnd"), &QPVEnd);
    kv::RegistraConexaoRelatorio(QStringLiteral("RvQPviAux"), &QPviAux);
    DMPVRel = this;
}

TDMPVRel::~TDMPVRel()
{
    kv::RetiraConexaoRelatorio(QStringLiteral("RvQPvAux"), &QPVAux);
    kv::RetiraConexaoRelatorio(QStringLiteral("RvQCPVEnd"), &QPVEnd);
    kv::RetiraConexaoRelatorio(QStringLiteral("RvQPviAux"), &QPviAux);
    // The details go quietly: the master's close handler must not reopen them.
    QPVAux.AfterClose = nullptr;
    QPVEnd.AfterClose = nullptr;
    // A later instance may have replaced the global, and that instance must stay reachable.
    if (DMPVRel == this)
        DMPVRel = nullptr;
}

void TDMPVRel::QPVAuxAfterScroll(TDataSet *DataSet)
{
    if (!DataSet->Active() || DataSet->IsEmpty()) {
        reabre(QPVEnd, {});
        return;
    }
    reabre(QPVEnd, {DataSet->FieldByName(QStringLiteral("pvcod"))->Value(),
                    DataSet->FieldByName(QStringLiteral("pvempparcod"))->Value()});
}

void TDMPVRel::QPVEndAfterScroll(TDataSet *DataSet)
{
    if (!DataSet->Active() || DataSet->IsEmpty()) {
        reabre(QPviAux, {});
        return;
    }
    // The order comes from the master's current row, not from DataSet, because the address query
    // has no order fields of its own.
    reabre(QPviAux, {QPVAux.FieldByName(QStringLiteral("pvcod"))->Value(),
                     QPVAux.FieldByName(QStringLiteral("pvempparcod"))->Value(),
                     DataSet->FieldByName(QStringLiteral("estend"))->Value()});
}

namespace kv {

// The factory creates the module under its type name, owned by the given parent.
void RegistraModuloPVRel()
{
    RegistraModuloDados(QStringLiteral("TDMPVRel"), [](QObject *dono) -> QObject * { return new TDMPVRel(dono); });
}

} // namespace kv
