#pragma once
// The counter's product search keeps its rows here, in a module that lives
// from the program's start to its end: the last result, its search column
// and the grid column last used survive between openings of the dialog.
// It runs no statement when it is created.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QObject>

class TDMPVBalcaoBuscaPro : public QObject
{
public:
    explicit TDMPVBalcaoBuscaPro(QObject *dono = nullptr);
    ~TDMPVBalcaoBuscaPro() override;

    TQuery QueryPro;
    TDataSource DsPro;
    // The grid column the dialog was left on.
    int UltimaColuna = 10;
};

// The instance created at the program's start (null before and after).
extern TDMPVBalcaoBuscaPro *DMPVBalcaoBuscaPro;

namespace kv {

// Registers the module for the program's start.
void RegistraModuloPVBalcaoBuscaPro();

} // namespace kv
