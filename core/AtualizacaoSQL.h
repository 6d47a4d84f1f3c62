#pragma once
// Two small helpers of the data modules that write through cached updates:
// a new record's key drawn from a sequence, and the insert, modify and
// delete statements of an update object over a table's columns.

#include <QString>
#include <QStringList>

class TDataSet;
class TUpdateSQL;

namespace kv {

// While inserting, a key still 0 (or NULL) takes the statement's value.
void ChaveDaSequencia(TDataSet *dataSet, const QString &campo, const QString &sqlSequencia);
// The insert, modify and delete statements of an update object over the
// table's columns, the modify and delete finding the row by the old key.
// The columns of `soNaInclusao` are written by the insert only: figures
// other writers keep (stock, costs, last entry) that a register's change
// must never put back as it loaded them.
void DefineAtualizacao(TUpdateSQL &us, const QString &tabela, const QStringList &colunas,
                       const QStringList &chaves, const QStringList &soNaInclusao = {});

} // namespace kv
