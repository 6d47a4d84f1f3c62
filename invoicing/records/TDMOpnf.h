#pragma once
// The data module of the fiscal operations: one operation (opnf) at a time
// with its link to the print layout of the current company (eol), both with
// cached updates and written together. Several instances may live at once.
//
// Saving (posting QOpnf) checks, in this order, and refuses on the field
// named (TExcecaoDataSet, nothing written):
//   1. the required fields of the operation, then of its layout link;
//   2. a code above zero;
//   3. a code no other operation has (when new, or when the code changed);
//   4. both CFOPs when the operation uses its own CFOPs;
//   5. both tax groups when it uses its own tax groups;
//   6. an expense split for types 'SE' and 'CF';
//   7. once an invoice not cancelled ('EX') uses the operation, its status
//      and its layout stay: a changed one is put back and refused.
// Then the operation and its link are applied in one transaction of the
// transaction controller, joining the caller's when one is open (the screen
// saves the observation in the same one). Deleting refuses an operation that
// an invoice or an other-expense document (nfod) uses, and otherwise writes
// the deletion of the operation and its link at once.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QObject>

class TDMOpnf : public QObject
{
    Q_OBJECT
public:
    explicit TDMOpnf(QObject *dono);
    ~TDMOpnf() override;

    TQuery QOpnf;
    TDataSource DsOPNF;
    TQuery QEOL;
    TDataSource DsEOL;

    // A new operation, or the current one edited, with its layout link (a
    // missing link is inserted).
    void Novo();
    void Alterar();
    // Once the transaction the save joined is committed: the cached rows are
    // now the stored ones.
    void ConfirmaGravacao();
    // Once the transaction the save joined is rolled back: both rows back in
    // editing with what was typed, still to be written.
    void VoltaAEditar();

    void QOpnfNewRecord(TDataSet *DataSet);
    void QOpnfAfterScroll(TDataSet *DataSet);
    void QOpnfBeforePost(TDataSet *DataSet);
    void QOpnfAfterPost(TDataSet *DataSet);
    void QOpnfBeforeDelete(TDataSet *DataSet);
    void QOpnfAfterDelete(TDataSet *DataSet);
};
