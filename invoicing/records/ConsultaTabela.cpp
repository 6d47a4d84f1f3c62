/*
 * Configures a register's query and its data source in one call, so each data module's constructor
 * builds its cached query the same way before opening it with real values for its parameters.
 */
#include "invoicing/records/ConsultaTabela.h"

#include "core/Sessao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

namespace kv {

void PreparaConsultaTabela(TQuery &query, TDataSource &fonte, const char *nome, const QString &sql,
                           const QString &tabela, const QString &chaves)
{
    query.SetName(QString::fromLatin1(nome));
    query.SetDatabase(vuzov);
    query.SQL.SetText(sql);
    for (int i = 0; i < query.Params.Count(); ++i)
        query.Params[i].SetAsInteger(0);
    query.SetCachedUpdates(true);
    query.SetTableName(tabela);
    query.SetKeyFieldNames(chaves);
    fonte.SetDataSet(&query);
    fonte.AutoEdit = false;
}

} // namespace kv
