#include "finance/receivables/RegrasBaixa.h"

namespace kv {

LinhaBaixa RecalculaLinhaBaixa(LinhaBaixa l, ColunaBaixa coluna)
{
    if (coluna != ColunaBaixa::Pago) {
        l.pago = l.face - l.desconto + l.juros + l.multa;
        return l;
    }
    if (l.pago < l.face && !l.provisionado) {
        l.desconto = l.face - l.pago;
        l.juros = Decimal(0);
    } else if (l.pago <= l.face) {
        // A provisioned document keeps a lower amount as it is.
        l.desconto = Decimal(0);
        l.juros = Decimal(0);
    } else {
        l.juros = l.pago - l.face;
        l.desconto = Decimal(0);
    }
    return l;
}

} // namespace kv
