#pragma once
// Amounts truncated or rounded to cents, numbers read from typed text, and
// the split of an amount into instalments. Every amount is an exact decimal.

#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"

#include <QString>

#include <optional>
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
// the number the field takes: 'Valor inválido para o campo "<campo>".', the
// one refusal of a typed number on every screen.
QString ValorInvalidoCampo(const QString &campo);
// The integer part; 0 beyond the 32-bit range.
int ParteInteira(const kv::Decimal &valor);
// The number a text holds, by the one rule of typed numbers
// (kv::LeNumeroDigitado: "1.234,56", "17,5", "17.5" as 17,5); an empty text
// (or blanks) is 0. Anything else ("abc", "10+5", "1/2", "1,5.3", "R$ 5")
// raises kv::EValorInvalido 'Valor inválido: "10+5".': no character is dropped
// to make a number of it, and no text it cannot read gives 0.
kv::Decimal TextoParaValor(const QString &texto);
// The same naming the field in the refusal (ValorInvalidoCampo).
kv::Decimal TextoParaValor(const QString &texto, const QString &campo);
// A whole number typed (a code, a count, days): digits with an optional
// sign; an empty text is 0; anything else ("12a", "1,5", "1.000") raises
// kv::EValorInvalido 'Valor inválido: "12a".'
int TextoParaInteiro(const QString &texto);
// n parts truncated to cents, the first one taking the remainder: 100 in 3
// gives 33.34, 33.33, 33.33. Empty when n is 0 or less.
std::vector<kv::Decimal> DivideParcelas(const kv::Decimal &valor, int partes);

namespace kv {

// A text that is no number where a number was typed or read: the message
// says "Valor inválido" and names the field or the text.
class EValorInvalido : public Exception
{
public:
    using Exception::Exception;
};

// What was typed into a number field: std::nullopt for an empty field (the
// caller says what no value means there), the number otherwise; a text that
// is no number raises EValorInvalido naming the field.
std::optional<Decimal> NumeroDoCampo(const QString &texto, const QString &campo);
// The same for a whole number (a code, a count, days): digits with an
// optional sign; "1,5", "1.000" and "12a" are refused.
std::optional<int> InteiroDoCampo(const QString &texto, const QString &campo);
// Whether a text is empty or a number by the rule: a screen that
// recomputes while the user types skips the recomputation otherwise and
// refuses the text where it is taken.
bool TextoNumerico(const QString &texto);

} // namespace kv
