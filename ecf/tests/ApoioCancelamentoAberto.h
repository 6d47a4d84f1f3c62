#pragma once
// A coupon paid and then cancelled while still open, and what the program
// learns of it afterwards from the printer, on a driver against its
// printer's simulator. Each driver's test gives its own script: how its
// printer answers one reading of its state and last document number
// (`le`), and the coupon up to its cancellation (`cancela`). The printer is
// free again at the coupon's number, as after a close: only a count of
// cancelled coupons tells the two apart, and a printer that keeps none
// leaves it unknown, never closed.

#include "ecf/component/SituacaoECF.h"
#include "ecf/component/TRURoECF.h"

#include <functional>

namespace kv::test {

// `le(coo)` scripts the answers of a free printer whose last document is
// `coo`; `cancela()` opens the coupon, sells (and pays, where the driver's
// script goes that far) and cancels it. The inquiry takes the payment as
// sent: the case where a close cannot be ruled out by the state alone.
inline kv::ApuracaoCupom ApuraCupomCanceladoAberto(TRURoECF &ecf, const std::function<void(int coo)> &le,
                                                   const std::function<void()> &cancela, int coo = 1000)
{
    le(coo);
    kv::CupomEmCurso cupom;
    cupom.antes = kv::LeSituacaoECF(ecf);
    cancela();
    cupom.pagamento = true;
    le(coo + 1);
    return kv::ApuraCupom(ecf, cupom);
}

} // namespace kv::test
