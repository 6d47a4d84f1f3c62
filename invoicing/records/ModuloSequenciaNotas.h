#pragma once
// What the invoice number sequence screen edits: one sequence of the current
// company (a row of el: its layout, last number and series) and the
// operations printed with that layout (eol), both in cached working copies
// that are written together, in one transaction, when saved.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QObject>
#include <QString>

namespace kv {

class ModuloSequenciaNotas : public QObject
{
    Q_OBJECT
public:
    explicit ModuloSequenciaNotas(QObject *dono);
    ~ModuloSequenciaNotas() override;

    TQuery QueryEL;
    TDataSource DsEL;
    TQuery QueryEOL;
    TDataSource DsEOL;

    // The layout of the sequence on show (0 while a new one has none).
    int Layout() const;
    // Positions the working copy on the operation's row; false when the
    // sequence has no row of it.
    bool LocalizaOperacao(int operacao);
    // The operation with its CPF flag in the working copy: its row changed,
    // or a new row of the current company and the sequence's layout.
    void LancaOperacao(int operacao, const QString &vendeCPF);
    // Takes the operation's row out of the working copy.
    void RemoveOperacao(int operacao);
    // The layout the operation already has in the current company other than
    // this sequence's (an operation has one layout per company); 0 when none.
    int OutroLayoutDaOperacao(int operacao) const;
    // Posts the sequence (its checks may refuse it on a field) and writes it
    // with the operations' rows added, changed or removed, in one transaction
    // of the transaction controller. Any failure writes nothing and leaves
    // the sequence in editing with what was typed.
    void Gravar();

    void QueryELNewRecord(TDataSet *DataSet);
    void QueryELBeforePost(TDataSet *DataSet);
    void QueryELAfterScroll(TDataSet *DataSet);
    void QueryEOLCalcFields(TDataSet *DataSet);
};

} // namespace kv
