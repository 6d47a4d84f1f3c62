#pragma once
// What the stock routines share in their statements: the row count that
// decides what happens next (a status moved only from the status expected,
// a row written only when no other workstation wrote it first), and
// numeric values that may be missing.

#include "platform/db/Decimal.h"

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

// Runs the statement on the program's connection, inside whatever
// transaction is open there, and returns the rows it touched.
qint64 ExecutaContando(const QString &sql, const QVariantList &valores);

// The company's stock lock (held until the transaction ends), and the
// recomputation of its reservations.
void TravaEstoqueEmpresa(int empresa);
void TrataReserva(int empresa);

} // namespace kv
