#pragma once
// Spending an allowance contract: a use of the contract, and for a money
// allowance the discounts written into the supplier's open payables.

#include "platform/db/Decimal.h"

#include <QString>

#include <vector>

namespace kv {

// The kind of use stored for the screen's choice (0 money, 1 goods, 2
// prize; anything else: none chosen, an empty kind).
QString TipoUsoVerba(int escolha);

struct DescontoVerba {
    int documento;
    Decimal desconto;
};

// What the contract still has to spend: its total less its uses in effect.
Decimal SaldoVerba(int contrato);

// Records a use of the contract by the current user in one transaction:
// the use row and, for a discount use ("Desconto"), each marked document's
// row, its discount, the time and its observation followed by the
// contract's note, then the value used. The marked documents are locked
// first (by code), then every contract the save touches (by code), and all
// is read again under the locks: a document no longer open (settled,
// cancelled, of another supplier or company), a discount below 0 or above
// the document's value, or a total above the balance (also when another
// workstation spent it meanwhile) is refused with its message and nothing
// is written. A discount that replaces one of an earlier use in effect
// gives that use's contract the earlier value back (the earlier document
// row keeps the link with value 0). Returns the use's code.
int GravaUtilizacaoVerba(int contrato, const QString &tipoUso, const std::vector<DescontoVerba> &marcados);

} // namespace kv
