/*
 * Returns the SQL condition on opnf that marks an invoice as a sale.
 */
#include "reports/DocumentosRelatorio.h"

namespace kv {

QString CondicaoVenda()
{
    return QStringLiteral("opnfnat = 'S' and opnftopnfcod in ('VE','VI','VV')");
}

} // namespace kv
