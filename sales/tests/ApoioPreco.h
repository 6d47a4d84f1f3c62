#pragma once
// Figures of the pricing tests, written as the cases give them.

#include "platform/db/Decimal.h"

#include <gtest/gtest.h>

inline kv::Decimal d(const char *texto)
{
    return kv::Decimal::fromString(QString::fromLatin1(texto));
}

// Compares to as many decimals as the expected figure is written with.
inline void comoEscrito(const kv::Decimal &obtido, const char *esperado)
{
    const kv::Decimal e = d(esperado);
    EXPECT_EQ(obtido.round(e.decimals(), kv::Rounding::HalfEven).toString(), e.toString()) << esperado;
}
