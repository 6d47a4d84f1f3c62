/*
 * Builds the shared column list of the customer statement and tells whether the server can compute
 * interest. Callers ask JurosDisponiveis first and pass its answer to ColunasExtratoCliente, so
 * the statement names f_calc_juros only when the server has it and selects null otherwise.
 */
#include "sales/counter_order/ExtratoCliente.h"

#include "core/SqlHelpers.h"

namespace kv {

bool JurosDisponiveis()
{
    // to_regprocedure yields null for a signature the server does not know, so a server without
    // the function answers false instead of raising an error.
    return RetornaValor(QStringLiteral("select to_regprocedure('f_calc_juros(integer,date,numeric,text)') is not null"))
        .toBool();
}

QString ColunasExtratoCliente(bool comJuros)
{
    const QString juros = comJuros ? QStringLiteral(R"(f_calc_juros(docempparcod,docdvenc,docv,'J') as juros,
  f_calc_juros(docempparcod,docdvenc,docv,'M') as montante,)")
                                   : QStringLiteral(R"(cast(null as numeric) as juros,
  cast(null as numeric) as montante,)");
    // The subqueries compare against doc.docdevparcod, so the caller's from clause must name the
    // document table doc; the text ends without a comma, ready for the caller's from.
    return QStringLiteral(R"(clidpcomp, cliducomp,
  (select max(nfvl) from nf join opnf on opnfcod = nfopnfcod
    where nfparcod = docdevparcod and opnftopnfcod = 'VE' and nfsta <> 'EX') as maior_compra,
  (select max(cast(d2.docdpag as date) - d2.docdvenco) from doc d2
    where d2.docdevparcod = doc.docdevparcod and d2.docsta <> 'EX') as maior_atraso,
  (select sum(d3.docv) from doc d3
    where d3.docdevparcod = doc.docdevparcod and d3.docdpag is null and d3.docdvenc <= current_date
      and d3.docsta <> 'EX') as vencido,
  clibloq, cast(clibloqobs as varchar(254)) as clibloqobs,
  docdvenc, cast(docdlan as date) as docdlan, docsta, tctdoc, docv,
  case when current_date - docdvenc > 0 then current_date - docdvenc else 0 end as atraso,
  )") + juros + QStringLiteral(R"(
  docbancod, docag, doccc, docavalistaparcod)");
}

} // namespace kv
