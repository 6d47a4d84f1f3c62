/*
 * Builds the search query on the session database and keeps DMLoc naming the program's instance,
 * made either by the start or lazily by ModuloBusca.
 */
#include "core/TDMLoc.h"

#include "core/Sessao.h"

#include <memory>

TDMLoc *DMLoc = nullptr;

TDMLoc::TDMLoc(QObject *dono) : QObject(dono)
{
    setObjectName(QStringLiteral("DMLoc"));
    QueryLoc.SetName(QStringLiteral("QueryLoc"));
    QueryLoc.SetDatabase(vuzov);
    DsLoc.SetDataSet(&QueryLoc);
}

TDMLoc::~TDMLoc()
{
    // Cleared only while the global still names this instance.
    if (DMLoc == this)
        DMLoc = nullptr;
}

namespace kv {

TDMLoc &ModuloBusca()
{
    static std::unique_ptr<TDMLoc> proprio;
    if (!DMLoc) {
        proprio = std::make_unique<TDMLoc>();
        DMLoc = proprio.get();
    }
    return *DMLoc;
}

QObject *CriaModuloBusca(QObject *dono)
{
    DMLoc = new TDMLoc(dono);
    return DMLoc;
}

} // namespace kv
