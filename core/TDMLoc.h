#pragma once
// The shared search data module: one query and its data source that the
// shared search form shows and that keep their last result between calls,
// so a search opened again with the same statement shows it again.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TDMLoc
{
public:
    TDMLoc();
    ~TDMLoc();
    TDMLoc(const TDMLoc &) = delete;
    TDMLoc &operator=(const TDMLoc &) = delete;

    TQuery QueryLoc;
    TDataSource DsLoc;
};

// The program's instance; the start creates it. When nobody did, the first
// use creates one that lives to the end of the program.
extern TDMLoc *DMLoc;

namespace kv {

TDMLoc &ModuloBusca();

} // namespace kv
