#pragma once
// Check digits of the Brazilian document numbers, shared by the registers and
// the fiscal-document library. Inputs are the bare number (no punctuation);
// callers strip masks and give their own messages.

#include <QString>

namespace kv::docs {

// CPF: 11 digits, two modulus-11 check digits; numbers of one repeated digit
// are refused.
bool cpfValido(const QString &cpf);
// CNPJ: 14 characters, numeric or alphanumeric (letters and digits in the
// first 12, digits in the last two); check digits by modulus 11 over the
// character code minus 48.
bool cnpjValido(const QString &cnpj);
// The two check digits of a 9-digit CPF base / 12-character CNPJ base;
// empty when the base is malformed.
QString digitosCpf(const QString &base9);
QString digitosCnpj(const QString &base12);

// State registration (inscrição estadual) of a state given by its two-letter
// code, under that state's published rule. The separators ".", "-", "/" and
// blanks are ignored, any other character refuses the number; a São Paulo
// rural producer's number begins with its letter "P". Numbers printed without
// their leading zeros are refused: the rules apply to the full length.
// "ISENTO" is not a number: callers decide on it.
bool inscricaoEstadualValida(const QString &uf, const QString &ie);

} // namespace kv::docs
