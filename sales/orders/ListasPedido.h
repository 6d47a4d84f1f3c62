#pragma once
// What the order lists of the authorisation and consultation screens share:
// the partner lookups by role, the read-only lists with their grids, and
// money shown as money.

#include "core/TCriadorSQL.h"
#include "platform/ui/Controls.h"

class QWidget;
class TDBGrid;
class TDataSource;
class TQuery;

namespace kv {

// The partners of a role table (`tabela` joined to `par` by its key column
// `chave`): by code, and by name for the search.
TProvedorSQL ProvedorPapel(const char *tabela, const char *chave);
// A query on the application's database behind a data source that never
// starts an edit.
void PreparaLista(TQuery &consulta, TDataSource &fonte, const char *nome);
// A read-only grid of the data source, aligned; a height above 0 is kept.
TDBGrid *GradeLista(QWidget *pai, const char *nome, TDataSource &fonte, TAlign alinhamento, int altura);
// Every decimal field shown "#,##0.00".
void FormataValores(TQuery &consulta);

} // namespace kv
