#pragma once
// A module that writes inside a transaction someone else owns (an operation
// of TControleTransacao, not a module's own save) takes part in it: when the
// owner rolls back, every such part is told to drop what it holds of the
// transaction (pending rows, rows it believes written) and to read its rows
// again, so that repeating the operation writes each thing once. A commit
// forgets the parts. Kept apart from TControleTransacao.h, which nearly
// every save includes.

#include <functional>

class QObject;

namespace kv {

// `parte` takes part in the owned transaction now open (nothing happens when
// none is): `aoDesfazer` runs after its rollback while `parte` lives. One
// registration per part and transaction.
void ParticipaTransacao(QObject *parte, std::function<void()> aoDesfazer);

} // namespace kv
