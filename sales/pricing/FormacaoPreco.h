#pragma once
// What both price policies share: the costs, the ideal margin, the future
// and current prices, and the margins and markups at those prices. Each
// policy says what it deducts from a sale and how it forms its ideal price.

#include "platform/db/Decimal.h"

namespace kv {

class FormacaoPreco
{
public:
    virtual ~FormacaoPreco() = default;

    Decimal CustoCompra;    // base of the markups
    Decimal CustoContabil;  // base of the prices and margins
    Decimal MargemIdeal;    // net margin, % of the sale price
    Decimal PrecoFuturo;
    Decimal PrecoAtual;

    virtual Decimal PercentualDeducoes() const = 0;
    virtual Decimal PrecoSugerido() const = 0;

    // Margins and markups are 0 instead of dividing by a price or cost that
    // is not positive; their values apply the percentage to the price.
    Decimal MarkupPrecoSugerido() const;
    Decimal ValorMarkupPrecoSugerido() const;
    Decimal MargemPrecoFuturo() const;
    Decimal ValorMargemPrecoFuturo() const;
    Decimal MargemPrecoAtual() const;
    Decimal ValorMargemPrecoAtual() const;
    Decimal MarkupPrecoFuturo() const;
    Decimal ValorMarkupPrecoFuturo() const;
    Decimal MarkupPrecoAtual() const;
    Decimal ValorMarkupPrecoAtual() const;
};

} // namespace kv
