/*
 * Reads a TQuery row's fields by name as text, decimal or integer. Also builds the subquery that
 * gives the UF of each partner for the fiscal files to join on.
 */
#include "fiscal/files/ConsultaFiscal.h"

#include "platform/db/TQuery.h"

namespace kv::fiscal {

QString Txt(TQuery &q, const char *campo)
{
    return q.FieldByName(QLatin1String(campo))->AsString();
}

kv::Decimal Dec(TQuery &q, const char *campo)
{
    return q.FieldByName(QLatin1String(campo))->AsDecimal();
}

int Int(TQuery &q, const char *campo)
{
    return q.FieldByName(QLatin1String(campo))->AsInteger();
}

QString SubconsultaUfParceiro(const QString &coluna)
{
    // The first branch covers customers through climuncodent. The second covers partners absent
    // from cli, found by the except, through parmuncod. A union takes its column names from its
    // first select, so only that branch names the UF column as `coluna`.
    return QStringLiteral("(select munufsigla as %1,cliparcod from mun join cli on climuncodent=muncod "
                          "union (select munufsigla,p.parcod from mun join par as p on p.parmuncod=muncod "
                          "join (select parcod from par except select cliparcod from cli) as p2 "
                          "on p.parcod=p2.parcod))")
        .arg(coluna);
}

} // namespace kv::fiscal
