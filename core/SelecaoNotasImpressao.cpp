/*
 * Builds the From/join/where tail of the SQL that lists invoices of a company for printing. The
 * company must be 1 to 9 digits and the nature 'S' or 'E', since both are spliced unquoted. The
 * condition texts are appended verbatim as SQL fragments. Only the loading status and the series
 * pass through aspas. CondicaoSerieImpressao yields one such fragment.
 */
#include "core/SelecaoNotasImpressao.h"

#include "platform/db/Exceptions.h"

#include <QRegularExpression>

namespace kv {

namespace {

QString aspas(const QString &texto)
{
    // Each quote is doubled inside the quotes: O'Neil gives 'O''Neil'.
    return u'\'' + QString(texto).replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

QString SelecaoNotasImpressao(const QString &empresa, const QString &condicao1, const QString &condicaoItem,
                              const QString &condicao2, const QString &condicao3, QChar natureza,
                              const QString &filtroImpressas, const QString &statusCarregamento)
{
    // The company enters as nfempparcod=<empresa> without quotes, so "12a" or an empty text raises
    // here.
    static const QRegularExpression digitos(QStringLiteral(R"(^\d{1,9}$)"));
    if (!digitos.match(empresa).hasMatch())
        throw Exception(QStringLiteral("Empresa inválida para a impressão de notas: \"%1\".").arg(empresa));
    if (natureza != u'S' && natureza != u'E')
        throw Exception(QStringLiteral("Natureza inválida para a impressão de notas: \"%1\".").arg(natureza));
    QString s = QStringLiteral("From opnf join nf on opnfnat='") + natureza + QStringLiteral("' and opnfcod=nfopnfcod");
    // The fragments go into the ON clause of the nf join in the order condicao2, condicao3,
    // condicao1, each after " and ".
    for (const QString &c : {condicao2, condicao3, condicao1})
        if (!c.isEmpty())
            s += QStringLiteral(" and ") + c;
    s += QStringLiteral(" and (nfsta <> 'EX') and nfempparcod=") + empresa;
    // The item join is added only when a condition is given. It ties nfi rows to the invoice by
    // number, series, partner and company.
    if (!condicaoItem.isEmpty())
        s += QStringLiteral(" join nfi on ") + condicaoItem
             + QStringLiteral(" and nfinfnum = nfnum and nfinfserie = nfserie and nfinfparcod = nfparcod and "
                              "nfinfempparcod = nfempparcod");
    s += QStringLiteral(" join eol on eolopnfcod = nfopnfcod and eolempparcod = nfempparcod");
    // Keeps only invoices whose loading has no cars row with this status.
    if (!statusCarregamento.isEmpty())
        s += QStringLiteral(" where ((Select count (carscarsta) from cars where carscarcod = nfpvcarcod and "
                            "carscarempparcod = nfempparcod and (carscarsta = ")
             + aspas(statusCarregamento) + QStringLiteral(")) = 0)");
    if (!filtroImpressas.isEmpty()) {
        // The clause opens the WHERE only when the status filter did not. "N" keeps invoices with
        // no 'IM' row in nfs; any other non-empty value keeps those with at least one.
        s += statusCarregamento.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ");
        s += QStringLiteral("((Select Count(nfsnfsta) from nfs where nfsnfempparcod = nfempparcod and nfsnfnum = nfnum "
                            "and nfsnfserie = nfserie and nfsnfparcod = nfparcod and nfsnfsta = 'IM')");
        s += filtroImpressas == QLatin1String("N") ? QStringLiteral("=0)") : QStringLiteral(">0)");
    }
    return s;
}

QString CondicaoSerieImpressao(const QString &serie)
{
    // Serie "1" gives nfserie = '1', ready to pass as one of the condition texts.
    return QStringLiteral("nfserie = ") + aspas(serie);
}

} // namespace kv
