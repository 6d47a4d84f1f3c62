#pragma once
// The data module of the payment plans. The typed terms are kept sorted;
// the instalment count and the average term follow from them. A plan a
// customer or an order uses stays.

#include "registers/ModuloCadastroSimples.h"

class TDMPlpg : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMPlpg(QObject *dono);
    ~TDMPlpg() override;

    TQuery &QPlpg = Q;
    TUpdateSQL &USPlpg = US;
    TDataSource &DsPlpg = Ds;

    void QPlpgplpgcondicaoSetText(TField *Sender, const QString &Text);
    void QPlpgplpgcondicaoChange(TField *Sender);
    void QPlpgBeforeDelete(TDataSet *DataSet);
};
