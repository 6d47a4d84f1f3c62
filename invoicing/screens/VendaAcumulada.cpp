#include "invoicing/screens/VendaAcumulada.h"

#include <QRegularExpression>

namespace {

// "@P" marks the period (start, end) and "@E" the company, in the order the
// statement reads them.
const char *const kVendaAcumulada = R"(select to_char(coalesce(vendido.nfdemi,nao_faturado.nfdemi,vendas.nfdemi,
bonificado.nfdemi,cancelado.nfdemi, devolvido.nfdemi),'dd/mm/yyyy') as demi, atendido, nao_faturado,
case when sum(round(nfivt,2)) is null then 0 else sum(round(nfivt,2)) end as faturado,
sum(round(nficre*nfiqtde*nfipuvemult,2)) as custo,
case when sum(round(nfivt-nficre*nfiqtde*nfipuvemult,2)) is null then 0
else sum(round(nfivt-nficre*nfiqtde*nfipuvemult,2)) end as lucro, bonificado,cancelado,devolvido,corte
from nf vendas join opnf on vendas.nfopnfcod=opnfcod and opnftopnfcod='VE' and opnfsta<>'C'
and vendas.nfsta<>'EX' and vendas.nfdemi between @P and nfempparcod =@E
join nfi on nfinfparcod=nfparcod and nfinfnum=nfnum and nfinfserie=nfserie and nfinfempparcod=nfempparcod
full join (select cast(pvdlanc as date) as nfdemi,
sum(round(pviqtde*pvivvate,2))-sum(round(pviqtdeate*pvivvate,2)) as corte,
sum(round(pviqtdeate*pvivvate,2)) as atendido
from pv
join opnf on pvopnfcod=opnfcod and opnftopnfcod='VE' and opnfsta<>'C' and
pvsta in ('AA','MP','MT','FN','FT') and cast(pvdlanc as date) between @P and pvempparcod =@E
join pvi on pvipvempparcod=pvempparcod and pvipvcod=pvcod
group by cast(pvdlanc as date)) as vendido on vendido.nfdemi=vendas.nfdemi
full join (select cast(pvdlanc as date) as nfdemi,
sum(round(pviqtdeate*pvivvate,2)) as nao_faturado
from pv
join opnf on pvopnfcod=opnfcod and opnftopnfcod='VE' and opnfsta<>'C' and
pvsta in ('AA','MP','MT') and cast(pvdlanc as date) between @P and pvempparcod =@E
join pvi on pvipvempparcod=pvempparcod and pvipvcod=pvcod
group by cast(pvdlanc as date)) as nao_faturado on nao_faturado.nfdemi=vendas.nfdemi
full join (select nfdemi,sum(round(nfivt,2)) as bonificado
from nf
join opnf on nfopnfcod=opnfcod and opnftopnfcod='BO' and opnfsta<>'C' and opnfnat='S' and
nfsta<>'EX' and nfdemi between @P and nfempparcod =@E
join nfi on nfinfempparcod=nfempparcod and nfinfparcod=nfparcod and nfinfnum=nfnum and nfinfserie=nfserie
group by nfdemi) as bonificado on bonificado.nfdemi=vendas.nfdemi
full join (select nfdemi,sum(round(nfivt,2)) as cancelado
from nf
join opnf on nfopnfcod=opnfcod and opnftopnfcod='VE' and opnfsta<>'C' and
nfsta='EX' and nfdemi between @P and nfempparcod =@E
join nfi on nfinfparcod=nfparcod and nfinfnum=nfnum and nfinfserie=nfserie and nfinfempparcod=nfempparcod
group by nfdemi) as cancelado on cancelado.nfdemi=vendas.nfdemi
full join (select nfdemi,sum(round(nfivt,2)) as devolvido
from nf
join opnf on nfopnfcod=opnfcod and opnftopnfcod='DC' and opnfsta<>'C' and
nfsta<>'EX' and nfdemi between @P and nfempparcod =@E
join nfi on nfinfparcod=nfparcod and nfinfnum=nfnum and nfinfserie=nfserie and nfinfempparcod=nfempparcod
group by nfdemi) as devolvido on devolvido.nfdemi=vendas.nfdemi
group by demi,atendido,nao_faturado,bonificado,cancelado,devolvido,corte )";

} // namespace

namespace kv {

SqlComParametros SqlVendaAcumulada(int empresa, const QDate &de, const QDate &ate)
{
    const QString inicio = de.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    const QString fim = ate.toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
    SqlComParametros s;
    QString texto = QString::fromLatin1(kVendaAcumulada);
    static const QRegularExpression marca(QStringLiteral("@[PE]"));
    qsizetype de0 = 0;
    for (auto m = marca.match(texto, de0); m.hasMatch(); m = marca.match(texto, de0)) {
        QString troca;
        if (m.captured() == QLatin1String("@P")) {
            troca = QStringLiteral("cast(:%1 as timestamp) and cast(:%2 as timestamp)")
                        .arg(s.parametros.size())
                        .arg(s.parametros.size() + 1);
            s.parametros << inicio << fim;
        } else {
            troca = QStringLiteral(":%1 ").arg(s.parametros.size());
            s.parametros << empresa;
        }
        texto.replace(m.capturedStart(), m.capturedLength(), troca);
        de0 = m.capturedStart() + troca.size();
    }
    s.texto = texto;
    return s;
}

} // namespace kv
