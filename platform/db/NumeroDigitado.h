#pragma once
// The one reading of a number a user typed (an edit, a grid cell, a field
// set from text): how the program tells 17,5 from 175.
//
// Read as meant:
//   - the Brazilian form, a comma for the decimals and points only as
//     thousands in groups of three before it: "1.234,56", "17,5", "-0,5";
//   - a plain decimal with one point and no comma, the point typed on the
//     numeric keypad: "17.5" is 17,5 and "1.234" is 1,234;
//   - whole numbers, with or without thousands points: "12", "1.234.567".
// Refused: anything else ("1,5.3", "1.23,4", "abc", "1e3", "-"), more than
// 18 integer digits or 10 decimals, and the empty text (the caller says
// whether an empty field means no value). A refused text is never read as
// some other number: no character is dropped to make it one.

#include "platform/db/Decimal.h"

#include <QStringView>

namespace kv {

bool LeNumeroDigitado(QStringView texto, Decimal *valor);
// A whole number typed: digits with an optional sign, within 32 bits ("12",
// "-3", " 7 "). "1.000", "1,0", "12a", "1e3" and the empty text are refused.
// A null `valor` only checks.
bool LeInteiroDigitado(QStringView texto, int *valor);
// The one refusal of a text typed into a number that is no number, naming
// the field: 'Valor inválido para o campo "<campo>".'
QString MensagemValorInvalido(const QString &campo);

} // namespace kv
