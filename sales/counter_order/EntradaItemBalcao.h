#pragma once
// The entry row of the counter order's items page. It finds the product,
// reads its price row and keeps sale value and applied percentage in step
// as the order entry screen's row does; its line shows one figure with
// taxes, the final value with the line's ST, and no IPI.

#include "sales/orders/pv/EntradaItemPV.h"

namespace kv {

class EntradaItemBalcao : public EntradaItemPV
{
public:
    using EntradaItemPV::EntradaItemPV;

    // The final value of the line: sale value x quantity plus the ST the
    // server gives for that line value and quantity ("#,##0.00").
    void CalculaImpostosItem() override;

    // Leaving the sale value or the applied percentage with a product whose
    // value is above 0: the other one follows, then the unit value and the
    // final value. Nothing without a product.
    void SaiValorVenda();
    void SaiPercentualAplicado();
};

} // namespace kv
