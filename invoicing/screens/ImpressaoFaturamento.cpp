/*
 * Reads whether the company checks loadings at the gate to pick the status that marks a loading
 * settled. It then lists the loadings invoiced in a period that lack a given status, and writes
 * such a list as the text condition the delivery-list layouts take.
 */
#include "invoicing/screens/ImpressaoFaturamento.h"

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QStringList>
#include <QVariantList>

namespace kv {

QString StatusCarregamentoImpressao(int empresa)
{
    // Only a trimmed 'S' selects 'AT'. A missing configuration row or a null value reads as empty
    // and gives 'EF'.
    return RetornaValor(QStringLiteral("select confportaria from conf where confempparcod = :0"), empresa)
                       .toString()
                       .trimmed()
                   == QLatin1String("S")
               ? QStringLiteral("AT")
               : QStringLiteral("EF");
}

QList<int> CarregamentosFaturados(int empresa, const QDate &de, const QDate &ate, const QString &status)
{
    // The period is bound as dates, whatever the server's date style.
    QList<int> carregamentos;
    // A loading qualifies when at least one 'FT' history row falls inside the period, by date only
    // and with both ends included, and no history row carries the given status. The dates are
    // bound as ISO text and cast on the server.
    for (auto q = AbreConsulta(
             QStringLiteral("select carcod from car where carempparcod = :0 and carsta <> 'EX' and ((select "
                            "count(carscarsta) from cars where carscarcod = carcod and carscarempparcod = carempparcod "
                            "and cast(carsdhi as date) between cast(:1 as date) and cast(:2 as date) and (carscarsta "
                            "= 'FT')) > 0) and ((select count(carscarsta) from cars where carscarcod = carcod and "
                            "carscarempparcod = carempparcod and (carscarsta = :3)) = 0) order by carcod"),
             QVariantList{empresa, de.toString(Qt::ISODate), ate.toString(Qt::ISODate), status});
         !q->Eof(); q->Next())
        carregamentos << q->Fields()[0]->AsInteger();
    return carregamentos;
}

QString FiltroCarregamentosRomaneio(const QList<int> &carregamentos)
{
    // An empty list still writes a non-empty "in (...)", so the condition keeps a valid form.
    if (carregamentos.isEmpty())
        return QStringLiteral("nfpvcarcod in ('') and ");
    QStringList codigos;
    for (const int c : carregamentos)
        codigos << QString::number(c);
    // The codes are integers and are written inline: {4, 9} gives "nfpvcarcod in (4,9) and ".
    return QStringLiteral("nfpvcarcod in (") + codigos.join(QLatin1Char(',')) + QStringLiteral(") and ");
}

} // namespace kv
