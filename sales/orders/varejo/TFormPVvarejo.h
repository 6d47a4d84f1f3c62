#pragma once
// The retail and wholesale counter order screen: orders of channel "BL",
// settled at the counter, with the fiscal printer's readings at hand.

#include "sales/orders/varejo/TelaPedidoVarejo.h"

class TFormPVvarejo : public kv::TelaPedidoVarejo
{
    Q_OBJECT
public:
    explicit TFormPVvarejo(QWidget *parent = nullptr);
};

extern TFormPVvarejo *FormPVvarejo;
