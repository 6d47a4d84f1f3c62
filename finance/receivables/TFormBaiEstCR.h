#pragma once
// "Estorno de baixas a receber": the current company's written-off
// receivable documents, filtered and listed for marking; "Estornar"
// reverses the marked ones, each in its own transaction, and stops at the
// first refusal (those before it stay reversed).

#include "finance/receivables/TFormBaiEstComum.h"

class TFormBaiEstCR : public TFormBaiEstComum
{
    Q_OBJECT
public:
    explicit TFormBaiEstCR(QWidget *parent = nullptr);
    ~TFormBaiEstCR() override;

protected:
    // Asks first, then refuses an empty selection.
    bool AceitaEstorno(const QList<QPair<int, int>> &marcados) override;
    // One document at a time, each confirmed by a message.
    void Estorna(const QList<QPair<int, int>> &marcados) override;
};

extern TFormBaiEstCR *FormBaiEstCR;
