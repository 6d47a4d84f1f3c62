#pragma once
// The data module of the municipalities. A new municipality's name is
// unique within its state; one a partner or a locality points to stays.

#include "registers/ModuloCadastroSimples.h"

class TDMMun : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMMun(QObject *dono);
    ~TDMMun() override;

    TQuery &QMun = Q;
    TUpdateSQL &USMun = US;
    TDataSource &DsMun = Ds;

    void QMunBeforeDelete(TDataSet *DataSet);
};
