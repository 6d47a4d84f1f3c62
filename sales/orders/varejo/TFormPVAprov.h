#pragma once
// The telemarketing approval screen: orders taken by phone or received from
// the sales force are entered, reviewed and approved (channel "TL").

#include "sales/orders/varejo/TelaPedidoVarejo.h"

class TFormPVAprov : public kv::TelaPedidoVarejo
{
    Q_OBJECT
public:
    explicit TFormPVAprov(QWidget *parent = nullptr);
};

extern TFormPVAprov *FormPVAprov;
