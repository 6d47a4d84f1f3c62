#pragma once
// The product search of the order entry screen keeps its rows here, in a
// module that lives from the program's start to its end: the last result,
// its search column and the grid column last used survive between openings
// of the search dialog.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QObject>

class TDMPVBuscaPro : public QObject
{
public:
    explicit TDMPVBuscaPro(QObject *dono = nullptr);
    ~TDMPVBuscaPro() override;

    TQuery QueryPro;
    TDataSource DsPro;
    // The grid column the dialog was left on.
    int UltimaColuna = 10;
};

// The instance created at the program's start (null before and after).
extern TDMPVBuscaPro *DMPVBuscaPro;

namespace kv {

// Registers the module for the program's start.
void RegistraModuloPVBuscaPro();

} // namespace kv
