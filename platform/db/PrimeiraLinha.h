#pragma once
// Statements read for their first row only.

#include <QString>

namespace kv {

// A plain SELECT (or WITH ... SELECT) as sent so that the server stops at
// its first row: what a caller that reads only that row sends, since a
// statement matching millions of rows would otherwise be produced and carried
// whole. " limit 1" follows its last clause; a statement with a bound of its
// own is sent as it is when that bound already stops at one row, wrapped in a
// select with "limit 1" otherwise. Empty for anything else (several
// statements, locking clauses, SELECT INTO, data-modifying WITH, commands,
// unbalanced parentheses), which must run as written. Parameters (":name" or
// "$n") are left where they stand.
QString firstRowStatement(const QString &sql);

} // namespace kv
