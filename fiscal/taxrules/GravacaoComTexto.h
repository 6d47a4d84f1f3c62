#pragma once
// The registers whose description or message is a plain memo, written by a
// statement of its own rather than by the row's update statements.

#include <functional>

class TQuery;

namespace kv {

// Applies the register's pending row, then runs `escreveTexto` (null when
// the text did not change), both in one transaction on the program's
// database; the cache is confirmed only after the commit. A failure rolls
// the transaction back and is raised again, the row still pending. Nothing
// to do when neither is there: a change of the text alone leaves no row
// pending and must still be written.
void GravaComTexto(TQuery &query, const std::function<void()> &escreveTexto);

} // namespace kv
