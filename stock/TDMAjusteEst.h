#pragma once
// The data module of the stock adjustments: a saved adjustment's header and
// items, as the screen shows them. An adjustment is written only by
// kv::GravaAjusteEstoque, and once saved it is never altered.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QObject>

class TDMAjusteEst : public QObject
{
public:
    explicit TDMAjusteEst(QObject *dono = nullptr);
    ~TDMAjusteEst() override;

    // Header of (adjustment, company); items of the adjustment.
    TQuery QAjuste;
    TDataSource DsAjuste;
    TQuery QAjusteItem;
    TDataSource DsAjusteItem;

    // Opens the adjustment of the company and its items; false when the
    // company has no such adjustment.
    bool Abre(int ajuste, int empresa);
};
