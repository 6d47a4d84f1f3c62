#pragma once
// Amounts truncated or rounded to cents, numbers read from typed text, and
// the split of an amount into instalments. Every amount is an exact decimal.

#include "platform/db/Decimal.h"

#include <QString>

#include <vector>

// Toward zero to two decimals: 12.349 gives 12.34, -12.349 gives -12.34.
kv::Decimal Trunca2(const kv::Decimal &valor);
// Toward zero to n decimals (n from 0 to 10).
kv::Decimal TruncaDecimais(int decimais, const kv::Decimal &valor);
// To two decimals, a half away from zero: 0.125 gives 0.13.
kv::Decimal Arredonda2(const kv::Decimal &valor);
// The text as a whole number; anything else raises kv::EConvertError
// "'x' is not a valid integer value", the run-time library's own text.
int StrToInt(const QString &texto);
// What a screen says when the text typed into a field does not convert to
// the number the field takes: 'Valor inválido para o campo "<campo>".' The
// conversions keep their own text, which the exception translator matches;
// a typed field refuses with this one, naming itself, and keeps the text.
QString ValorInvalidoCampo(const QString &campo);
// The integer part; 0 beyond the 32-bit range.
int ParteInteira(const kv::Decimal &valor);
// Digits, ",", "." and "-" of the text read as typed ("R$ 1.234,56" gives
// 1234.56, "17.5" 17.5); 0 when they do not form one.
kv::Decimal TextoParaValor(const QString &texto);
// n parts truncated to cents, the first one taking the remainder: 100 in 3
// gives 33.34, 33.33, 33.33. Empty when n is 0 or less.
std::vector<kv::Decimal> DivideParcelas(const kv::Decimal &valor, int partes);
