#pragma once
// Field access and the set-up of a cached query with its update object,
// shared by the invoicing data modules (the run's and the manifest's).

#include "platform/db/Decimal.h"

#include <QString>
#include <QStringList>

class TDataSet;
class TDataSource;
class TField;
class TQuery;
class TUpdateSQL;

namespace tdmfaturamento {

TField *campo(const TDataSet *ds, const char *nome);
kv::Decimal dec(const TDataSet *ds, const char *nome);
void poeD(TDataSet *ds, const char *nome, const kv::Decimal &valor);
void soma(TDataSet *ds, const char *nome, const kv::Decimal &valor);
// A cached query on the statement, its data source, and an update object
// over the table's columns that finds the row by the key columns.
void prepara(TQuery &q, TUpdateSQL &us, TDataSource &ds, const char *nome, const QString &sql, const char *tabela,
             const QStringList &colunas, const QStringList &chaves);

} // namespace tdmfaturamento
