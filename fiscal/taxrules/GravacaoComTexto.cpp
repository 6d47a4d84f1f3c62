/*
 * Saves a register's row and its separately written text in one database transaction.
 */
#include "fiscal/taxrules/GravacaoComTexto.h"

#include "core/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

namespace kv {

void GravaComTexto(TQuery &query, const std::function<void()> &escreveTexto)
{
    if (!query.UpdatesPending() && !escreveTexto)
        return;
    vuzov->StartTransaction();
    try {
        if (query.UpdatesPending())
            query.ApplyUpdates();
        if (escreveTexto)
            escreveTexto();
        vuzov->Commit();
    } catch (...) {
        vuzov->Rollback();
        throw;
    }
    // This runs only after the commit: confirming the cache any earlier would lose the pending row
    // that a rollback must keep.
    query.CommitUpdates();
}

} // namespace kv
