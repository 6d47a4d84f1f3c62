#pragma once
// One row written from column/value pairs, every value bound.

#include <QStringList>
#include <QVariantList>

namespace kv {

// Inserts into `tabela` the values of `valores` in the columns of `colunas`
// (one value per column, in order).
void InsereLinha(const char *tabela, const QStringList &colunas, const QVariantList &valores);

} // namespace kv
