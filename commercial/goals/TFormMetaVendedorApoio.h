#pragma once
// The standing goals of the active sellers as support sellers: value and
// mix targets with their bonuses, for active and for passive sales.

#include "commercial/goals/ListaMetas.h"

class TFormMetaVendedorApoio : public kv::FormListaMetas
{
    Q_OBJECT
public:
    explicit TFormMetaVendedorApoio(QWidget *parent = nullptr);
    ~TFormMetaVendedorApoio() override;
};

extern TFormMetaVendedorApoio *FormMetaVendedorApoio;
