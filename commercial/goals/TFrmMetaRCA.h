#pragma once
// The standing goals of the active sellers: a sales value target and a mix
// target, each with its bonus.

#include "commercial/goals/ListaMetas.h"

class TFrmMetaRCA : public kv::FormListaMetas
{
    Q_OBJECT
public:
    explicit TFrmMetaRCA(QWidget *parent = nullptr);
    ~TFrmMetaRCA() override;
};

extern TFrmMetaRCA *FrmMetaRCA;
