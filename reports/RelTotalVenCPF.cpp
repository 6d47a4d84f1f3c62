/*
 * Reads four sales totals for one company and draws them on one page, with each consumer figure
 * shown as a percentage of its overall figure. LeTotaisVendaCPF sums invoices dated in the period
 * and open orders of any date, each both overall and for buyers whose document has at most 11
 * characters. DesenhaTotalVendaCPF prints those pairs and their sums as a forecast.
 */
#include "reports/RelTotalVenCPF.h"

#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "logistics/maps/DesenhoRave.h"
#include "platform/report/CanvasRave.h"
#include "reports/DesenhoRelatorio.h"

namespace kv {

namespace totalvencpf {

// The drawing's page limit and the left and right ends of its rules, in the canvas's units.
constexpr double kLimiteTotal = 22.0;
constexpr double kRegua1 = 0.3, kRegua2 = 28.0;

Decimal soma(const QString &sql)
{
    Decimal d;
    // Any result that fromVariant cannot read gives a zero Decimal.
    return Decimal::fromVariant(RetornaValor(sql), &d) ? d : Decimal();
}

} // namespace totalvencpf

TotaisVendaCPF LeTotaisVendaCPF(const QDate &inicio, const QDate &fim, int empresa)
{
    using totalvencpf::soma;
    // The pickers hold dates only: the moment is their midnight.
    const QString de = QDateTime(inicio, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString ate = QDateTime(fim, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString emp = QString::number(empresa);
    TotaisVendaCPF t;
    t.faturado = soma(QStringLiteral("select sum(nfvc)  from nf join opnf on opnfesp='NF' and opnftopnfcod='VE' and "
                                     "(opnfsta in ('GC','C')) and opnfcod=nfopnfcod and (Cast(nfdlan as date) "
                                     "between '")
                      + de + QStringLiteral("' and '") + ate + QStringLiteral("') and ")
                      + QStringLiteral("nfempparcod=") + emp + QStringLiteral(" and nfsta<>'EX' "));
    // The same invoices as the overall total, kept only when the buyer's document has at most 11
    // characters.
    t.faturadoCPF = soma(QStringLiteral("select sum(nfvc) from nf join opnf on opnfesp='NF' and opnftopnfcod='VE' and "
                                        "(opnfsta in ('GC','C')) and opnfcod=nfopnfcod and (Cast(nfdlan as date) "
                                        "between '")
                         + de + QStringLiteral("' and '") + ate + QStringLiteral("') and ")
                         + QStringLiteral("nfempparcod=") + emp + QStringLiteral(" and ")
                         + QStringLiteral("nfsta<>'EX' ")
                         + QStringLiteral("join par on nfparcod=parcod and Length(parcnpjcpf)<=11"));
    // Open orders in the listed statuses, with no date filter: the period does not apply to them.
    t.pedidos = soma(QStringLiteral("select sum(pvvtate) from pv join opnf on opnfesp='NF' and opnftopnfcod='VE' and "
                                    "(opnfsta in ('GC','C')) and opnfcod=pvopnfcod and pvsta in ('AA','MT','FN','MP') "
                                    "and pvempparcod=")
                     + emp);
    // Unlike the overall total (sales operations only), the consumers'
    // orders take every outgoing operation but adjustments.
    t.pedidosCPF = soma(QStringLiteral("select sum(pvvtate) from pv join opnf on opnfesp='NF' and opnfnat='S' and "
                                       "(opnfsta in ('GC','C')) and opnftopnfcod<>'AJ' and opnfcod=pvopnfcod and "
                                       "pvsta in ('AA','MT','FN','MP') and pvempparcod=")
                        + emp + QStringLiteral("  ")
                        + QStringLiteral("join par on pvcliparcod= parcod and Length(parcnpjcpf)<=11"));
    return t;
}

QString PercentualRave(const Decimal &parte, const Decimal &total)
{
    // A zero total gives 0; a part of 250 in a total of 1000 gives 25 before it is formatted.
    const Decimal p = total.isZero() ? Decimal() : parte.multiply(Decimal(100)).divide(total);
    return p.format(u"#,##0.00") + QStringLiteral(" %");
}

void DesenhaTotalVendaCPF(CanvasRave &canvas, const TotaisVendaCPF &totais, const QDate &inicio, const QDate &fim,
                          const QString &dataCidade)
{
    using namespace totalvencpf;
    DesenhoRave d(canvas, kLimiteTotal, kRegua1, kRegua2, 8);
    // Labels are bold and anchored at 0.3; values end at 15.0 and percentages end at 20.0.
    const auto esquerda = [&](const QString &t, bool avanca = false) {
        EscreveRave(d, 0.3, t, u'e', true, 10, avanca);
    };
    const auto valor = [&](const Decimal &v, bool avanca = true) {
        // Values move down a line by default. On the consumer lines they do not, so the percentage
        // stays on the same line and moves down itself.
        EscreveRave(d, 15.0, Alinha(v.format(u"#,##0.00"), 40, QStringLiteral("d"), false), u'd', false, 10, avanca);
    };
    const auto percentual = [&](const Decimal &parte, const Decimal &total) {
        EscreveRave(d, 20.0, PercentualRave(parte, total), u'd', false, 10, true);
    };
    // The header is stored on the drawing before its first use and is called again here for page
    // 1.
    d.Cabecalho = [&] {
        d.Y = 0.3;
        d.TracaLinha();
        esquerda(Alinha(QStringLiteral("Relatório Total de Vendas para CPF"), 32, QStringLiteral("e"), false));
        // The date and city end at 28.2, and the page number below them ends at 28.0, padded to
        // four digits: page 3 prints "Pagina: 0003".
        EscreveRave(d, 28.2, Alinha(dataCidade, 40, QStringLiteral("e"), false), u'd', false, 10, true);
        EscreveRave(d, 28.0,
                    Alinha(QStringLiteral("Pagina: ") + QStringLiteral("%1").arg(d.Pagina, 4, 10, QLatin1Char('0')), 15,
                           QStringLiteral("e"), false),
                    u'd', false, 10, true);
        d.PulaLinha();
        ReguaDupla(d, kRegua1, kRegua2);
    };
    d.Pagina = 1;
    d.Cabecalho();
    esquerda(Alinha(QStringLiteral("Periodo: ") + inicio.toString(QStringLiteral("dd/MM/yyyy"))
                        + QStringLiteral(" até ") + fim.toString(QStringLiteral("dd/MM/yyyy")),
                    50, QStringLiteral("e"), false),
             true);
    d.PulaLinha();
    esquerda(QStringLiteral("Total de Notas Fiscais Faturadas: "));
    valor(totais.faturado);
    esquerda(QStringLiteral("Total de Notas Fiscais Faturadas para CPF: "));
    valor(totais.faturadoCPF, false);
    percentual(totais.faturadoCPF, totais.faturado);
    d.PulaLinha();
    d.PulaLinha();
    esquerda(QStringLiteral("Total de Pedidos Aprovados até o momento: "));
    valor(totais.pedidos);
    esquerda(QStringLiteral("Total de Pedidos Aprovados até o momento para CPF: "));
    valor(totais.pedidosCPF, false);
    percentual(totais.pedidosCPF, totais.pedidos);
    d.PulaLinha();
    d.PulaLinha();
    // The forecast is invoiced plus open orders: for example, 1000 invoiced and 500 in orders give
    // 1500, and the consumer share is taken of that sum.
    const Decimal previsao = totais.faturado + totais.pedidos;
    const Decimal previsaoCPF = totais.faturadoCPF + totais.pedidosCPF;
    esquerda(QStringLiteral("Previsão de Faturamento até o momento : "));
    valor(previsao);
    esquerda(QStringLiteral("Previsão de Faturamento até o momento para CPF: "));
    valor(previsaoCPF, false);
    percentual(previsaoCPF, previsao);
    ReguaDupla(d, kRegua1, kRegua2);
}

} // namespace kv
