#pragma once
// The two lists of the pricing screen, built from the filter panel: the
// products (each once, with its stock in the current company) and their
// price rows (one per book of every company that stocks the product, books
// without a price row included, only the rows that pass the price
// conditions), and the clause that names every product and book pair of the
// price list for the updates of the whole selection.

#include "sales/pricing/CondicoesPreco.h"

class TFrameFormPrecoFiltros;

namespace kv {

struct SelecaoPreco {
    TrechoSql produtos;
    TrechoSql precos;
    // " where (precoprocod, precolpcod) in (...)": appended to an update of
    // preco, it reaches exactly the pairs of the price list.
    TrechoSql clausula;
};

// `apenasMarcados`: only products marked available in a book; `empresa`:
// the company whose stock the product list sums.
SelecaoPreco MontaSelecaoPreco(const TFrameFormPrecoFiltros &f, bool apenasMarcados, int empresa);

} // namespace kv
