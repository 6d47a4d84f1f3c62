/*
 * Serves the entry-update screen as a master and detail pair. QueryFornNF lists the notes of entry
 * operations other than adjustments, filtered by company, supplier, recording day and update
 * status. Every scroll of that list reopens QNFI with the current note's items, with values given
 * per base unit. AbreNotas must run before AbreItens has any note to follow, and Fecha closes the
 * detail before the master.
 */
#include "purchasing/entry/TDMAtuEntr.h"

#include "core/Sessao.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace dmatuentr {

// The lot test of the entry-update service, per entry.
const char *const kPendenciaLote =
    "case when exists (select 1 from nfi join est on estprocod = nfiprocod and estempparcod = nfinfempparcod where "
    "nfinfcod = nfcod and est.estusacontrolelote = 'S' and nfiqtde <> coalesce((select sum(nfiloteqtde) from nfilote "
    "where nfilotenfcod = nfinfcod and nfiloteprocod = nfiprocod and nfiloteuvecod = nfiuvecod), 0)) then 'S' else "
    "'N' end";

// Per base unit: q = quantity x multiplier; 0 without a positive quantity.
QString porUnidade(const char *expressao)
{
    // With nfivlfrete 30, a quantity of 2 and a multiplier of 5, the result is 30 / (2 × 5) = 3
    // per base unit.
    return QStringLiteral("case when nfiqtde > 0 then (%1) / (nfiqtde * nfiuvemult) else 0 end")
        .arg(QLatin1String(expressao));
}

} // namespace dmatuentr

TDMAtuEntr::TDMAtuEntr(QObject *dono) : QObject(dono)
{
    using dmatuentr::porUnidade;
    setObjectName(QString());
    QueryFornNF.SetName(QStringLiteral("QueryFornNF"));
    QueryFornNF.SetDatabase(vuzov);
    // Updates to the note list stay cached, because the list also carries the display-only check
    // column.
    QueryFornNF.SetCachedUpdates(true);
    DsFornNF.SetDataSet(&QueryFornNF);
    QNFI.SetName(QStringLiteral("QNFI"));
    QNFI.SetDatabase(vuzov);
    DsNFI.SetDataSet(&QNFI);
    // The first arg call fills %1 to %9. The second then fills %10 and %11, which are the lowest
    // placeholders left, so the order of both calls matters. The cost variation is abs(1 −
    // per-unit cost / previous cost) × 100, so 11 against 10 gives 10.
    QNFI.SQL.SetText(
        QStringLiteral("select nfiprocod, prodes, proref, uvedes, uveun, nfiqtde * nfiuvemult as qtde, nfivl, "
                       "case when nfiuvemult > 0 then nfivlunit / nfiuvemult else nfivlunit end as vlnf, "
                       "%1 as vlfrete, %2 as vlfreteconhecfrete, %3 as vlipi, %4 as vlst, %5 as vloutrasdesp, "
                       "%6 as vloutrasdespforn, %7 as nfivldesc, %8 as nficustocompra, nfisugprcustocompraant, "
                       "case when nfisugprcustocompraant > 0 and nfiqtde > 0 then abs(1 - (nficustocompra / (nfiqtde "
                       "* nfiuvemult)) / nfisugprcustocompraant) * 100 else 0 end as percvariacaocustocompra, "
                       "%9 as vlcredicmsunit, %10 as vlcredpiscofinsunit, %11 as nficustoreal, nfisugprstp, "
                       "nfisugprmargatual, nfisugprvlvendasug, nfisugprvlvendaatual, case when nfisugprvlvendaatual "
                       "> 0 then abs(1 - nfisugprvlvendasug / nfisugprvlvendaatual) * 100 else 0 end as "
                       "percvariacaoprecovenda, nfsta from nf join opnf on opnfcod = nfopnfcod and opnfnat = 'E' and "
                       "opnftopnfcod <> 'AJ' join nfi on nfinfcod = nfcod join pro on procod = nfiprocod join uve on "
                       "uvecod = nfiuvecod join est on estprocod = nfiprocod and estempparcod = nfempparcod left join "
                       "nfisugpr on nfisugprnfcod = nfcod and nfisugprprocod = nfiprocod and nfisugpruvecod = "
                       "nfiuvecod where nfcod = :0 order by nfcod, nfiseq")
            .arg(porUnidade("nfivlfrete"), porUnidade("nfivlfreteconhecfrete"), porUnidade("nfivlipi"),
                 porUnidade("nfivlicmsst"), porUnidade("nfivloutrasdesp"), porUnidade("nfivloutrasdespforn"),
                 porUnidade("nfivldesc"), porUnidade("nficustocompra"), porUnidade("nfivlicms"))
            .arg(porUnidade("coalesce(nfivlpis, 0) + coalesce(nfivlcofins, 0)"), porUnidade("nficustoreal")));
    QNFI.AfterOpen = [](TDataSet *ds) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField *f = ds->Fields()[i];
            const QString n = f->FieldName();
            // Every float or currency column gets thousands and two decimals, except the product
            // code and the base quantity.
            if (n != QLatin1String("nfiprocod") && n != QLatin1String("qtde") && (f->DataType() == ftFloat || f->DataType() == ftCurrency))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
        }
    };
    // Each move on the note list reopens the items for the new current note.
    QueryFornNF.AfterScroll = [this](TDataSet *) { AbreItens(); };
}

TDMAtuEntr::~TDMAtuEntr() = default;

void TDMAtuEntr::AbreNotas(const kv::FiltroAtuEntr &filtro)
{
    // The company is parameter :0. Each later placeholder is numbered by the list's size before
    // its value is appended, so the numbers stay in step with the values.
    QVariantList valores{filtro.empresa};
    QString sql = QStringLiteral(
                      "select cast(' ' as varchar(1)) as check, nfcod, nfempparcod, nfnum, nfserie, nfparcod, "
                      "nfopnfcod, opnfdes as \"OpNFDes\", nfdtemi, nfvl, p.pardes, nfechave, nfe_infprot_nprot, "
                      "opnftopnfcod, %1 as \"temPendenciaLote\", 0 as \"sitDestaque\", p.parpaiscod, "
                      "empaprovcredpiscofins, u.pardes as usuario, nfcadusuparcod, to_char(nfcadhorario, 'dd/mm/yyyy "
                      "HH24:MI') as nfcadhorario from nf join emp on empparcod = nfempparcod join par p on p.parcod = "
                      "nfparcod left join par u on u.parcod = nfcadusuparcod join opnf on opnfnat = 'E' and "
                      "opnftopnfcod <> 'AJ' and nfopnfcod = opnfcod and nfempparcod = :0")
                      .arg(QLatin1String(dmatuentr::kPendenciaLote));
    if (filtro.fornecedor > 0) {
        // This filter is appended inside the inner join's condition on opnf, which limits the rows
        // the same way a where clause would.
        sql += QStringLiteral(" and nfparcod = :%1").arg(valores.size());
        valores << filtro.fornecedor;
    }
    sql += QStringLiteral(" left join nfe on nfenfcod = nfcod where nfnum > 0 ");
    if (!filtro.qualquerData) {
        // By the recording day: the last day counts whole.
        sql += QStringLiteral("and (cast(nfcadhorario as date) between :%1 and :%2) ")
                   .arg(valores.size())
                   .arg(valores.size() + 1);
        // The dates are sent as ISO text, in the order the placeholders were numbered.
        valores << filtro.de.toString(Qt::ISODate) << filtro.ate.toString(Qt::ISODate);
    }
    // Only notes in the requested status are listed: SA when updated, NA when not.
    sql += filtro.atualizadas ? QStringLiteral("and nfsta = 'SA' ") : QStringLiteral("and nfsta = 'NA' ");
    sql += QStringLiteral("order by nfparcod,nfcod desc");
    // The items are closed before the list reopens, so they never show a note from the earlier
    // list.
    QNFI.Close();
    kv::AbreComValores(QueryFornNF, sql, valores);
    // The display formats are set after opening, because the fields exist only once the query is
    // open.
    QueryFornNF.FieldByName(QStringLiteral("nfvl"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryFornNF.FieldByName(QStringLiteral("nfdtemi"))->SetDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The items are opened directly here for the note the list now stands on.
    AbreItens();
}

void TDMAtuEntr::AbreItens()
{
    QNFI.Close();
    // With no open list or an empty one, the items stay closed.
    if (!QueryFornNF.Active() || QueryFornNF.IsEmpty())
        return;
    // The note key binds the items query's only parameter, :0.
    QNFI.Params[0].SetAsInteger(QueryFornNF.FieldByName(QStringLiteral("nfcod"))->AsInteger());
    QNFI.Open();
}

void TDMAtuEntr::Fecha()
{
    QNFI.Close();
    QueryFornNF.Close();
}
