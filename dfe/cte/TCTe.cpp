#include "dfe/cte/TCTe.h"

namespace cte {

// Out of line: the whole tree is built and freed here once, not in every
// file that holds a document.
TCTe::TCTe() = default;
TCTe::~TCTe() = default;

} // namespace cte
