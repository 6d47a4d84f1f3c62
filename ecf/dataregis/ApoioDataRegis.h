#pragma once
// Small text helpers shared by the DataRegis driver's files.

#include "ecf/base/TextoECF.h"

#include <QString>

namespace dataregis {

// Characters `de` to `ate` of an answer, counted from 1.
inline QString pos(const QString &texto, int de, int ate)
{
    return texto.mid(de - 1, ate - de + 1);
}

// An amount of an answer: its digits in cents, rounded to 2 decimals; 0
// when the field is no number.
inline kv::Decimal valor(const QString &digitos)
{
    return LeValorECF(digitos.trimmed()).divide(kv::Decimal(100), 2);
}

} // namespace dataregis
