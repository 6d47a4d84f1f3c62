#pragma once
// The data module of the states. The abbreviation is the typed key; the
// states of Brazil (country 1) ship with the system and are not added here;
// a state a municipality is in stays. The state's message is not a field:
// the screen reads and writes it by its own statements.

#include "registers/ModuloCadastroSimples.h"

class TDMUF : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMUF(QObject *dono);
    ~TDMUF() override;

    TQuery &QUF = Q;
    TUpdateSQL &USUF = US;
    TDataSource &DsUF = Ds;

    void QUFNewRecord(TDataSet *DataSet);
    void QUFBeforePost(TDataSet *DataSet);
};
