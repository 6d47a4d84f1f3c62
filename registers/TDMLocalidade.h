#pragma once
// The data module of the locality register. A sequence number is unique
// within its route: the check and the write run in one transaction that
// first locks the route's row, so two workstations saving the same number
// on one route at once cannot both pass. A locality a customer is in stays.

#include "registers/ModuloCadastroSimples.h"

class TDataSet;
class TDataSource;

namespace kv {

// The checks before a locality is posted, shared by the register's module
// and the sales data module's copy: the transaction of `dono` begins, the
// route's row is locked and the number looked for on it (when new, or when
// the number or the route changed), the required fields are checked and a
// new row draws its key. A refusal rolls the transaction back.
void ConfereLocalidade(TDataSet *dataSet, TDataSource *fonte, const void *dono);
// After the post: the pending row applied and committed in that transaction.
void GravaLocalidade(TDataSet *dataSet, const void *dono);

} // namespace kv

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
