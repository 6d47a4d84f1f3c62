/*
 * Builds an insert whose marks follow the column order: columns a and b in table t give "insert
 * into t (a,b) values (:0,:1)", bound positionally.
 */
#include "invoicing/records/InsereLinha.h"

#include "core/SqlHelpers.h"

namespace kv {

void InsereLinha(const char *tabela, const QStringList &colunas, const QVariantList &valores)
{
    QStringList marcas;
    for (int i = 0; i < colunas.size(); ++i)
        marcas << QLatin1Char(':') + QString::number(i);
    ExecutaSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                   .arg(QLatin1String(tabela), colunas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
               valores);
}

} // namespace kv
