#pragma once
// The order print data module: three linked datasets of a printed order
// (the orders, the stock addresses of each order's loaded items, the items
// at each address), lent to the report layer under the connection names
// the report files read. It lives from the program's start to its end; no
// routine of the program opens the orders: the report that reads
// "RvQPvAux" sets the order list and opens it.

#include "platform/db/TQuery.h"

#include <QObject>

class TDMPVRel : public QObject
{
public:
    explicit TDMPVRel(QObject *dono = nullptr);
    ~TDMPVRel() override;

    TQuery QPVAux;   // master: the orders, "where pvcod in (:0)"
    TQuery QPVEnd;   // the addresses of the current order
    TQuery QPviAux;  // the items of the current order at the current address

    // Reopen the detail below each dataset for its current row; a dataset
    // left empty empties the detail too.
    void QPVAuxAfterScroll(TDataSet *DataSet);
    void QPVEndAfterScroll(TDataSet *DataSet);
};

// The instance created at the program's start.
extern TDMPVRel *DMPVRel;

namespace kv {

// Registers the module for the program's start.
void RegistraModuloPVRel();

} // namespace kv
