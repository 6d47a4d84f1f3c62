#pragma once
// The amounts of one row of the write-off list as the user edits them: the
// discount, interest and fine columns give the amount paid; the amount paid
// gives the discount (a shortfall on a document that is not provisioned) or
// the interest (an excess). The fine is never changed by the amount paid.

#include "platform/db/Decimal.h"

namespace kv {

struct LinhaBaixa {
    Decimal face;     // docv
    Decimal desconto; // docdescb
    Decimal juros;    // docjurosb
    Decimal multa;    // docmultab
    Decimal pago;     // valor_pag
    bool provisionado = true; // docprovisionado other than 'N'
};

enum class ColunaBaixa { Desconto, Juros, Multa, Pago };

// The row after the column was left; the caller moves the paid total by the
// change of `pago`.
LinhaBaixa RecalculaLinhaBaixa(LinhaBaixa linha, ColunaBaixa coluna);

} // namespace kv
