#pragma once
// The fiscal coupon screen ("ECF - Emissor de Cupom Fiscal"): a counter
// sale (channel "BL") typed, checked, saved, finalised and invoiced at once,
// with the order's printout and the fiscal printer's readings. It is the
// retail order design in its fiscal coupon variant: every rule lives with
// the retail and approval screens' rules.

#include "sales/orders/varejo/TelaPedidoVarejo.h"

class TFormECF : public kv::TelaPedidoVarejo
{
    Q_OBJECT
public:
    explicit TFormECF(QWidget *parent = nullptr);
};

extern TFormECF *FormECF;
