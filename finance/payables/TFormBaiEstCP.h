#pragma once
// "Estorno de baixas a pagar": the current company's written-off
// payable documents, filtered and listed for marking; "Estornar"
// reverses the marked ones, each in its own transaction, and stops at the
// first refusal (those before it stay reversed).

#include "finance/receivables/TFormBaiEstComum.h"

class TFormBaiEstCP : public TFormBaiEstComum
{
    Q_OBJECT
public:
    explicit TFormBaiEstCP(QWidget *parent = nullptr);
    ~TFormBaiEstCP() override;

protected:
    // Refuses an empty selection first, then asks.
    bool AceitaEstorno(const QList<QPair<int, int>> &marcados) override;
    // The marked documents in one call, each reversal confirmed by a
    // message.
    void Estorna(const QList<QPair<int, int>> &marcados) override;
};

extern TFormBaiEstCP *FormBaiEstCP;
