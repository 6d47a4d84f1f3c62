#pragma once
// The shared search data module: one query and its data source that the
// shared search form shows and that keep their last result between calls,
// so a search opened again with the same statement shows it again.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QObject>

class TDMLoc : public QObject
{
    Q_OBJECT
public:
    explicit TDMLoc(QObject *dono = nullptr);
    ~TDMLoc() override;

    TQuery QueryLoc;
    TDataSource DsLoc;
};

// The program's instance, made by the start among the long-lived data
// modules; when nobody made one, the first search that needs it does.
extern TDMLoc *DMLoc;

namespace kv {

TDMLoc &ModuloBusca();
// Makes the program's instance, owned by `dono` (for the start's registry
// of data modules).
QObject *CriaModuloBusca(QObject *dono);

} // namespace kv
