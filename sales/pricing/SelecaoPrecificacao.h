#pragma once
// The selection of the price-book pricing screen: one row per product and
// price book of the company that stocks it, with the last entry's costs, the
// sale taxes of the book's state and the book's stored prices, narrowed by
// the filter panel. Every typed code reaches the server as a parameter.


class TFrameFormPrecoFiltros;
class TQuery;

namespace kv {

// Puts the selection statement and its parameters into `q` (closed).
// `apenasMarcados`: only products marked in the book.
void MontaSelecaoPrecificacao(TQuery &q, const TFrameFormPrecoFiltros &filtros, bool apenasMarcados);

} // namespace kv
