#pragma once
// What the fixed-width fiscal files share when they read the database: a
// row's fields by name, and the partner's UF of an invoice.

#include "platform/db/Decimal.h"

#include <QString>

class TQuery;

namespace kv::fiscal {

QString Txt(TQuery &q, const char *campo);
kv::Decimal Dec(TQuery &q, const char *campo);
int Int(TQuery &q, const char *campo);

// A subquery of (UF, partner) pairs to join on `cliparcod`: for a customer
// the UF of its delivery municipality, for any other partner that of its
// register municipality; the UF column is named `coluna`.
QString SubconsultaUfParceiro(const QString &coluna);

} // namespace kv::fiscal
