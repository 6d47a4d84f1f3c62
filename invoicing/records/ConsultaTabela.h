#pragma once
// The cached query of a register of this folder.

#include <QString>

class TDataSource;
class TQuery;

namespace kv {

// The query on the statement (every parameter 0 until a record is asked
// for), with cached updates written to the table by its key fields (";"
// between them) and only the columns a row changed, and its data source
// without automatic editing.
void PreparaConsultaTabela(TQuery &query, TDataSource &fonte, const char *nome, const QString &sql,
                           const QString &tabela, const QString &chaves);

} // namespace kv
