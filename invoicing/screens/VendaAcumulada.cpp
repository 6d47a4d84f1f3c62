/*
 * Builds the per-day accumulated sales statement for one company and period. The statement text is
 * fixed, with markers for the period and the company. SqlVendaAcumulada replaces each marker from
 * left to right with numbered placeholders and appends the matching values to the parameter list,
 * so position i in the list binds placeholder :i. The ends of the period are passed as text for
 * the first and last second of their days and are cast to timestamps inside the statement.
 */
#include "invoicing/screens/VendaAcumulada.h"

#include <QRegularExpression>

namespace {

// "@P" marks the period (start, end) and "@E" the company, in the order the
// statement reads them. Each figure is summed per day on its own and the
// days of all of them are listed once, in order: joined on the day of the
// sales alone, a day without sales gave one row for each kind of figure it
// had.
const char *const kVendaAcumulada = R"(with vendas as (
select vendas.nfdemi as dia, sum(round(nfivt,2)) as faturado,
sum(round(nficre*nfiqtde*nfipuvemult,2)) as custo,
sum(round(nfivt-nficre*nfiqtde*nfipuvemult,2)) as lucro
from nf vendas join opnf on vendas.nfopnfcod=opnfcod and opnftopnfcod='VE' and opnfsta<>'C'
and vendas.nfsta<>'EX' and vendas.nfdemi between @P and nfempparcod =@E
join nfi on nfinfparcod=nfparcod and nfinfnum=nfnum and nfinfserie=nfserie and nfinfempparcod=nfempparcod
group by vendas.nfdemi),
vendido as (select cast(pvdlanc as date) as dia,
sum(round(pviqtde*pvivvate,2))-sum(round(pviqtdeate*pvivvate,2)) as corte,
sum(round(pviqtdeate*pvivvate,2)) as atendido
from pv
join opnf on pvopnfcod=opnfcod and opnftopnfcod='VE' and opnfsta<>'C' and
pvsta in ('AA','MP','MT','FN','FT') and cast(pvdlanc as date) between @P and pvempparcod =@E
join pvi on pvipvempparcod=pvempparcod and pvipvcod=pvcod
group by cast(pvdlanc as date)),
nao_faturado as (select cast(pvdlanc as date) as dia,
sum(round(pviqtdeate*pvivvate,2)) as nao_faturado
from pv
join opnf on pvopnfcod=opnfcod and opnftopnfcod='VE' and opnfsta<>'C' and
pvsta in ('AA','MP','MT') and cast(pvdlanc as date) between @P and pvempparcod =@E
join pvi on pvipvempparcod=pvempparcod and pvipvcod=pvcod
group by cast(pvdlanc as date)),
bonificado as (select nfdemi as dia,sum(round(nfivt,2)) as bonificado
from nf
join opnf on nfopnfcod=opnfcod and opnftopnfcod='BO' and opnfsta<>'C' and opnfnat='S' and
nfsta<>'EX' and nfdemi between @P and nfempparcod =@E
join nfi on nfinfempparcod=nfempparcod and nfinfparcod=nfparcod and nfinfnum=nfnum and nfinfserie=nfserie
group by nfdemi),
cancelado as (select nfdemi as dia,sum(round(nfivt,2)) as cancelado
from nf
join opnf on nfopnfcod=opnfcod and opnftopnfcod='VE' and opnfsta<>'C' and
nfsta='EX' and nfdemi between @P and nfempparcod =@E
join nfi on nfinfparcod=nfparcod and nfinfnum=nfnum and nfinfserie=nfserie and nfinfempparcod=nfempparcod
group by nfdemi),
devolvido as (select nfdemi as dia,sum(round(nfivt,2)) as devolvido
from nf
join opnf on nfopnfcod=opnfcod and opnftopnfcod='DC' and opnfsta<>'C' and
nfsta<>'EX' and nfdemi between @P and nfempparcod =@E
join nfi on nfinfparcod=nfparcod and nfinfnum=nfnum and nfinfserie=nfserie and nfinfempparcod=nfempparcod
group by nfdemi),
dias as (select dia from vendas union select dia from vendido union select dia from nao_faturado
union select dia from bonificado union select dia from cancelado union select dia from devolvido)
select to_char(dias.dia,'dd/mm/yyyy') as demi, atendido, nao_faturado, coalesce(faturado, 0) as faturado, custo,
coalesce(lucro, 0) as lucro, bonificado,cancelado,devolvido,corte
from dias left join vendas using (dia) left join vendido using (dia) left join nao_faturado using (dia)
left join bonificado using (dia) left join cancelado using (dia) left join devolvido using (dia)
order by dias.dia )";

} // namespace

namespace kv {

SqlComParametros SqlVendaAcumulada(int empresa, const QDate &de, const QDate &ate)
{
    // The end is pushed to 23:59:59 so that the whole last day falls inside "between". For
    // example, equal de and ate cover that day from 00:00:00 to 23:59:59.
    const QString inicio = de.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    const QString fim = ate.toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
    SqlComParametros s;
    QString texto = QString::fromLatin1(kVendaAcumulada);
    // Compiled once and reused; it matches only the two marker forms @P and @E.
    static const QRegularExpression marca(QStringLiteral("@[PE]"));
    qsizetype de0 = 0;
    // Each search resumes after the last replacement, so inserted text is never scanned again and
    // the markers are numbered in reading order.
    for (auto m = marca.match(texto, de0); m.hasMatch(); m = marca.match(texto, de0)) {
        QString troca;
        // A period marker takes two placeholders and a company marker takes one. The six blocks
        // each read @P and then @E, so the first block gets :0 and :1 for the period and :2 for
        // the company, the second gets :3, :4 and :5, and so on up to :17, with 18 values in the
        // list.
        if (m.captured() == QLatin1String("@P")) {
            troca = QStringLiteral("cast(:%1 as timestamp) and cast(:%2 as timestamp)")
                        .arg(s.parametros.size())
                        .arg(s.parametros.size() + 1);
            s.parametros << inicio << fim;
        } else {
            // The trailing space keeps the placeholder apart from the token that follows the
            // marker in the text.
            troca = QStringLiteral(":%1 ").arg(s.parametros.size());
            s.parametros << empresa;
        }
        texto.replace(m.capturedStart(), m.capturedLength(), troca);
        // Resuming at the end of the inserted text accounts for the change in length: a
        // two-character marker becomes a longer text, so offsets taken before the replacement no
        // longer apply after it.
        de0 = m.capturedStart() + troca.size();
    }
    s.texto = texto;
    return s;
}

} // namespace kv
