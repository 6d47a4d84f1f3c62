#pragma once
// Order routines that the price screens use as well: the available-stock
// expressions pasted into stock listings, and the mark that makes the price
// tables be rebuilt.

#include "platform/db/Decimal.h"

#include <QString>
#include <QVariant>

// The stock available for sale, in packagings, as an SQL expression over
// `est` and `uve` (ends with a blank, as callers paste it in).
QString ExpressaoEstoqueDisponivel();
// The same in stock units, for queries over `est` alone.
QString ExpressaoEstoqueDisponivelUnidades();
// Stock units available without subtracting the pending quantity.
QString ExpressaoEstoqueDisponivelSemPendente();
// Marks every configuration row for the price recalculation.
void MarcaRefazerConfiguracao();
// One column of a company's configuration row, as trimmed text ("" without
// a row). The column is a name written in the code, never typed text.
QString TextoConfiguracao(const char *coluna, int empresa);

namespace kv {

// A numeric value as the database helpers return it (0 when empty).
Decimal ValorDecimal(const QVariant &valor);

}  // namespace kv
