#pragma once
// The partner data module of the registers that keep no partner dataset of
// their own (the goods-checker register): one par row by code, cached,
// written by explicit statements. A new partner gets its code from seq_par
// (with the two check digits when the company asks for them), its
// registration date and a reduced CNPJ/CPF; a partner row is never deleted.
// Several instances may exist at once. User-interface thread only.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>

class TDMPar : public QObject
{
    Q_OBJECT
public:
    explicit TDMPar(QObject *parent = nullptr);
    ~TDMPar() override;

    TDataSource DsPar;
    TQuery QPar;
    TUpdateSQL UsPar;
    // The role dataset of the register using the module ("Query" + role
    // table), for the duplicate check of a typed CNPJ/CPF; may stay null.
    TDataSet *Papel = nullptr;

    void DataModuleCreate();
    void QParNewRecord(TDataSet *DataSet);
    void QParBeforePost(TDataSet *DataSet);
    void QParAfterScroll(TDataSet *DataSet);
    void QParBeforeDelete(TDataSet *DataSet);

    // Applies the posted row in one transaction; on failure nothing is
    // written, the error is raised again and the row stays pending, so the
    // register may save again.
    void Grava();
};

namespace kv {

// The next partner code: seq_par's value, followed by its two check digits
// when the current company's conf_usa_dv_kor_par is 'S'.
int NovoCodigoParceiro();

} // namespace kv
