#pragma once
// Statements read for their first row only.

#include <QString>

namespace kv {

// A plain SELECT (or WITH ... SELECT) wrapped so that the server stops at its
// first row: what a caller that reads only that row sends, since a statement
// matching millions of rows would otherwise be produced and carried whole.
// Empty for anything else (several statements, locking clauses, SELECT INTO,
// data-modifying WITH, commands), which must run as written. Parameters
// (":name" or "$n") are left where they stand.
QString firstRowStatement(const QString &sql);

} // namespace kv
