#pragma once
// A code typed into a code field, before the database is asked for it: a
// field whose key column is a number holds one whole number, or the text
// would reach the by-code statement as the code ("12a" fails there, "1,2"
// finds no row) or, cut to its digits, become another code (12).

#include <QString>

#include <optional>

class QWidget;

namespace kv {

// Digits only, at least one.
bool CodigoInteiro(const QString &texto);

// Whether the key column of a search statement (its first column, ":0" the
// pattern) is no text, as the database gives its type, with no row read;
// nullopt when the statement cannot be opened (no connection, a statement
// its screen completes from other fields). Inside an open transaction a
// savepoint keeps a failure from aborting it. Kept per statement.
std::optional<bool> ChaveNumerica(const QString &busca);

// 'Valor inválido para o campo "<rotulo>".' (an empty `rotulo`: the data
// field's label, else the label just left of the field on its row or just
// above it; none: 'Valor inválido: "<texto>".'), then the silent abort that
// keeps the focus in the field.
[[noreturn]] void RecusaCodigoDigitado(QWidget *codigo, const QString &rotulo);

} // namespace kv
