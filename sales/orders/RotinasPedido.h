#pragma once
// Order routines that the price screens use as well: the available-stock
// expression pasted into stock listings, and the mark that makes the price
// tables be rebuilt.

#include <QString>

// The stock available for sale, in packagings, as an SQL expression over
// `est` and `uve` (ends with a blank, as callers paste it in).
QString ExpressaoEstoqueDisponivel();
// Marks every configuration row for the price recalculation.
void MarcaRefazerConfiguracao();
