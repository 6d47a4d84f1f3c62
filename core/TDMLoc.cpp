#include "core/TDMLoc.h"

#include "core/Sessao.h"

#include <memory>

TDMLoc *DMLoc = nullptr;

TDMLoc::TDMLoc()
{
    QueryLoc.SetName(QStringLiteral("QueryLoc"));
    QueryLoc.SetDatabase(vuzov);
    DsLoc.SetDataSet(&QueryLoc);
}

TDMLoc::~TDMLoc()
{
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

} // namespace kv
