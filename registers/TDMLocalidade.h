#pragma once
// The data module of the locality register. A sequence number is unique
// within its route: the check and the write run in one transaction that
// first locks the route's row, so two workstations saving the same number
// on one route at once cannot both pass. A locality a customer is in stays.

#include "registers/ModuloCadastroSimples.h"

class TDMLocalidade : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMLocalidade(QObject *dono);
    ~TDMLocalidade() override;

    TQuery &QueryLoc = Q;
    TUpdateSQL &UsLoc = US;
    TDataSource &DsLoc = Ds;

    void QueryLocBeforePost(TDataSet *DataSet);
    void QueryLocAfterPost(TDataSet *DataSet);
};
