#pragma once
// The data module of the category managers (gce): one employee manages one
// product category in one company, and a category has at most one manager
// per company. A row is found by all three codes.

#include "registers/ModuloCadastroSimples.h"

class TDMGCE : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMGCE(QObject *dono);
    ~TDMGCE() override;

    TQuery &QGCE = Q;
    TUpdateSQL &USGCE = US;
    TDataSource &DsGCE = Ds;

    // Taken by the save before its post, inside its transaction: two
    // workstations giving one category of one company a manager at once
    // check one after the other.
    static void TravaCategoria(int empresa, int categoria);
};
