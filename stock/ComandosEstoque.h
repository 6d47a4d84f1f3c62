#pragma once
// What the stock routines share in their statements: the row count that
// decides what happens next (a status moved only from the status expected,
// a row written only when no other workstation wrote it first), and
// numeric values that may be missing.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

class TField;

namespace kv {

// A numeric field as the stock routines read it: NULL is no value, not
// zero; and such a value bound back (an empty one as NULL).
std::optional<Decimal> DecimalOuNada(const TField *campo);
QVariant VarianteOuNulo(const std::optional<Decimal> &valor);
// NULL read as zero, where the figure is a quantity the database keeps at 0.
Decimal DecimalOuZero(const TField *campo);

// The company's stock lock (held until the transaction ends), and the
// recomputation of its reservations.
void TravaEstoqueEmpresa(int empresa);
void TrataReserva(int empresa);
// The stock rows of the products (repeats allowed, any order), locked in
// product order until the transaction ends, as every writer of several
// products' stock takes them before its first change.
void TravaEstoqueProdutos(int empresa, QList<int> produtos);

} // namespace kv
