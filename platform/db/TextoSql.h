#pragma once
// What the readers of statement texts share: where quoted texts, quoted
// names, comments and dollar quotes end, so that a word inside one of them
// is never taken for part of the statement.

#include <QString>

namespace kv::params_impl {

bool isNameChar(QChar c);
// The index just past the quoted text, quoted name, comment or dollar
// quote that starts at i; i itself when none starts there.
int skipNonCode(const QString &sql, int i);

} // namespace kv::params_impl
