/*
 * Builds the pricing screen's selection in one TrechoSql, which carries the statement text and its
 * parameter values together. The text goes in a fixed order: the column list with its inner joins,
 * the customer restriction, the outer joins ending in `where procod > 0`, then the product, state
 * and book filters added as `and` clauses. The result is wrapped as a derived table so the price
 * conditions can test the computed filtro_ measures by their aliases, which the inner select's own
 * where clause cannot see.
 */
#include "sales/pricing/SelecaoPrecificacao.h"

#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/CondicoesPreco.h"
#include "sales/pricing/FiltrosPreco.h"
#include "sales/pricing/TFrameFormPrecoFiltros.h"


namespace selecaoprecificacao {

// The inner select: every column the screen shows or the save writes, the
// NULLs of the percentages read as 0.
const char *const Colunas = R"(select distinct
 case when precodisp = 'S' then 'X' else '' end as chk,
 procod, proref, prodes, proncm, uvecodbar, uvedes, uveun, famcod, famdes, estqtde,
 lpcod, lpdes, lpuf, coalesce(lplpcod, 0) as lplpcod, coalesce(lppercfrete, 0) as lppercfrete, lpempparcod,
 case when gtcod > 0 then 'S' else 'N' end as tem_trib,
 coalesce(gtaliqefet, 0) as gtaliqefet, coalesce(gtperccredicmsbenef, 0) as gtperccredicmsbenef,
 coalesce(cstpiscofins_aliq_pis, 0) as cstpiscofins_aliq_pis,
 coalesce(cstpiscofins_aliq_cofins, 0) as cstpiscofins_aliq_cofins,
 coalesce(gtibsaliqmun, 0) as gtibsaliqmun, coalesce(gtibspercredmun, 0) as gtibspercredmun,
 coalesce(gtibsaliquf, 0) as gtibsaliquf, coalesce(gtibspercreduf, 0) as gtibspercreduf,
 coalesce(gtcbsaliq, 0) as gtcbsaliq, coalesce(gtcbspercred, 0) as gtcbspercred,
 coalesce(emppercdespfixa, 0) as emppercdespfixa, coalesce(emppercirpj, 0) as emppercirpj,
 coalesce(empperccsll, 0) as empperccsll,
 estdtultentr, estnfultentr, estserieultentr, estforparcodultentr,
 coalesce(estvlnfultentr, 0) as estvlnfultentr, coalesce(estvlfreteultentr, 0) as estvlfreteultentr,
 coalesce(estvlipiultentr, 0) as estvlipiultentr, coalesce(estvlstultentr, 0) as estvlstultentr,
 coalesce(estvloutrosultentr, 0) as estvloutrosultentr,
 coalesce(estvloutrosdespfornultentr, 0) as estvloutrosdespfornultentr,
 coalesce(estvldescultentr, 0) as estvldescultentr, coalesce(estcustocompra, 0) as estcustocompra,
 coalesce(estvlcredicmsultentr, 0) as estvlcredicmsultentr,
 coalesce(estperccredicmsultentr, 0) as estperccredicmsultentr,
 coalesce(estvlcredpiscofinsultentr, 0) as estvlcredpiscofinsultentr,
 coalesce(estperccredpiscofinsultentr, 0) as estperccredpiscofinsultentr,
 estaprovcredicms, coalesce(estcustoreal, 0) as estcustoreal, estempparcod,
 case when coalesce(estcustoreal, 0) = 0 then 'N' else 'S' end as temcusto,
 precoprocod, coalesce(precoperccom, 0) as precoperccom, coalesce(precoperccomercial, 0) as precoperccomercial,
 coalesce(precopercoutrasdespvenda, 0) as precopercoutrasdespvenda,
 coalesce(precopercdespfixa, emppercdespfixa, 0) as precopercdespfixa,
 coalesce(precopercncontr, 0) as precopercncontr, coalesce(precomargideal, 0) as precomargideal,
 coalesce(precomarkupideal, 0) as precomarkupideal, coalesce(precovlvendafuturo, 0) as precovlvendafuturo,
 coalesce(precovlvendaatual, 0) as precovlvendaatual, coalesce(precodesc, 0) as precodesc,
 coalesce(precoaum, 0) as precoaum, precoalthorario, precocadhorario,
 case when coalesce(lplpcod, 0) > 0 then 1 else 0 end as ordem,
 'S'::varchar(1) as atualizado,
 case when f2.fpefretetipovalor = 'P' then 'S' else 'N' end as chkGravaPercFrete,
 case when f2.fpeipitipovalor = 'P' then 'S' else 'N' end as chkGravaPercIPI,
 case when f2.fpesttipovalor = 'P' then 'S' else 'N' end as chkGravaPercST,
 case when f2.fpeoutrasdesptipovalor = 'P' then 'S' else 'N' end as chkGravaPercOutrasDesp,
 case when f2.fpeoutrasdespforntipovalor = 'P' then 'S' else 'N' end as chkGravaPercOutrasDespForn,
 localtimestamp(0) as precoanthorario,
 coalesce(precovlvendaatual, 0) as precoantvlvenda,
 coalesce(round(coalesce(estcustoreal, 0)
   / nullif(1 - (d.deducoes + coalesce(precomargideal, 0)) / 100, 0), 4), 0) as filtro_vlvendaIdeal,
 case when precovlvendafuturo > 0
   then 100 - (coalesce(estcustoreal, 0) / precovlvendafuturo * 100 + d.deducoes) else 0 end as filtro_margfuturo,
 case when precovlvendaatual > 0
   then 100 - (coalesce(estcustoreal, 0) / precovlvendaatual * 100 + d.deducoes) else 0 end as filtro_margatual
from pro
 join uve on uveprocod = procod and uvetipo = 'P'
 join est on estprocod = procod and estforalinha <> 'S'
 join lp on estempparcod = lpempparcod
 join emp on empparcod = lpempparcod
 join par pe on pe.parcod = empparcod
 join mun me on me.muncod = pe.parmuncod
 join regtrib on regtribcod = empregtribcod
 join cstpiscofins on cstpiscofins_cod = estcstpiscofinscod and cstpiscofins_regtribcod = regtribcod
)";

// What follows the customer filter: the cost types of the last entry's
// supplier, the book's stored prices and the tax group of the book's state,
// the product's own rule winning over the NCM's.
const char *const Juncoes = R"(
 left join fpe f2 on f2.fpeempparcod = estempparcod and f2.fpeprocod = procod
   and f2.fpeforparcod = estforparcodultentr
 left join preco on precoprocod = procod and precolpcod = lpcod
 left join tribpro on tribproprocod = procod and tribproregtribcod = regtribcod
   and tribprouforig = me.munufsigla and tribproufdest = lpuf
 left join trib on tribncm = proncm and tribregtribcod = regtribcod
   and tribuforig = me.munufsigla and tribufdest = lpuf
 left join gt on gtcod = coalesce(tribprogtcod, tribgtcod)
 left join fam on famcod = profamcod
 cross join lateral (select coalesce(precoperccom, 0) + coalesce(lppercfrete, 0) + coalesce(gtaliqefet, 0)
   + coalesce(cstpiscofins_aliq_pis, 0) + coalesce(cstpiscofins_aliq_cofins, 0)
   + coalesce(emppercdespfixa, 0) as deducoes) d
where procod > 0)";

} // namespace selecaoprecificacao

namespace kv {

void MontaSelecaoPrecificacao(TQuery &q, const TFrameFormPrecoFiltros &f, bool apenasMarcados)
{
    using namespace selecaoprecificacao;
    TrechoSql m;
    // Colunas ends inside the from clause, after its last inner join, so the next text continues
    // the joins.
    m << QString::fromUtf8(Colunas);

    // Customer filter: only the books the representative's or the group's
    // active customers use.
    m << RestricaoClientes(f) << QString::fromUtf8(Juncoes);
    // FiltrosProduto gets the supplier column through the alias f2 that Juncoes defines, so it
    // must come after that text. The extra text passed when apenasMarcados is set keeps only rows
    // whose precodisp is 'S', so books with no preco row drop out too.
    m << FiltrosProduto(f, QStringLiteral("f2.fpeforparcod"),
                        apenasMarcados ? QStringLiteral(" and precodisp = 'S' ") : QString());
    // The state is compared trimmed and sent as a parameter; an empty field adds no condition.
    if (!f.EditUFSigla->Text().trimmed().isEmpty())
        m.com(QStringLiteral(" and lpuf = :uf"), f.EditUFSigla->Text().trimmed());
    // The codes CodigosDoCampo takes from the book code and description fields are joined by
    // ListaInteiros into one text, which the server casts to an integer array.
    if (!f.EditLPCod->Text().trimmed().isEmpty())
        m.com(QStringLiteral(" and lpcod = any(cast(:lp as integer[]))"),
              ListaInteiros(CodigosDoCampo(f.EditLPCod->Text(), f.EditLPDes->Text())));

    // Wrapping turns the measures into columns of t. Example: cost 60, deductions 20 and ideal
    // margin 20 give filtro_vlvendaIdeal = 60 / (1 − 40 / 100) = 100, and a current price of 100
    // with the same figures gives filtro_margatual = 100 − (60 + 20) = 20. The `where 1 = 1` lets
    // CondicoesPreco append its conditions as `and` clauses.
    m.texto = QStringLiteral("select * from (") + m.texto + QStringLiteral(" order by prodes, ordem, lpdes) t where 1 = 1");
    m << CondicoesPreco(f);
    // The outer order is repeated because the inner order by does not fix the order of the outer
    // result.
    m << QStringLiteral(" order by prodes, ordem, lpdes");
    m.Aplica(q);
}

} // namespace kv
